/*
 * Translates SDL mouse events into framework calls. Each position is rescaled from window to
 * drawable pixels using the event's window. Modifiers and held buttons are read from SDL's state
 * at dispatch time, not from the event. Vertical wheel notches become signed multiples of 120.
 */
#include "engine/gui/GuiMouse.h"

#include <SDL.h>

#include "engine/gui/GuiFramework.h"

void ScaleMouseToDrawable(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight, int& x, int& y) {
  // The 64-bit product keeps x times the drawable width from overflowing int, and the division
  // truncates. Example: window 1600, drawable 800, x 301 gives 150.
  if (windowWidth > 0 && drawableWidth > 0) x = int(int64_t(x) * drawableWidth / windowWidth);
  if (windowHeight > 0 && drawableHeight > 0) y = int(int64_t(y) * drawableHeight / windowHeight);
}

namespace {
void ToDrawable(Uint32 windowId, int& x, int& y) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  // An unknown window id leaves the position unscaled.
  if (!window) return;
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  ScaleMouseToDrawable(w, h, dw, dh, x, y);
}

TShiftState ShiftState() {
  TShiftState shift = 0;
  const SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  // These bits are SDL's current button state at dispatch, not a field of the event.
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (buttons & SDL_BUTTON_LMASK) shift |= ssLeft;
  if (buttons & SDL_BUTTON_RMASK) shift |= ssRight;
  if (buttons & SDL_BUTTON_MMASK) shift |= ssMiddle;
  return shift;
}

bool ButtonOf(Uint8 sdlButton, TMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = TMouseButton::mbLeft; return true;
    case SDL_BUTTON_RIGHT: button = TMouseButton::mbRight; return true;
    case SDL_BUTTON_MIDDLE: button = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}
}  // namespace

bool DispatchSdlMouseEvent(TGuiFramework& framework, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      TMouseButton button;
      // Other buttons, such as the side buttons, are reported as not dispatched.
      if (!ButtonOf(event.button.button, button)) return false;
      int x = event.button.x, y = event.button.y;
      ToDrawable(event.button.windowID, x, y);
      if (event.type == SDL_MOUSEBUTTONDOWN)
        framework.MouseDown(button, ShiftState(), x, y);
      else
        framework.MouseUp(button, ShiftState(), x, y);
      return true;
    }
    case SDL_MOUSEMOTION: {
      int x = event.motion.x, y = event.motion.y;
      ToDrawable(event.motion.windowID, x, y);
      framework.MouseMove(ShiftState(), x, y);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.y == 0) return false;  // horizontal scrolling only
      int x = event.wheel.mouseX, y = event.wheel.mouseY;
      ToDrawable(event.wheel.windowID, x, y);
      int notches = event.wheel.y;
      // This undoes SDL's flip, so the sign follows the physical wheel.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // The handled result is dropped; the event counts as dispatched either way.
      bool handled = false;
      // One notch is 120, as the wheel step of the window messages.
      framework.MouseWheel(ShiftState(), notches * 120, {x, y}, handled);
      return true;
    }
    default:
      return false;
  }
}

#include "engine/input/SdlCursorSource.h"

#include <SDL_events.h>
#include <SDL_mouse.h>
#include <SDL_video.h>

#include "platform/KeyCodes.h"

bool TSdlCursorSource::IsForeground() {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// While the pointer is over the window, SDL's state from the window's own events: the global
// query is cached by SDL and refreshed only by some devices' events (an injected motion leaves
// it where the last click was).
bool TSdlCursorSource::PointerOver() const { return window_ != nullptr && SDL_GetMouseFocus() == window_; }

void TSdlCursorSource::GetCursorPos(int& x, int& y) {
  if (!PointerOver()) {
    SDL_GetGlobalMouseState(&x, &y);
    return;
  }
  int originX = 0, originY = 0;
  GetClientOrigin(originX, originY);
  SDL_GetMouseState(&x, &y);
  x += originX;
  y += originY;
}

void TSdlCursorSource::SetCursorPos(int x, int y) {
  if (window_ == nullptr) return;
  // Warping inside the window works where global warping is not allowed.
  int originX = 0, originY = 0;
  SDL_GetWindowPosition(window_, &originX, &originY);
  SDL_WarpMouseInWindow(window_, x - originX, y - originY);
  // The window's motion event from the warp updates SDL's state, which a second logic step in
  // the same frame reads; the events stay queued for the frame loop.
  SDL_PumpEvents();
}

void TSdlCursorSource::GetClientOrigin(int& x, int& y) {
  x = 0;
  y = 0;
  if (window_ != nullptr) SDL_GetWindowPosition(window_, &x, &y);
}

bool TSdlCursorSource::IsButtonDown(int code) {
  const Uint32 buttons = PointerOver() ? SDL_GetMouseState(nullptr, nullptr) : SDL_GetGlobalMouseState(nullptr, nullptr);
  switch (code) {
    case VK_LBUTTON: return (buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON: return (buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON: return (buttons & SDL_BUTTON_MMASK) != 0;
    default: return false;
  }
}

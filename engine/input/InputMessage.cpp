#include "engine/input/InputMessage.h"

#include <SDL_events.h>

#include "platform/KeyCodes.h"

namespace {

int MouseButtonCode(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    default: return 0;
  }
}

}  // namespace

TInputMessage TranslateSdlEvent(const SDL_Event& event) {
  TInputMessage m;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& sym = event.key.keysym;
      m.code = SdlKeyToVirtualKey(sym.sym, sym.scancode);
      if (m.code == 0) return TInputMessage{};
      m.sidedCode = SdlScancodeToSidedVirtualKey(sym.scancode);
      m.time = event.key.timestamp;
      // Alt without Ctrl makes a key a system key (menu accelerators); Ctrl+Alt, which
      // some layouts use for their third level, stays an ordinary key. The release of Alt
      // itself no longer carries the Alt state, but it pairs with a system press.
      const bool altKey = sym.scancode == SDL_SCANCODE_LALT || sym.scancode == SDL_SCANCODE_RALT;
      const bool system = ((sym.mod & KMOD_ALT) != 0 || altKey) && (sym.mod & KMOD_CTRL) == 0;
      if (event.type == SDL_KEYDOWN) {
        m.kind = system ? TInputMessageKind::SysKeyDown : TInputMessageKind::KeyDown;
        m.previousDown = event.key.repeat != 0;
      } else {
        m.kind = system ? TInputMessageKind::SysKeyUp : TInputMessageKind::KeyUp;
        m.previousDown = true;
      }
      return m;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      m.code = MouseButtonCode(event.button.button);
      if (m.code == 0) return TInputMessage{};
      m.kind = event.type == SDL_MOUSEBUTTONDOWN ? TInputMessageKind::ButtonDown : TInputMessageKind::ButtonUp;
      m.time = event.button.timestamp;
      m.hasPoint = true;
      m.x = event.button.x;
      m.y = event.button.y;
      return m;
    case SDL_MOUSEWHEEL: {
      m.kind = TInputMessageKind::Wheel;
      m.time = event.wheel.timestamp;
      float y = event.wheel.preciseY;
      if (y == 0.0f) y = static_cast<float>(event.wheel.y);
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      m.wheelDelta = y;
      if (m.wheelDelta == 0.0f) return TInputMessage{};  // horizontal scrolling only
      return m;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        m.kind = TInputMessageKind::FocusLost;
        m.time = event.window.timestamp;
      }
      return m;
    default:
      return m;
  }
}

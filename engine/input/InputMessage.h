#pragma once
// A window event reduced to what the input manager acts on. SDL events are translated once
// here, so the rest of the manager (and its tests) deal only in virtual keys and states.
#include <cstdint>

union SDL_Event;

enum class TInputMessageKind : std::uint8_t {
  None,         // nothing the input manager handles
  KeyDown,      // a key pressed (or repeated by the keyboard)
  KeyUp,        // a key released
  SysKeyDown,   // a key pressed while Alt is held without Ctrl: not an input key press
  SysKeyUp,     // a key released while Alt is held without Ctrl
  ButtonDown,   // a mouse button; code 1 left, 2 right, 4 middle
  ButtonUp,
  Wheel,        // wheelDelta notches, + away from the user
  FocusLost,    // the main window lost the keyboard focus: no key message follows for keys held now
};

struct TInputMessage {
  TInputMessageKind kind = TInputMessageKind::None;
  int code = 0;                // virtual key (side-less for modifier keys) or mouse button code
  int sidedCode = 0;           // VK_LSHIFT .. VK_RMENU for modifier keys, else 0
  bool previousDown = false;   // the key was already down (keyboard repeat)
  std::uint32_t time = 0;      // message time, milliseconds, wrapping at 2^32
  float wheelDelta = 0.0f;
  // Where a mouse button went down or up, in the main window's client coordinates. The event
  // carries it; the polled cursor may lag behind when a motion and a click arrive together.
  bool hasPoint = false;
  int x = 0, y = 0;
};

// The message for an SDL event; kind None for events the input manager ignores and for keys
// without a virtual-key code.
TInputMessage TranslateSdlEvent(const SDL_Event& event);

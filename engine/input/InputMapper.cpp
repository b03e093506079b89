#include "engine/input/InputMapper.h"

#include "engine/input/InputButton.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputManager.h"

void TKeyboardMapper::MapMessage(const TInputMessage& message) {
  TInputManager& manager = Manager();
  // Keys released while Alt is held, and keys held when the window loses the focus, would
  // otherwise leave their buttons pressed for good (a throttle stuck on). Such a message
  // releases only buttons that are pressed, so Alt+key on its own still does nothing.
  const bool releaseOnly =
      message.kind == TInputMessageKind::SysKeyUp || message.kind == TInputMessageKind::FocusLost;
  const bool down = message.kind == TInputMessageKind::KeyDown;
  const bool up = message.kind == TInputMessageKind::KeyUp || releaseOnly;
  if (!down && !up) return;
  const int previousState = message.previousDown ? KeyStateDown : KeyStateUp;
  // By index: a listener called from here may add buttons.
  for (int i = 0; i < manager.ButtonCount(); ++i) {
    auto* key = dynamic_cast<TKeyButton*>(manager.GetButton(i));
    if (key == nullptr) continue;
    if (message.kind == TInputMessageKind::FocusLost) {
      if (!key->Pressed()) continue;
      key->ChangeState(KeyStateUp, KeyStateDown, message.time);
      key->SetPressed(false);
      continue;
    }
    if (key->VirtualKey() != message.code) continue;
    if (releaseOnly && !key->Pressed()) continue;
    if (down) {
      key->ChangeState(KeyStateDown, previousState, message.time);
      key->SetPressed(true);
    } else {
      key->ChangeState(KeyStateUp, previousState, message.time);
      key->SetPressed(false);
    }
  }
}

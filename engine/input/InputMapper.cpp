#include "engine/input/InputMapper.h"

#include "engine/input/InputButton.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputManager.h"

void TKeyboardMapper::MapMessage(const TInputMessage& message) {
  // A release counts whether or not Alt is held: taking Alt-releases for system keys would
  // leave a button that was pressed before Alt went down pressed for good.
  const bool down = message.kind == TInputMessageKind::KeyDown;
  const bool up = message.kind == TInputMessageKind::KeyUp || message.kind == TInputMessageKind::SysKeyUp;
  if (!down && !up) return;
  const int previousState = message.previousDown ? KeyStateDown : KeyStateUp;
  TInputManager& manager = Manager();
  for (int i = 0; i < manager.ButtonCount(); ++i) {
    auto* key = dynamic_cast<TKeyButton*>(manager.GetButton(i));
    if (key == nullptr || key->VirtualKey() != message.code) continue;
    if (down) {
      key->ChangeState(KeyStateDown, previousState, message.time);
      key->SetPressed(true);
    } else {
      key->ChangeState(KeyStateUp, previousState, message.time);
      key->SetPressed(false);
    }
  }
}

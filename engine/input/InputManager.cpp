/*
 * Receives each window event, reduces it to a TInputMessage and passes it on to several places:
 * the key-state table read by IsKeyDown, the keyboard mapper that drives the key buttons, the
 * keyboard focus, the mouse reader's cursor and wheel listener, and the raw key listeners. Buttons
 * and events are held through unique_ptr in vectors, so the raw pointers handed out stay valid for
 * the manager's life, and index order is creation order. Typed text skips translation and goes
 * straight to the keyboard focus.
 */
#include "engine/input/InputManager.h"

#include <SDL_events.h>

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/KeyCodes.h"

TInputManager::TInputManager()
    : keyboardMapper_(std::make_unique<TKeyboardMapper>(*this)), mouseReader_(std::make_unique<TMouseReader>()) {}

TInputManager::~TInputManager() = default;

// The returned pointer survives later additions, because growing the vector moves the unique_ptr
// and not the button.
TKeyButton* TInputManager::AddKeyButton(int virtualKey, int buttonId) {
  auto button = std::make_unique<TKeyButton>(virtualKey, buttonId);
  TKeyButton* result = button.get();
  buttons_.push_back(std::move(button));
  return result;
}

TInputEvent* TInputManager::AddEvent(int eventId, std::uint8_t mode) {
  auto event = std::make_unique<TInputEvent>(eventId, mode);
  TInputEvent* result = event.get();
  events_.push_back(std::move(event));
  return result;
}

// All events that share the id are rebound, not only the first one; an unknown id changes nothing.
void TInputManager::BindListener(int eventId, IInputListener* listener) {
  for (auto& event : events_)
    if (event->EventId() == eventId) event->SetListener(listener);
}

void TInputManager::UnbindListener(IInputListener* listener) {
  for (auto& event : events_)
    if (event->Listener() == listener) event->SetListener(nullptr);
}

TInputButton* TInputManager::FindButton(int buttonId) const {
  for (auto& button : buttons_)
    if (button->ButtonId() == buttonId) return button.get();
  return nullptr;
}

TInputButton* TInputManager::GetButton(int index) const {
  if (index < 0 || index >= ButtonCount()) throw Exception(Format("List index out of bounds (%d)", index));
  return buttons_[static_cast<std::size_t>(index)].get();
}

TInputEvent* TInputManager::GetEvent(int index) const {
  if (index < 0 || index >= EventCount()) throw Exception(Format("List index out of bounds (%d)", index));
  return events_[static_cast<std::size_t>(index)].get();
}

// A listener added twice is called twice for each message; RemoveKeyListener erases every copy.
void TInputManager::AddKeyListener(IKeyListener* listener) { keyListeners_.push_back(listener); }

void TInputManager::RemoveKeyListener(IKeyListener* listener) {
  keyListeners_.erase(std::remove(keyListeners_.begin(), keyListeners_.end(), listener), keyListeners_.end());
}

// Every other event goes through translation, including ones the manager ignores; those arrive as
// kind None and fall through every switch below.
void TInputManager::ProcessMessage(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) {
    keyboardFocus_.Text(event.text.text);
    return;
  }
  ProcessInput(TranslateSdlEvent(event));
}

void TInputManager::UpdateKeyState(const TInputMessage& message) {
  bool down;
  switch (message.kind) {
    case TInputMessageKind::KeyDown:
    case TInputMessageKind::SysKeyDown:
    case TInputMessageKind::ButtonDown: down = true; break;
    case TInputMessageKind::KeyUp:
    case TInputMessageKind::SysKeyUp:
    case TInputMessageKind::ButtonUp: down = false; break;
    // Losing the focus clears every key, modifiers included, because no release will follow for
    // keys held now.
    case TInputMessageKind::FocusLost: keyState_.fill(false); return;
    default: return;
  }
  // Non-modifier keys and mouse buttons write only their own slot; the mask keeps the index inside
  // the 256-entry table.
  if (message.sidedCode == 0) {
    keyState_[static_cast<std::size_t>(message.code & 0xFF)] = down;
    return;
  }
  // A side-less modifier is down while either of its two keys is.
  keyState_[static_cast<std::size_t>(message.sidedCode & 0xFF)] = down;
  auto both = [this](int left, int right) {
    return keyState_[static_cast<std::size_t>(left)] || keyState_[static_cast<std::size_t>(right)];
  };
  // Example: left Shift down, right Shift down, then left Shift up. The VK_LSHIFT slot becomes
  // false, but VK_SHIFT stays true because VK_RSHIFT is still set.
  keyState_[VK_SHIFT] = both(VK_LSHIFT, VK_RSHIFT);
  keyState_[VK_CONTROL] = both(VK_LCONTROL, VK_RCONTROL);
  keyState_[VK_MENU] = both(VK_LMENU, VK_RMENU);
}

void TInputManager::ProcessInput(const TInputMessage& message) {
  // The key state is updated first, so a mapper or listener called below already sees this key in
  // IsKeyDown.
  UpdateKeyState(message);

  if (keyboardMapper_->Enabled()) keyboardMapper_->MapMessage(message);
  if (message.kind == TInputMessageKind::KeyDown) keyboardFocus_.KeyDown(message.code);
  // A click is where it happened, not where the last step found the cursor.
  if (message.hasPoint) mouseReader_->SetCursorFromMessage(message.x, message.y);

  // System keys (Alt held without Ctrl) do not reach the raw listeners. A listener may
  // remove itself (or another) while called, so the walk is over a copy.
  bool isDown = false;
  switch (message.kind) {
    case TInputMessageKind::KeyDown:
    case TInputMessageKind::ButtonDown: isDown = true; [[fallthrough]];
    case TInputMessageKind::KeyUp:
    case TInputMessageKind::ButtonUp: {
      const std::vector<IKeyListener*> listeners = keyListeners_;
      for (IKeyListener* listener : listeners) {
        // A listener removed by an earlier one during this walk is skipped; one added during the
        // walk is not called until the next message.
        if (std::find(keyListeners_.begin(), keyListeners_.end(), listener) == keyListeners_.end()) continue;
        if (isDown)
          listener->KeyDown(message.code);
        else
          listener->KeyUp(message.code);
      }
      break;
    }
    case TInputMessageKind::Wheel:
      if (mouseReader_->IsForeground() && mouseReader_->WheelListener() != nullptr)
        mouseReader_->WheelListener()->OnMouseWheel(message.wheelDelta);
      break;
    default: break;
  }
}

bool TInputManager::IsKeyDown(int virtualKey) const {
  // Codes outside 0..VirtualKeyCount-1 read as up instead of indexing past the table.
  if (virtualKey < 0 || virtualKey >= VirtualKeyCount) return false;
  return keyState_[static_cast<std::size_t>(virtualKey)];
}

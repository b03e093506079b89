#pragma once
// Buttons: a pressed state that programs poll, and a list of events fired on state changes.
#include <cstdint>
#include <vector>

class TInputEvent;

class TInputButton {
public:
  explicit TInputButton(int buttonId) : buttonId_(buttonId) {}
  virtual ~TInputButton() = default;

  int ButtonId() const { return buttonId_; }
  bool Pressed() const { return pressed_; }
  void SetPressed(bool value) { pressed_ = value; }
  // With auto-repeat a held button fires again every 100 ms of repeated key messages.
  bool AutoRepeat() const { return autoRepeat_; }
  void SetAutoRepeat(bool value) { autoRepeat_ = value; }

  // Links an event (not owned; events belong to the input manager). A button may fire
  // several events and an event may be linked to several buttons; they fire in link order.
  void AddEvent(TInputEvent* event);
  const std::vector<TInputEvent*>& Events() const { return events_; }

  // TInputEvent::Fire(newState) on every linked event, in link order.
  void FireEvents(int newState);

private:
  int buttonId_;
  std::vector<TInputEvent*> events_;
  bool autoRepeat_ = false;
  bool pressed_ = false;
};

// A button on one virtual key.
class TKeyButton : public TInputButton {
public:
  TKeyButton(int virtualKey, int buttonId) : TInputButton(buttonId), virtualKey_(virtualKey) {}

  int VirtualKey() const { return virtualKey_; }
  std::uint32_t LastFireTime() const { return lastFireTime_; }

  // A key message for this button: fires on a change of state; with auto-repeat also when
  // more than 100 ms of message time passed since the last firing. Times are the 32-bit
  // millisecond message clock, whose wrap is taken as elapsed time.
  void ChangeState(int newState, int previousState, std::uint32_t time);

  static constexpr std::uint32_t AutoRepeatInterval = 100;

private:
  int virtualKey_;
  std::uint32_t lastFireTime_ = 0;
};

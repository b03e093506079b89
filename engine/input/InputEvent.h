#pragma once
// A logical input event: fired by the buttons it is linked to, on press, release or both,
// and delivered to the one listener bound to it.
#include <cstdint>

class IInputListener;

// When an event fires (its mode) and what a button reports (a state). A mode is the set of
// states it answers to, so mode 3 answers to both.
constexpr std::uint8_t InputModePress = 1;
constexpr std::uint8_t InputModeRelease = 2;
constexpr std::uint8_t InputModeBoth = 3;
constexpr int KeyStateDown = 1;
constexpr int KeyStateUp = 2;

class TInputEvent {
public:
  TInputEvent(int eventId, std::uint8_t mode) : eventId_(eventId), mode_(mode) {}

  int EventId() const { return eventId_; }
  std::uint8_t Mode() const { return mode_; }
  IInputListener* Listener() const { return listener_; }
  // Replaces any listener bound before; nullptr unbinds.
  void SetListener(IInputListener* listener) { listener_ = listener; }

  // Calls the bound listener when the mode is "both" or equals newState (KeyStateDown/Up).
  void Fire(int newState);

private:
  int eventId_;
  std::uint8_t mode_;
  IInputListener* listener_ = nullptr;
};

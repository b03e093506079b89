#include "engine/input/InputButton.h"

#include "engine/input/InputEvent.h"

void TInputButton::AddEvent(TInputEvent* event) { events_.push_back(event); }

void TInputButton::FireEvents(int newState) {
  // By index: a listener may not add events, but must not be able to invalidate the walk.
  for (std::size_t i = 0; i < events_.size(); ++i) events_[i]->Fire(newState);
}

void TKeyButton::ChangeState(int newState, int previousState, std::uint32_t time) {
  if (AutoRepeat()) {
    // Unsigned difference: correct across the wrap of the message clock.
    const std::uint32_t elapsed = time - lastFireTime_;
    if (newState == previousState && elapsed <= AutoRepeatInterval) return;
    lastFireTime_ = time;
  } else if (newState == previousState) {
    return;
  }
  FireEvents(newState);
}

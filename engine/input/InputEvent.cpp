/*
 * Passes a button's firing to the bound listener when the event's mode admits the new state.
 */
#include "engine/input/InputEvent.h"

#include "engine/input/InputListeners.h"

void TInputEvent::Fire(int newState) {
  if (listener_ == nullptr) return;
  if (mode_ == InputModeBoth || mode_ == newState) listener_->InputEvent(*this);
}

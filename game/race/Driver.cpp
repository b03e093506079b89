/*
 * Turns the keyboard into driving actions for the human player: three buttons are looked up once
 * when the driver is made and polled every physics step.
 */
#include "game/race/Driver.h"

#include "engine/input/InputManager.h"
#include "game/race/Player.h"

namespace {

// A button missing from the input manager stays null and reads as not pressed.
bool Pressed(const TInputButton* Button) { return Button && Button->Pressed(); }

}  // namespace

THumanDriver::THumanDriver(TPlayer& Player) : TDriver(Player) {
  // Without an input manager all three buttons stay null, so the craft only coasts.
  if (TInputManager* input = Player.Services().Input) {
    throttle_ = input->FindButton(kThrottleButton);
    left_ = input->FindButton(kLeftButton);
    right_ = input->FindButton(kRightButton);
  }
}

void THumanDriver::Drive(float dt) {
  // TPlayer::PhysicsStep calls Drive only when a driving model exists, so the dereference has a
  // target.
  TDriving& driving = *Player().Driving();
  if (Pressed(throttle_))
    driving.Accelerate(dt);
  else
    driving.Coast(dt);
  if (Pressed(right_)) driving.SteerRight(dt);
  if (Pressed(left_)) driving.SteerLeft(dt);
}

/*
 * Runs one racer per step. PhysicsStep lets the driver act through the driving model, when the
 * mode allows controls, and then steps the mode. Update steps the mode and burns down a running
 * turbo. Turbo energy is an integer 0..100 that turns into a 0..1 share of a full push when fired.
 * THumanPlayer binds the rescue and turbo input events to the mode and to FireTurbo, and sends
 * turbo notices.
 */
#include "game/race/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputEvent.h"
#include "engine/input/InputManager.h"
#include "game/race/RaceEvents.h"

TPlayer::TPlayer(std::unique_ptr<IPlayerCraft> Craft, const TPlayerServices& Services)
    : craft_(std::move(Craft)), services_(Services) {}

TPlayer::~TPlayer() = default;

void TPlayer::SetDriverClasses(TDriverClass Driver, TDrivingClass Driving) {
  // The old driver may still point at the old driving model: both go before the new ones.
  driver_.reset();
  driving_.reset();
  // The driver is made before the driving model, but it only acts in PhysicsStep, which needs both
  // to exist.
  driver_ = Driver(*this);
  driving_ = Driving(*craft_);
}

void TPlayer::SetPlayerMode(std::unique_ptr<TPlayerMode> Mode) { mode_ = std::move(Mode); }

void TPlayer::PhysicsStep(float dt) {
  // No driver or no driving model means no driving; a player without a mode drives freely.
  if (driver_ && driving_ && (!mode_ || mode_->ControlsEnabled())) driver_->Drive(dt);
  if (mode_) mode_->Step(dt);
}

void TPlayer::Update(float dt) {
  if (mode_) mode_->Update(dt);
  if (turboRunning_) {
    // E.g. energy 60 gives turboLeft_ 0.6; at dt 1/60 it falls by 1/300 per step, so 180 steps, 3
    // s.
    turboLeft_ -= dt / kFullTurboSeconds;
    if (turboLeft_ <= 0.0f) {
      turboLeft_ = 0.0f;
      turboRunning_ = false;
    }
  }
}

int TPlayer::TurboGauge() const {
  // Rounds the running share back to percent, e.g. 0.6 shows 60.
  return turboRunning_ ? int(std::nearbyint(turboLeft_ * 100.0f)) : turboEnergy_;
}

bool TPlayer::CanFireTurbo() const { return !turboRunning_ && turboEnergy_ >= kMinTurboEnergy; }

void TPlayer::AddTurbo(int Amount) { turboEnergy_ = std::min(kMaxTurboEnergy, turboEnergy_ + Amount); }

void TPlayer::FireTurbo() {
  if (CanFireTurbo()) {
    // E.g. energy 60: left 0.6, so the craft is asked for a 3 s push.
    const float left = float(turboEnergy_) / 100.0f;
    // The craft refuses a push while its own still runs; the energy is kept for later then.
    if (craft_->Boost(left * kFullTurboSeconds)) {
      turboLeft_ = left;
      turboEnergy_ = 0;
      turboRunning_ = true;
      return;
    }
  }
  Notice(kNoticeTurboNotReady);
}

void TPlayer::Notice(int Code) const {
  // Without an event manager the notice is dropped.
  if (services_.Events) services_.Events->Notice(Code);
}

// ---------------- THumanPlayer ----------------

THumanPlayer::~THumanPlayer() { Detach(); }

void THumanPlayer::Attach() {
  if (!Services().Input) return;
  // Both events go to this player; Detach unbinds every event bound to it in one call.
  Services().Input->BindListener(kRescueEvent, this);
  Services().Input->BindListener(kTurboEvent, this);
}

void THumanPlayer::Detach() {
  if (Services().Input) Services().Input->UnbindListener(this);
}

void THumanPlayer::AddTurbo(int Amount) {
  TPlayer::AddTurbo(Amount);
  Notice(kNoticeTurboGained);
}

void THumanPlayer::FireTurbo() {
  const bool wasRunning = TurboRunning();
  TPlayer::FireTurbo();
  // Only a push this request started is news; a refused one already got its notice.
  if (TurboRunning() && !wasRunning) Notice(kNoticeTurboFired);
}

void THumanPlayer::InputEvent(TInputEvent& Event) {
  TPlayerMode* mode = Mode();
  // Input is ignored without a mode or while the mode disables controls; the turbo also needs the
  // mode's TurboEnabled.
  if (!mode || !mode->ControlsEnabled()) return;
  if (Event.EventId() == kRescueEvent)
    mode->Rescue();
  else if (Event.EventId() == kTurboEvent && mode->TurboEnabled())
    FireTurbo();
}

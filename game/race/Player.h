#pragma once
// A player is one racer of a session: its craft, a driver that decides what to do, a driving
// model that turns the driver's actions into throttle and rudder, the session's rules for it
// (a player mode) and the turbo energy.
//
// Lifecycle: made by its session through TPlayer::Create<T> (which attaches it once it is
// whole), given a mode and driver classes at once, and freed with the session; freeing it
// detaches it, then frees the driver, the driving model, the mode and the craft. The session
// calls PhysicsStep after every physics step and Update every logic step.
//
// Turbo: idle (energy 0..100) -> running (FireTurbo with at least 30 energy; the energy goes
// into the push and drops to 0) -> idle when the push has burnt down. A full 100 lasts 5 s.
// Energy gained while a push runs is kept for the next one.
//
// The input manager and the event manager are handed in (TPlayerServices): the viewer has no
// game manager, and tests use their own. Either may be null: no buttons, notices dropped.
// Main thread only.
#include <memory>
#include <utility>

#include "engine/input/InputListeners.h"
#include "engine/scene/NonRefInterfacedObject.h"
#include "game/race/Driver.h"
#include "game/race/PWCDriving.h"
#include "game/craft/PlayerCraft.h"

class TEventManager;
class TPlayer;

struct TPlayerServices {
  TInputManager* Input = nullptr;
  TEventManager* Events = nullptr;
};

// The rules of the session for one player (the ride, the trial and the race modes).
class TPlayerMode {
public:
  explicit TPlayerMode(TPlayer& Player) : player_(Player) {}
  virtual ~TPlayerMode() = default;
  TPlayerMode(const TPlayerMode&) = delete;
  TPlayerMode& operator=(const TPlayerMode&) = delete;

  // Per logic step.
  virtual void Update(float dt) = 0;
  // Per physics step, after the driver.
  virtual void Step(float dt) = 0;
  // Puts a stranded craft back on the course.
  virtual void Rescue() = 0;
  virtual bool ControlsEnabled() = 0;
  virtual bool TurboEnabled() = 0;

  TPlayer& Player() const { return player_; }

private:
  TPlayer& player_;
};

using TDrivingClass = std::unique_ptr<TDriving> (*)(IPlayerCraft& Craft);
template <class T>
std::unique_ptr<TDriving> DrivingClass(IPlayerCraft& Craft) {
  return std::make_unique<T>(Craft);
}

class TPlayer : public TNonRefInterfacedObject {
public:
  static constexpr int kMaxTurboEnergy = 100;
  // The least energy a push is fired with.
  static constexpr int kMinTurboEnergy = 30;
  // Seconds a full turbo (energy 100) pushes.
  static constexpr float kFullTurboSeconds = 5.0f;

  // Makes a player of class T (constructor (craft, services)) and attaches it.
  template <class T>
  static std::unique_ptr<T> Create(std::unique_ptr<IPlayerCraft> Craft, const TPlayerServices& Services) {
    auto player = std::unique_ptr<T>(new T(std::move(Craft), Services));
    player->Attach();
    return player;
  }
  ~TPlayer() override;

  // Frees the current driver and driving model, then makes the new ones: the driver for this
  // player, the driving model for the craft.
  void SetDriverClasses(TDriverClass Driver, TDrivingClass Driving);
  void SetPlayerMode(std::unique_ptr<TPlayerMode> Mode);

  // After every physics step: the driver drives unless the mode disallows controls; then the
  // mode's step.
  void PhysicsStep(float dt);
  // Every logic step: the mode's update, then the running push burns down.
  virtual void Update(float dt);

  // While a push runs the share of a full turbo left (in percent), else the energy.
  int TurboGauge() const;
  bool CanFireTurbo() const;
  // Energy += Amount, at most 100.
  virtual void AddTurbo(int Amount);
  // With enough energy and none running: the energy goes into a push of energy/100 * 5 s.
  // Otherwise, or when the craft did not start the push, the energy stays and the display gets
  // the turbo-not-ready notice.
  virtual void FireTurbo();

  IPlayerCraft& Craft() const { return *craft_; }
  TDriving* Driving() const { return driving_.get(); }
  TDriver* Driver() const { return driver_.get(); }
  TPlayerMode* Mode() const { return mode_.get(); }
  const TPlayerServices& Services() const { return services_; }
  bool TurboRunning() const { return turboRunning_; }
  int TurboEnergy() const { return turboEnergy_; }
  float TurboLeft() const { return turboLeft_; }

protected:
  TPlayer(std::unique_ptr<IPlayerCraft> Craft, const TPlayerServices& Services);
  // Called once the player is whole (by Create), and by the most derived class's destructor
  // before anything is freed.
  virtual void Attach() {}
  virtual void Detach() {}
  void Notice(int Code) const;

private:
  // Declared so that destruction frees the driver, the driving model, the mode, the craft.
  std::unique_ptr<IPlayerCraft> craft_;
  std::unique_ptr<TPlayerMode> mode_;
  std::unique_ptr<TDriving> driving_;
  std::unique_ptr<TDriver> driver_;
  TPlayerServices services_;
  bool turboRunning_ = false;
  int turboEnergy_ = 0;
  float turboLeft_ = 0.0f;
};

// The user's player: R rescues, Space fires the turbo (while the mode allows controls), and
// the display hears about the turbo.
class THumanPlayer : public TPlayer, public IInputListener {
public:
  static constexpr int kRescueEvent = 5;
  static constexpr int kTurboEvent = 6;

  ~THumanPlayer() override;
  // The base, then the turbo-gained notice (also when the energy was full already).
  void AddTurbo(int Amount) override;
  // The base, then the turbo-fired notice when a push now runs.
  void FireTurbo() override;
  void InputEvent(TInputEvent& Event) override;

protected:
  friend class TPlayer;
  using TPlayer::TPlayer;
  // Binds and unbinds the rescue and turbo events.
  void Attach() override;
  void Detach() override;
};

#pragma once
// Sessions: what is being played. The game manager creates one per switch, starts it, drives
// it every logic step and frees it at the next switch.
//
//   THomeSession  the dock with every catalogue craft moored; Esc ends the program when
//                 there are no menus (with them, the menus take Esc).
//   TRideSession  a free ride from the "Start" point; Esc returns home with the ride menu.
//   TTrialSession a gate run on the "Trial" scene (no request reaches it in the game).
//   TDevSession   the results screen of four fixed finishers (no request reaches it either).
//
// A session installs its PhysicsStep as the solver's after-step handler in Start and removes
// it when freed. A venue that lacks an object the session needs is refused in Start with an
// EEngineError naming the object. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputListeners.h"
#include "engine/math/Matrix.h"
#include "game/GameManager.h"
#include "game/race/Cup.h"
#include "game/race/Player.h"

class TBoatFollowBehaviour;
class TCheckpoint;
class TCraftProxy;
class TGameCamera;
class TGameLayer;
class TGameObject;
class TGameScene;
class TPersonalWaterCraft;
class TPhysicsSolver;

class TGameSession : public IInputListener {
public:
  explicit TGameSession(TGameManager& manager);
  virtual ~TGameSession();
  TGameSession(const TGameSession&) = delete;
  TGameSession& operator=(const TGameSession&) = delete;

  void InputEvent(TInputEvent& event) override;
  virtual void OnInputEvent(int eventId) { (void)eventId; }
  virtual void PhysicsStep(double dt);
  virtual void Stop();
  // Adds dt to the time; a non-finite dt does nothing at all.
  virtual void Update(float dt);
  virtual void Start();
  // Once per drawn frame with the frame's time in seconds.
  virtual void FrameDrawn(double frameTime) { (void)frameTime; }

  bool Stopped() const { return stopped_; }
  float Time() const { return time_; }
  float LastDt() const { return lastDt_; }
  TGameCamera* Camera() const { return camera_; }

protected:
  void SubscribeInput(int eventId);
  // A game camera under the game scene's root: 60 degrees, near 1, far 2000.
  TGameCamera* CreateCamera(const std::string& name = std::string("\x80") + "camera");
  // The run state's craft with the rider, a human player on it with a mode of class T.
  template <class TMode>
  std::unique_ptr<THumanPlayer> CreateHumanPlayer() {
    auto player = CreateHumanPlayerBase();
    player->SetPlayerMode(std::make_unique<TMode>(*player));
    player->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);
    return player;
  }
  // The named object of a layer; missing: EEngineError naming it.
  TGameObject& RequireObject(TGameLayer& layer, const std::string& name) const;
  TGameLayer& RequireLayer(const std::string& name) const;
  TGameScene& Scene() const;

  TGameManager& manager_;
  TGameCamera* camera_ = nullptr;  // a child of the root node, freed here

private:
  std::unique_ptr<THumanPlayer> CreateHumanPlayerBase();
  bool stopped_ = false;
  bool handlerInstalled_ = false;
  float time_ = 0.0f;
  float lastDt_ = 0.0f;
};

// One moored craft of the home dock.
class THomeDock {
public:
  // The craft at the dock matrix, tied by a rope to the ground below it.
  THomeDock(TGameScene& scene, TCraftProxy& craft, const TMat4& dockMatrix, TSceneNode* cameraNode);
  ~THomeDock();
  TCraftProxy& Craft() const { return craft_; }
  TPersonalWaterCraft& WaterCraft() const { return *waterCraft_; }
  TSceneNode* CameraNode() const { return cameraNode_; }
  const TMat4& DockMatrix() const { return dockMatrix_; }
  // Where the rope is tied and how long it is.
  const TVec3& AnchorPoint() const { return anchor_; }
  float RopeLength() const { return rope_; }

private:
  TCraftProxy& craft_;
  TMat4 dockMatrix_;
  TPersonalWaterCraft* waterCraft_ = nullptr;
  TSceneNode* cameraNode_;
  TVec3 anchor_;
  float rope_ = 0.0f;
};

class THomeSession : public TGameSession {
public:
  THomeSession(TGameManager& manager, std::unique_ptr<THomeSessionParams> request);
  ~THomeSession() override;
  void OnInputEvent(int eventId) override;
  void Start() override;

  void StartRide();
  void StartRace(TRace& race);
  void ShowDock(int index);
  int DockCount() const { return int(docks_.size()); }
  THomeDock& Dock(int index) const { return *docks_.at(size_t(index)); }
  uint8_t chosenDayTime = 1;

private:
  std::unique_ptr<THomeSessionParams> request_;
  std::vector<std::unique_ptr<THomeDock>> docks_;
  TGameLayer* homeLayer_ = nullptr;
};

// A ride's rules: a stranded craft is rescued after 2 s.
class TRidePlayerMode : public TPlayerMode {
public:
  static constexpr float kRescueDelay = 2.0f;
  static constexpr float kStrandedSpeed = 2.0f;
  using TPlayerMode::TPlayerMode;
  void Update(float dt) override;
  void Step(float) override {}
  void Rescue() override;
  bool ControlsEnabled() override { return true; }
  bool TurboEnabled() override { return false; }
  float StrandedTime() const { return strandedTime_; }
  // Slow, and capsized or carried less than 80 % by the water.
  static bool Stranded(float speed, float upDot, float mass, float submergedVolume);

private:
  float strandedTime_ = 0.0f;
};

// A session with the human player on a craft and the chase camera behind it.
class TPlayerSession : public TGameSession {
public:
  using TGameSession::TGameSession;
  ~TPlayerSession() override;
  void PhysicsStep(double dt) override;
  void Update(float dt) override;
  THumanPlayer* Player() const { return player_.get(); }

protected:
  // The chase camera on the player's craft; reset puts it at its rest pose at once.
  void FollowPlayer(bool reset);
  std::unique_ptr<THumanPlayer> player_;

private:
  std::unique_ptr<TBoatFollowBehaviour> follow_;
};

class TRideSession : public TPlayerSession {
public:
  TRideSession(TGameManager& manager, std::unique_ptr<TRideSessionParams> request);
  void OnInputEvent(int eventId) override;
  void Start() override;
  const TRideSessionParams& Request() const { return *request_; }

private:
  std::unique_ptr<TRideSessionParams> request_;
};

// A gate run: the "Helpers" layer's "Start", the game scene's checkpoints in order.
class TTrialPlayerMode : public TPlayerMode {
public:
  using TPlayerMode::TPlayerMode;
  void Update(float) override {}
  void Step(float) override {}
  void Rescue() override;
  bool ControlsEnabled() override { return true; }
  bool TurboEnabled() override { return false; }
};

class TTrialSession : public TPlayerSession {
public:
  TTrialSession(TGameManager& manager, std::unique_ptr<TGameSessionParams> request);
  void OnInputEvent(int eventId) override;
  void Start() override;
  // The base, then the gate test, then the player.
  void Update(float dt) override;
  // The craft on the "Start" marker, the run from the first gate again.
  void BackToStart();
  // The index of the gate to pass next in Gates(); -1 once the run is complete.
  int NextGate() const { return nextGate_; }
  const std::vector<TCheckpoint*>& Gates() const { return gates_; }

private:
  // The craft's front and rear points across the next gate: a gate passed on its side counts,
  // one passed on the wrong side sends the craft back to the start.
  void GateTest();
  TGameLayer* helpers_ = nullptr;
  std::vector<TCheckpoint*> gates_;  // the scene's checkpoints by order, not owned
  int nextGate_ = 0;
};

// A test of the results screen: a fixed camera at (200, 200, 5) and, with the GUI, the results
// of four fixed finishers (the fourth the human) for the cup's first race. The record it shows
// is made on a copy of that race: the player's own cup is never touched.
class TDevSession : public TGameSession {
public:
  TDevSession(TGameManager& manager, std::unique_ptr<TGameSessionParams> request);
  void Start() override;
  const TRaceResults& Results() const { return results_; }
  // The copy of the cup's first race with the test record; null before Start or without a cup.
  const TRace* Race() const { return race_.get(); }

private:
  TRaceResults results_;
  std::unique_ptr<TRace> race_;
};

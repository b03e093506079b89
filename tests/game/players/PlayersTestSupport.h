#pragma once
// Players on a bare power boat: a craft made of the sample boat's body on a top-level node,
// flat water, a recording display and an input manager with the game's buttons and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputManager.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "game/race/Player.h"
#include "game/race/RaceEvents.h"
#include "platform/KeyCodes.h"
#include "tools/SampleBoat.h"
#include "tools/SineWater.h"

inline constexpr float kStep = 0.0125f;
inline constexpr float kPi = 3.14159265358979f;

// A power boat on a node of the scene, placed at position with its nose along heading
// (radians about Z): the sample boat, or the one a "PhysicalObject" file describes. The push is the craft's own business: here it records the requests and
// answers as told.
class TBoatCraft : public IPlayerCraft {
public:
  TBoatCraft(TScene& Scene, const TVec3& Position, float Heading = 0.0f, const std::string& PhysFile = {}) {
    node_ = Scene.CreateChild<TSceneNode>("craft" + std::to_string(Scene.GetChildCount()));
    node_->SetOrientation(Vec3Make(-std::sin(Heading), std::cos(Heading), 0.0f), Vec3Make(0, 0, 1));
    node_->SetPosition(Position);
    node_->UpdateWorld(true);
    if (PhysFile.empty()) {
      boat_ = std::make_unique<TPowerBoat>(node_);
      boat_->LoadParams(MakeSampleBoatDesc());
    } else {
      std::unique_ptr<TBuoyObject> body = CreatePhysicalObject(node_, PhysFile);
      boat_.reset(dynamic_cast<TPowerBoat*>(body.get()));
      if (boat_) body.release();
      EXPECT_NE(boat_, nullptr) << PhysFile << " is not a power boat";
    }
    boat_->PlaceOnWater();
    boat_->StartEngines();
  }
  ~TBoatCraft() override {
    boat_.reset();
    node_->GetParent()->FreeChild(node_);
  }
  TSceneNode& Node() override { return *node_; }
  TPowerBoat& PowerBoat() override { return *boat_; }
  float GetSteering() const override { return boat_->GetRudderAngle(); }
  void SetSteering(float Value) override { boat_->SetSteering(Value); }
  bool Boost(float Seconds) override {
    Boosts.push_back(Seconds);
    return AcceptBoost;
  }

  std::vector<float> Boosts;
  bool AcceptBoost = true;

private:
  TSceneNode* node_ = nullptr;
  std::unique_ptr<TPowerBoat> boat_;
};

struct TNoticeLog : IRaceEventListener {
  void CountdownStarted() override {}
  void RaceStarted() override {}
  void CheckpointPassed(int, bool) override {}
  void Notice(int code) override { Codes.push_back(code); }
  int Count(int code) const { return int(std::count(Codes.begin(), Codes.end(), code)); }
  std::vector<int> Codes;
};

// A mode whose answers the test sets, counting what the player asks of it.
class TTestMode : public TPlayerMode {
public:
  using TPlayerMode::TPlayerMode;
  void Update(float) override { ++Updates; }
  void Step(float) override { ++Steps; }
  void Rescue() override { ++Rescues; }
  bool ControlsEnabled() override { return Controls; }
  bool TurboEnabled() override { return Turbo; }
  bool Controls = true;
  bool Turbo = true;
  int Updates = 0, Steps = 0, Rescues = 0;
};

// The game's keys: arrows for throttle, left and right; R rescues and Space fires the turbo.
inline void DefineGameKeys(TInputManager& Input) {
  Input.AddKeyButton(VK_UP, THumanDriver::kThrottleButton);
  Input.AddKeyButton(VK_LEFT, THumanDriver::kLeftButton);
  Input.AddKeyButton(VK_RIGHT, THumanDriver::kRightButton);
  Input.AddKeyButton('R', 50)->AddEvent(Input.AddEvent(THumanPlayer::kRescueEvent, InputModePress));
  Input.AddKeyButton(VK_SPACE, 51)->AddEvent(Input.AddEvent(THumanPlayer::kTurboEvent, InputModePress));
}

inline void Key(TInputManager& Input, int VirtualKey, bool Down) {
  TInputMessage message;
  message.kind = Down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
  message.code = VirtualKey;
  Input.ProcessInput(message);
}

// Solver, scene and flat water; the players and crafts go before them.
class PlayerWorld : public ::testing::Test {
protected:
  PlayerWorld() : water(0.0f, 0.0f, 20.0f) {
    SetCurrentWater(&water);
    DefineGameKeys(input);
    events.AddRaceListener(&notices);
  }
  ~PlayerWorld() override {
    players.clear();
    if (CurrentWater() == &water) SetCurrentWater(nullptr);
  }

  // A human player on a new craft, with a test mode and the jet ski's driving.
  THumanPlayer* AddHuman(const TVec3& Position = {}, float Heading = 0.0f) {
    auto craft = std::make_unique<TBoatCraft>(scene, Position, Heading);
    lastCraft = craft.get();
    auto player = TPlayer::Create<THumanPlayer>(std::move(craft), TPlayerServices{&input, &events});
    auto mode = std::make_unique<TTestMode>(*player);
    lastMode = mode.get();
    player->SetPlayerMode(std::move(mode));
    player->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);
    THumanPlayer* raw = player.get();
    players.push_back(std::move(player));
    return raw;
  }
  void Run(TPlayer& Player, float Seconds) {
    for (int i = 0; i < int(std::lround(Seconds / kStep)); ++i) {
      solver.Step(kStep);
      Player.PhysicsStep(kStep);
    }
  }

  TPhysicsSolver solver;
  TScene scene{"Root"};
  TSineWater water;
  TInputManager input;
  TEventManager events;
  TNoticeLog notices;
  std::vector<std::unique_ptr<TPlayer>> players;
  TBoatCraft* lastCraft = nullptr;
  TTestMode* lastMode = nullptr;
};

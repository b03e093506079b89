#pragma once
// The viewer's session: the venue and a game scene as the editor loads them, one jet ski with
// its rider on the water under the arrow keys, and the free camera or the chase camera.
//
// Start settings come from [Pellucivar] in the settings (the root's "Development.ini" unless
// SetSettings gave another); see the k* defaults below.
//
// Keys: M puts the craft level on the water under the camera, at rest; P pauses and resumes
// the simulation and the sound; Space boosts for 5 s; R rights the craft; F1 switches between
// the chase and the free camera; T makes the free camera look at the craft or not; Esc leaves
// (asking first about tuning that is not saved).
// Holding Ctrl flies the projected-grid water's projector instead of the view, so the grid's
// projection can be watched from outside.
// The mouse turns the free camera only while a button is held.
//
// Lifecycle: constructed before the engine starts (touches no GL), Load once from the engine's
// first load, then Activate; Update every logic step, AfterPhysicsStep after every physics
// step. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "devel/DevelSession.h"
#include "engine/math/Math.h"

class TBoatFollowBehaviour;
class TGameLibrary;
class TGameScene;
class TIniFile;
class TPersonalWaterCraft;
class TPlayer;

class TBeachParty : public TFreeFlySession {
public:
  static constexpr const char* kSection = "Pellucivar";
  static constexpr const char* kDefaultBoat = "watercraft1.boat";
  static constexpr const char* kDefaultSkin = "schema2_yellow";
  static constexpr const char* kDefaultRider = "passenger9.sob";
  static constexpr double kDefaultYaw = 180.0;
  static constexpr double kDefaultPosX = 330.0;
  static constexpr double kDefaultPosY = -105.0;
  // Added to the camera's position at load.
  static constexpr TVec3 kCameraStart{330, -120, 1};
  // Seconds of push on Space.
  static constexpr float kBoostSeconds = 5.0f;

  explicit TBeachParty(TInputManager& input);
  TBeachParty();
  ~TBeachParty() override;

  void Load() override;
  void KeyDown(int key) override;
  void Update(double dt) override;
  void AfterPhysicsStep(double dt);

  void SetSettings(TIniFile* settings) { settings_ = settings; }
  TPersonalWaterCraft* Craft() const { return craft_; }
  TPlayer* Player() const { return player_.get(); }
  TBoatFollowBehaviour* Chase() const { return chase_.get(); }
  TGameScene* GameScene() const { return gameScene_.get(); }

private:
  std::unique_ptr<TGameLibrary> library_;
  std::unique_ptr<TGameScene> gameScene_;
  std::unique_ptr<TPlayer> player_;
  std::unique_ptr<TBoatFollowBehaviour> chase_;
  TPersonalWaterCraft* craft_ = nullptr;
  TIniFile* settings_ = nullptr;
};

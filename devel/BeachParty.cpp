/*
 * Runs the viewer's session on top of the free-fly session. Load hooks the physics solver, loads
 * the venue and game scene, and puts the jet ski, its player and the chase behaviour in place,
 * from settings with built-in defaults. After each physics step the solver calls AfterPhysicsStep,
 * which steps the player's physics, moves the wake focus and updates the camera. Update handles
 * the fly camera or the projector under Ctrl, the player's logic and leaving. The destructor
 * undoes the hooks on the solver, camera and water before freeing what Load made.
 */
#include "devel/BeachParty.h"

#include <numbers>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraLifter.h"
#include "engine/scene/Scene.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterBase.h"
#include "game/craft/BoatFollowBehaviour.h"
#include "game/race/Driver.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameScene.h"
#include "game/race/PWCDriving.h"
#include "game/craft/PWCPlayerCraft.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/race/Player.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"

namespace {
// The projected-grid water, when that is the environment's.
TProjGridWater* GridWater() { return dynamic_cast<TProjGridWater*>(CurrentWater()); }
}  // namespace

TBeachParty::TBeachParty() : TBeachParty(Root()->InputManager()) {}

TBeachParty::TBeachParty(TInputManager& input) : TFreeFlySession(input) {}

TBeachParty::~TBeachParty() {
  // The solver's callback captures this, so it is cleared before the session goes.
  if (Engine() && Engine()->Solver()) Engine()->Solver()->OnAfterStep = nullptr;
  // The camera must not keep following a craft that is about to go.
  if (Camera() && Camera()->GetBehaviour() == chase_.get()) Camera()->SetBehaviour(nullptr);
  if (Camera()) Camera()->SetTarget(nullptr);
  if (TProjGridWater* water = GridWater()) water->SetProjectorHeld(false);
  // Freed in the reverse of the order in which Load made them.
  chase_.reset();
  player_.reset();
  gameScene_.reset();
  library_.reset();
}

void TBeachParty::Load() {
  if (Engine() && Engine()->Solver()) Engine()->Solver()->OnAfterStep = [this](double dt) { AfterPhysicsStep(dt); };

  TFileServices* files = FileServices();
  files->AddScenePaths("generic");
  files->AddPath("generic\\textures\\lightmaps_day\\", true);
  // A library is made, and owned by the session, only when none is present yet.
  if (!GameLibrary()) library_ = std::make_unique<TGameLibrary>(files->FindFile("GameLibrary.xml"));
  // Settings given by SetSettings win over the root's; with neither, the lambdas below return the
  // defaults unread.
  TIniFile* settings = settings_ ? settings_ : (Root() ? &Root()->SettingsIni() : nullptr);
  auto text = [settings](const char* key, const char* def) {
    return settings ? settings->ReadString(kSection, key, def) : std::string(def);
  };
  auto number = [settings](const char* key, double def) { return settings ? settings->ReadFloat(kSection, key, def) : def; };
  gameScene_ = std::make_unique<TGameScene>(Scene(), "island_scenery.xml");
  gameScene_->LoadScene(text("DayTime", ""));
  gameScene_->SetGameScene(text("GameScene", ""));

  // A failing load leaves the craft under the scene root, which frees it.
  craft_ = Scene()->CreateChild<TPersonalWaterCraft>("PWC");
  craft_->LoadBoat(text("PWC", kDefaultBoat), -1);
  craft_->UseSkinByName(text("Skin", kDefaultSkin));
  craft_->LoadRider(text("Rider", kDefaultRider));
  // The yaw is written in degrees: the default 180 becomes pi radians.
  const float yaw = static_cast<float>(number("Yaw", kDefaultYaw) * std::numbers::pi / 180.0);
  craft_->RotateLocalZ(yaw);
  // PosX and PosY are added to the position the craft loaded with, not set in its place; the
  // height is left as loaded.
  craft_->SetPosition(craft_->GetPosition() +
                      TVec3{static_cast<float>(number("PosX", kDefaultPosX)), static_cast<float>(number("PosY", kDefaultPosY)), 0});
  craft_->UpdateWorld(true);
  craft_->GetPowerBoat()->ResetEngines();
  craft_->GetPowerBoat()->SetUpgradedThrust(true);

  player_ = TPlayer::Create<TPlayer>(std::make_unique<TPWCPlayerCraft>(*craft_), TPlayerServices{&Input(), nullptr});
  player_->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);

  TGameCamera* camera = Camera();
  camera->SetPosition(camera->GetPosition() + kCameraStart);
  camera->UpdateWorld(true);
  // The water's projector starts where the view is, just above the highest wave.
  if (TProjGridWater* water = GridWater()) water->FollowView(*camera);
  // Built now, installed by F1: the viewer starts with the free camera.
  chase_ = std::make_unique<TBoatFollowBehaviour>();
  chase_->SetTarget(craft_);
}

void TBeachParty::AfterPhysicsStep(double dt) {
  if (player_) player_->PhysicsStep(static_cast<float>(dt));
  // The wake image follows the craft.
  if (craft_) WaterFocusPoint = craft_->GetWorldPosition();
  Camera()->Update(dt);
}

void TBeachParty::KeyDown(int key) {
  // Devel keys are handled first; the rest need a craft, so before Load, or after a failed one,
  // they do nothing.
  if (PassDevelKey(key) || !craft_) return;
  switch (key) {
    case 'M': {
      // Level on the water under the camera, nose turned to the camera's right, at rest.
      const TCamera* view = Engine() && Engine()->Camera() ? Engine()->Camera() : Camera();
      // The matrix copy brings the camera's rotation and position; MakeUpright then levels it, and
      // z goes to the water level, or 0 without water.
      craft_->GetLocalMatrixRef() = view->GetLocalMatrixRef();
      craft_->MakeUpright();
      TVec3 p = craft_->GetPosition();
      p.z = CurrentWater() ? CurrentWater()->Level : 0.0f;
      craft_->SetPosition(p);
      craft_->RotateLocalZ(static_cast<float>(-std::numbers::pi / 2));
      if (TPowerBoat* body = craft_->GetPowerBoat()) {
        body->SetVelocity({0, 0, 0});
        body->AngularVelocity = {0, 0, 0};
      }
      craft_->UpdateWorld(true);
      break;
    }
    case 'P':
      if (Engine()) Engine()->SetPaused(!Engine()->Paused());
      break;
    case VK_SPACE:
      craft_->Boost(kBoostSeconds);
      break;
    case 'R':
      craft_->MakeUpright();
      craft_->UpdateWorld(true);
      break;
    case VK_F1:
      // Leaving the chase camera also drops its target, so the free camera does not keep turning
      // towards the craft.
      if (Camera()->GetBehaviour() == chase_.get()) {
        Camera()->SetBehaviour(nullptr);
        Camera()->SetTarget(nullptr);
      } else {
        Camera()->SetBehaviour(chase_.get());
      }
      break;
    case 'T':
      Camera()->SetTarget(Camera()->GetTarget() ? nullptr : craft_);
      break;
    default:
      break;
  }
}

void TBeachParty::Update(double dt) {
  // Ctrl flies the water's projector instead of the view; the water projects the grid from it
  // for as long as Ctrl is held.
  TProjGridWater* water = GridWater();
  const bool flyProjector = water && (Modifiers() & kDevelCtrl) != 0;
  if (water) water->SetProjectorHeld(flyProjector);
  // The fly camera is set only around the base Update and reset to nullptr after it, so only this
  // step's flying moves the projector.
  SetFlyCamera(flyProjector ? &water->ProjectorCamera() : nullptr);
  TFreeFlySession::Update(dt);
  SetFlyCamera(nullptr);
  if (player_) player_->Update(static_cast<float>(dt));
  if (Input().IsKeyDown(VK_ESCAPE)) Leave();
  // Only the free camera, with no behaviour set, is held above the water here.
  if (Camera()->GetBehaviour() == nullptr) KeepCameraAboveWater(Camera());
}

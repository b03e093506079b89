/*
 * The sessions the game manager switches between: a base that hooks the physics solver's
 * after-step callback, binds input listeners and builds cameras, human players and lookups in the
 * game scene, plus a home dock session with moored craft, a free ride, a gate trial and a test
 * session that shows race results. A session is constructed (subscribing its input), then Start
 * builds it, then Update runs each frame and PhysicsStep after each solver step. The destructor
 * undoes all three: it unbinds input, clears the solver callback and frees the camera. Lookups of
 * layers, objects and the game scene throw EEngineError when something is missing.
 */
#include "game/GameSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/ground/GroundCollision.h"
#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "engine/gui/GuiFramework.h"
#include "engine/water/WaterBase.h"
#include "game/craft/BoatFollowBehaviour.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "game/GameState.h"
#include "game/interface/GameInterface.h"
#include "game/interface/InterfaceManager.h"
#include "game/craft/PWCPlayerCraft.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/race/RaceEvents.h"
#include "game/race/RaceRescue.h"
#include "game/race/RaceRules.h"
#include "platform/Exception.h"

namespace {
// Null without a root; every caller checks it before use.
TInputManager* Input() { return Root() ? &Root()->InputManager() : nullptr; }

// The craft back to rest at a matrix: no motion left over from where it was.
void PlaceCraft(TSceneNode& craft, TPowerBoat* boat, const TMat4& matrix) {
  craft.GetLocalMatrixRef() = matrix;
  // The world matrix is refreshed at once so anything reading it this frame sees the new place;
  // boat may be null, and then only the node moves.
  craft.UpdateWorld(true);
  if (boat) {
    boat->SetVelocity(TVec3{});
    boat->AngularVelocity = TVec3{};
  }
}
}  // namespace

// ---- Base ----------------------------------------------------------------------------------

TGameSession::TGameSession(TGameManager& manager) : manager_(manager) {}

TGameSession::~TGameSession() {
  // Unbinds the session as a listener so the input manager keeps no pointer to the freed session;
  // skipped when Stop already ran.
  if (!stopped_) TGameSession::Stop();
  // Cleared only when this session installed it, since the callback captures this.
  if (handlerInstalled_ && Engine() && Engine()->Solver()) Engine()->Solver()->OnAfterStep = nullptr;
  if (camera_) {
    // The engine lets go of the camera before its node is freed from its parent.
    if (Engine() && Engine()->Camera() == camera_) Engine()->SetCamera(nullptr);
    if (camera_->GetParent()) camera_->GetParent()->FreeChild(camera_);
  }
}

void TGameSession::InputEvent(TInputEvent& event) { OnInputEvent(event.EventId()); }

void TGameSession::PhysicsStep(double dt) {
  // Runs from the solver's after-step callback with the solver's dt, so the camera follows where
  // the physics has just moved things.
  if (camera_) camera_->Update(dt);
}

void TGameSession::Stop() {
  if (Input()) Input()->UnbindListener(this);
  stopped_ = true;
}

void TGameSession::Update(float dt) {
  // A non-finite dt is dropped so time_ never becomes NaN or infinite.
  if (!std::isfinite(dt)) return;
  time_ += dt;
  lastDt_ = dt;
}

void TGameSession::Start() {
  if (Engine() && Engine()->Solver()) {
    // Replaces whatever callback the solver had; only one session can be stepped at a time.
    Engine()->Solver()->OnAfterStep = [this](double dt) { PhysicsStep(dt); };
    handlerInstalled_ = true;
  }
}

void TGameSession::SubscribeInput(int eventId) {
  if (Input()) Input()->BindListener(eventId, this);
}

TGameScene& TGameSession::Scene() const {
  if (!manager_.GameScene()) throw EEngineError("The game has no game scene");
  return *manager_.GameScene();
}

TGameCamera* TGameSession::CreateCamera(const std::string& name) {
  // A child of the game scene's root: 60 degree vertical field of view, near plane 1, far plane
  // 2000 (the home session narrows it to 500).
  TGameCamera* camera = Scene().RootNode()->CreateChild<TGameCamera>(name);
  camera->SetFovY(60.0f);
  camera->SetNearPlane(1.0f);
  camera->SetFarPlane(2000.0f);
  return camera;
}

TGameLayer& TGameSession::RequireLayer(const std::string& name) const {
  TGameLayer* layer = Scene().GetLayer(name, false);
  if (!layer) throw EEngineError("The game scene has no layer \"" + name + "\"");
  return *layer;
}

TGameObject& TGameSession::RequireObject(TGameLayer& layer, const std::string& name) const {
  TGameObject* object = layer.FindObject(name);
  if (!object) throw EEngineError("The layer \"" + layer.GetName() + "\" has no object \"" + name + "\"");
  return *object;
}

std::unique_ptr<THumanPlayer> TGameSession::CreateHumanPlayerBase() {
  TGameState* state = manager_.GameState();
  // The run state's craft is set by the venue preparation for rides, races and trials, not for the
  // home dock.
  if (!state || !state->RunState().craft) throw EEngineError("No craft chosen for the player");
  TCraftProxy& proxy = *state->RunState().craft;
  auto* craft = Scene().RootNode()->CreateChild<TPersonalWaterCraft>();
  // The player owns the craft from here: a load error frees it with the adapter.
  auto adapter = std::unique_ptr<TPWCPlayerCraft>();
  try {
    craft->LoadBoat(proxy.file, -1);
    craft->UseSkinByName(proxy.CurrentSkin().name);
    craft->LoadRider(state->RiderModel());
    adapter = std::make_unique<TPWCPlayerCraft>(*craft);
  } catch (...) {
    // Until the adapter exists the node is only a scene child, so it is freed here and the load
    // error goes on to the caller.
    craft->GetParent()->FreeChild(craft);
    throw;
  }
  // Engines start and air damping of 0.98 on each axis is set only once the load has succeeded.
  craft->GetPowerBoat()->StartEngines();
  craft->GetPowerBoat()->AirAngularDamping = TVec3{0.98f, 0.98f, 0.98f};
  return TPlayer::Create<THumanPlayer>(std::move(adapter), TPlayerServices{Input(), manager_.Events()});
}

// ---- Home ----------------------------------------------------------------------------------

THomeDock::THomeDock(TGameScene& scene, TCraftProxy& craft, const TMat4& dockMatrix, TSceneNode* cameraNode)
    : craft_(craft), dockMatrix_(dockMatrix), cameraNode_(cameraNode) {
  waterCraft_ = scene.RootNode()->CreateChild<TPersonalWaterCraft>();
  try {
    waterCraft_->LoadBoat(craft.file, -1);
    waterCraft_->UseSkinByName(craft.CurrentSkin().name);
  } catch (...) {
    // A failed boat or skin load leaves no craft node behind in the scene.
    waterCraft_->GetParent()->FreeChild(waterCraft_);
    waterCraft_ = nullptr;
    throw;
  }
  PlaceCraft(*waterCraft_, waterCraft_->GetPowerBoat(), dockMatrix);
  // The rope: from the bottom centre of the hull to the ground below the craft, with slack for
  // twice the wave range so the craft rides the waves.
  TSolidObjectAbstract* model = waterCraft_->GetModel();
  TVec3 bodyPoint{};
  TVec3 worldPoint = dockMatrix.Translation();
  if (model) {
    const TVec3 lo = model->GetLocalBoundsMin(), hi = model->GetLocalBoundsMax();
    bodyPoint = (lo + hi) * 0.5f;
    bodyPoint.z = lo.z;
    model->UpdateWorldBounds();
    worldPoint = model->WorldCentre();
  }
  // The anchor lies on the ground straight below the model's world centre, or at height -10
  // without ground collision; for bounds lo (-1,-0.5,-0.3) and hi (1.5,0.5,0.7) the body point is
  // (0.25,0,-0.3).
  worldPoint.z = GroundCollision() ? GroundCollision()->GetGroundHeight(worldPoint.x, worldPoint.y) : -10.0f;
  rope_ = CurrentWater() ? 2.0f * CurrentWater()->WaveRange : 0.0f;
  anchor_ = worldPoint;
  if (waterCraft_->GetPowerBoat()) waterCraft_->GetPowerBoat()->AddAnchor(bodyPoint, worldPoint, rope_);
}

THomeDock::~THomeDock() {
  if (waterCraft_ && waterCraft_->GetParent()) waterCraft_->GetParent()->FreeChild(waterCraft_);
}

THomeSession::THomeSession(TGameManager& manager, std::unique_ptr<THomeSessionParams> request)
    : TGameSession(manager), request_(std::move(request)) {
  SubscribeInput(GameInput::kEscape);
  SubscribeInput(GameInput::kEnter);
}

// The docks, and with them their craft nodes, go in this body, before the base destructor frees
// the camera.
THomeSession::~THomeSession() { docks_.clear(); }

void THomeSession::OnInputEvent(int eventId) {
  // With the menus up, Esc is theirs: it closes a menu, then asks before the game ends.
  if (eventId == GameInput::kEscape && !InterfaceManager()) Stop();
  // Without the menus (no GUI), Enter takes the free ride.
  if (eventId == GameInput::kEnter && !InterfaceManager()) StartRide();
}

void THomeSession::Start() {
  // The after-step handler is installed first here, before any lookup that may throw.
  TGameSession::Start();
  homeLayer_ = &RequireLayer("Home");
  homeLayer_->SetVisible(false);  // its objects are markers
  TGameObject& main = RequireObject(*homeLayer_, "CameraMain");
  TGameState* state = manager_.GameState();
  // Without a game state no docks are made, so state is only dereferenced when crafts is above
  // zero.
  const int crafts = state ? state->CraftCount() : 0;
  // Every marker first, so a missing one leaves nothing half built.
  for (int i = 0; i < crafts; ++i) {
    RequireObject(*homeLayer_, "Dock" + std::to_string(i));
    RequireObject(*homeLayer_, "Camera" + std::to_string(i));
  }
  camera_ = CreateCamera("$camera");
  camera_->SetFarPlane(500.0f);
  // The overview camera takes the CameraMain marker's local matrix.
  camera_->GetLocalMatrixRef() = main.GetLocalMatrixRef();
  camera_->UpdateWorld(true);
  for (int i = 0; i < crafts; ++i) {
    TGameObject& dock = RequireObject(*homeLayer_, "Dock" + std::to_string(i));
    TGameObject& cameraNode = RequireObject(*homeLayer_, "Camera" + std::to_string(i));
    docks_.push_back(std::make_unique<THomeDock>(Scene(), state->GetCraft(i), dock.GetWorldMatrixRef(), &cameraNode));
  }
  if (TInterfaceManager* gui = InterfaceManager()) {
    gui->ShowMainMenu();
    // Opens a screen on top of the main menu when the request asked for one, as the ride's Escape
    // does with MenuRide.
    if (request_->menu != THomeSessionParams::MenuNone) gui->ShowScreen(request_->menu);
  }
}

void THomeSession::StartRide() {
  TGameObject& start = RequireObject(RequireLayer("Ride"), "Start");
  // Only a request: the switch happens later behind the closed curtain, with the day time held in
  // chosenDayTime.
  manager_.RequestRide(start.GetLocalMatrixRef(), chosenDayTime);
}

void THomeSession::StartRace(TRace& race) { manager_.RequestRace(race); }

void THomeSession::ShowDock(int index) {
  if (!camera_) return;
  // The session camera copies the dock's camera marker.
  camera_->CopyFrom(*Dock(index).CameraNode());
  camera_->UpdateWorld(true);
}

// ---- Ride ----------------------------------------------------------------------------------

bool TRidePlayerMode::Stranded(float speed, float upDot, float mass, float submergedVolume) {
  // Uses the mode's own kStrandedSpeed threshold.
  return RaceRules::Stranded(speed, kStrandedSpeed, upDot, mass, submergedVolume);
}

void TRidePlayerMode::Update(float dt) {
  if (!std::isfinite(dt)) return;
  TPowerBoat& boat = Player().Craft().PowerBoat();
  // The z of the world up axis: near 1 upright, near 0 on its side, negative upside down.
  const float upDot = Player().Craft().Node().GetWorldMatrixRef().m[2][2];
  if (Stranded(boat.Speed, upDot, boat.Mass, boat.GetSubmergedVolume())) {
    strandedTime_ += dt;
    // Rescue resets the timer, so one strand gives one rescue and one notice.
    if (strandedTime_ > kRescueDelay) {
      Rescue();
      if (Player().Services().Events) Player().Services().Events->Notice(kNoticeBackOnWater);
    }
  } else {
    strandedTime_ = 0.0f;
  }
}

// Upright on the same heading, lifted onto the water, then moved to the nearest free spot (which
// may turn it to face open water).
void TRidePlayerMode::Rescue() {
  TSceneNode& node = Player().Craft().Node();
  TMat4& m = node.GetLocalMatrixRef();
  TVec3 x = Vec3Make(m.m[0][0], m.m[0][1], 0.0f);
  // The heading is the forward row flattened to the water; for (0.3,0.4,0.9) it becomes (0.6,0.8),
  // and for a forward axis near vertical it falls back to world X.
  x = Vec3Length(x) < 1e-3f ? Vec3Make(1.0f, 0.0f, 0.0f) : Vec3Normalized(x);
  // For (0.6,0.8) the rows are (0.6,0.8,0), (-0.8,0.6,0) and (0,0,1): a yaw-only rotation; the
  // translation is kept.
  const float rows[3][3] = {{x.x, x.y, 0.0f}, {-x.y, x.x, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
  node.UpdateWorld(true);
  TPowerBoat& boat = Player().Craft().PowerBoat();
  boat.SetVelocity(TVec3{});
  boat.AngularVelocity = TVec3{};
  boat.PlaceOnWater();
  // Wherever it stopped, it was stuck there: never put back in the same place.
  RaceRescue::FindFreeSpot(Player().Craft(), RaceRescue::CraftFootprint(Player().Craft()).length);
  strandedTime_ = 0.0f;
}

TPlayerSession::~TPlayerSession() {
  // Detached before follow_ is destroyed with the members, so the camera keeps no pointer to a
  // freed behaviour.
  if (camera_ && camera_->GetBehaviour() == follow_.get()) camera_->SetBehaviour(nullptr);
  // The player, and with it the craft, goes before the base destructor runs.
  player_.reset();
}

void TPlayerSession::PhysicsStep(double dt) {
  TGameSession::PhysicsStep(dt);
  if (player_) player_->PhysicsStep(float(dt));
}

void TPlayerSession::Update(float dt) {
  if (!std::isfinite(dt)) return;
  TGameSession::Update(dt);
  if (player_) player_->Update(dt);
}

void TPlayerSession::FollowPlayer(bool reset) {
  follow_ = std::make_unique<TBoatFollowBehaviour>();
  // The player's craft adapter is taken as a TPWCPlayerCraft, as CreateHumanPlayerBase makes it.
  follow_->SetTarget(&static_cast<TPWCPlayerCraft&>(player_->Craft()).Craft());
  camera_->SetBehaviour(follow_.get());
  // With reset the camera jumps behind the craft at once; the trial passes false.
  if (reset) follow_->Reset(*camera_);
}

TRideSession::TRideSession(TGameManager& manager, std::unique_ptr<TRideSessionParams> request)
    : TPlayerSession(manager), request_(std::move(request)) {
  SubscribeInput(GameInput::kEscape);
}

void TRideSession::OnInputEvent(int eventId) {
  if (eventId == GameInput::kEscape) manager_.RequestHome(THomeSessionParams::MenuRide);
}

void TRideSession::Start() {
  // Both layers hold markers and stay hidden while riding, when present.
  if (TGameLayer* home = Scene().GetLayer("Home", false)) home->SetVisible(false);
  if (TGameLayer* ride = Scene().GetLayer("Ride", false)) ride->SetVisible(false);
  camera_ = CreateCamera();
  player_ = CreateHumanPlayer<TRidePlayerMode>();
  PlaceCraft(player_->Craft().Node(), &player_->Craft().PowerBoat(), request_->startMatrix);
  FollowPlayer(true);
  if (TInterfaceManager* gui = InterfaceManager()) gui->ShowRideInterface(player_.get());
  // The after-step handler last: nothing steps a half-made session.
  TGameSession::Start();
}

// ---- Trial ---------------------------------------------------------------------------------

void TTrialPlayerMode::Rescue() {
  // Acts only when the running session is a trial; otherwise the rescue does nothing.
  if (auto* trial = dynamic_cast<TTrialSession*>(GameManager() ? GameManager()->Session() : nullptr))
    trial->BackToStart();
}

TTrialSession::TTrialSession(TGameManager& manager, std::unique_ptr<TGameSessionParams>)
    : TPlayerSession(manager) {
  SubscribeInput(GameInput::kEscape);
}

void TTrialSession::OnInputEvent(int eventId) {
  if (eventId == GameInput::kEscape) manager_.RequestHome(THomeSessionParams::MenuNone);
}

void TTrialSession::Start() {
  helpers_ = &RequireLayer("Helpers");
  helpers_->SetVisible(false);
  RequireObject(*helpers_, "Start");
  gates_.clear();
  // Only gates of this game scene are kept, stable-sorted by Order, so gates with the same Order
  // keep their listed order.
  for (TCheckpoint* gate : Checkpoints())
    if (&gate->GetScene() == &Scene()) gates_.push_back(gate);
  std::stable_sort(gates_.begin(), gates_.end(), [](const TCheckpoint* a, const TCheckpoint* b) { return a->Order < b->Order; });
  for (TCheckpoint* gate : gates_) gate->PrepareGate();
  camera_ = CreateCamera();
  player_ = CreateHumanPlayer<TTrialPlayerMode>();
  FollowPlayer(false);
  if (TInterfaceManager* gui = InterfaceManager()) gui->ShowTrialInterface(player_.get());
  // Places the craft and sets the first gate before the after-step handler steps anything.
  BackToStart();
  TGameSession::Start();
}

void TTrialSession::BackToStart() {
  if (!helpers_ || !player_) return;
  PlaceCraft(player_->Craft().Node(), &player_->Craft().PowerBoat(),
             RequireObject(*helpers_, "Start").GetLocalMatrixRef());
  // The trial starts over from the first gate.
  nextGate_ = 0;
}

void TTrialSession::Update(float dt) {
  if (!std::isfinite(dt)) return;
  TGameSession::Update(dt);
  // Gates are tested before the player updates, on this frame's craft position.
  GateTest();
  if (player_) player_->Update(dt);
}

void TTrialSession::GateTest() {
  // A nextGate_ of -1 means every gate was passed; nothing more is tested until BackToStart.
  if (nextGate_ < 0 || !player_) return;
  if (nextGate_ >= int(gates_.size())) {
    nextGate_ = -1;
    return;
  }
  // Front and rear as the race takes them: along the craft's forward (world X) axis by the
  // model's bounds.
  TPersonalWaterCraft& craft = static_cast<TPWCPlayerCraft&>(player_->Craft()).Craft();
  TSolidObjectAbstract* model = craft.GetModel();
  if (!model) return;
  const TVec3 lo = model->GetLocalBoundsMin(), hi = model->GetLocalBoundsMax();
  const float centreX = (lo.x + hi.x) * 0.5f;
  const TMat4& world = craft.GetWorldMatrixRef();
  const TVec3 position = world.Translation();
  const TVec3 forward = world.Row(0);
  // For model bounds x from -1 to 1.5, centreX is 0.25, so the front is 1.75 and the rear -0.75
  // along the forward axis from the craft's origin.
  const TVec3 front = position + forward * (centreX + hi.x);
  const TVec3 rear = position + forward * (centreX + lo.x);
  bool missed = false;
  // Nothing happens until the craft crosses the awaited gate; a crossing flagged missed restarts
  // the trial.
  if (!gates_[size_t(nextGate_)]->Crossed(front, rear, missed)) return;
  if (missed) {
    BackToStart();
    return;
  }
  ++nextGate_;
  if (nextGate_ >= int(gates_.size())) nextGate_ = -1;
}

// ---- Test session --------------------------------------------------------------------------

TDevSession::TDevSession(TGameManager& manager, std::unique_ptr<TGameSessionParams>) : TGameSession(manager) {}

void TDevSession::Start() {
  TGameSession::Start();
  camera_ = CreateCamera();
  camera_->GetLocalMatrixRef() = Mat4Identity;
  // A fixed camera at (200,200,5) with no behaviour.
  camera_->SetPosition(TVec3{200.0f, 200.0f, 5.0f});
  camera_->UpdateWorld(true);

  results_.AddFinalist(kRacerNames[1], false, 300.0f);
  results_.AddFinalist(kRacerNames[2], false, 350.0f);
  results_.AddFinalist(kRacerNames[3], false, 413.0f);
  // The player ties the third racer at 413.
  results_.AddFinalist("Player", true, 413.0f);
  TGameState* state = manager_.GameState();
  if (!state || state->Cup().RaceCount() == 0) return;
  // A copy of the cup's first race: the best place and time set below change only the copy, while
  // the results keep its earlier values.
  race_ = std::make_unique<TRace>(state->Cup().GetRace(0));
  results_.previousBestPlace = race_->bestPlace;
  results_.previousBestTime = race_->bestTime;
  results_.previousStars = race_->Stars();
  race_->bestPlace = 1;
  race_->bestTime = 3.0f;

  TInterfaceManager* gui = InterfaceManager();
  TGuiFrame* hud = gui && gui->Framework() ? gui->Framework()->FindFrame("HUD") : nullptr;
  // Without a GUI framework or its HUD frame, only the results data is made.
  if (!hud) return;
  auto display = std::make_unique<TGameInterface>(&Scene());
  display->Attach(*hud);
  TResultsElement& element = display->AddElement<TResultsElement>();
  element.Attach(*hud);
  gui->SetInterface(std::move(display));
  hud->SetVisible(true);
  element.SetRace(*race_);
  element.SetResults(results_);
  element.Present();
}

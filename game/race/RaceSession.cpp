/*
 * Runs one race. TRaceSession gathers the track's gates, nav points and start points from the
 * scene, validates them, builds the course, and creates one TPlayer per racer, each owning a
 * TRacePlayerMode that holds that racer's rule state. Update walks the states Created, Countdown,
 * Racing and Finished. While racing, every mode updates, then a standings pass re-sorts and
 * numbers the places and the drag by place is applied. Modes report gate passages back through
 * GatePassed, which updates the ledger, records finishers and informs the event manager. The
 * human's finish ends the race, and racers still out are ranked unplaced after a deadline.
 */
#include "game/race/RaceSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Console.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PowerBoat.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Camera.h"
#include "game/race/AIRacer.h"
#include "game/craft/BoatFollowBehaviour.h"
#include "game/race/Course.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "game/interface/InterfaceManager.h"
#include "game/GameState.h"
#include "game/craft/PWCPlayerCraft.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/race/RaceEvents.h"
#include "game/race/RaceRescue.h"
#include "game/race/RaceRules.h"
#include "platform/Assert.h"
#include "platform/Random.h"

using namespace RaceRules;

namespace {

// Null for any craft that is not a TPWCPlayerCraft; callers then fall back to the generic power
// boat.
TPersonalWaterCraft* JetSki(IPlayerCraft& craft) {
  auto* pwc = dynamic_cast<TPWCPlayerCraft*>(&craft);
  return pwc ? &pwc->Craft() : nullptr;
}

void SetAirDamping(TPowerBoat& boat, float value) { boat.AirAngularDamping = TVec3{value, value, value}; }

bool OffCourse(const TCourse& course, const TVec3& position) {
  // With fewer than two course points there are no lanes to measure from, so no racer is counted
  // off course.
  return course.Count() >= 2 && course.LaneDistance(position) > kOffCourseDistance;
}

TInputManager* Input() { return Root() ? &Root()->InputManager() : nullptr; }

std::unique_ptr<IPlayerCraft> MakeJetSki(TSceneNode& parent, const TPlayerFeatures& features) {
  auto* craft = parent.CreateChild<TPersonalWaterCraft>();
  // The child node exists before loading. On any failure it is freed from its parent and the
  // exception rethrown, so a half-loaded craft does not stay in the scene.
  try {
    craft->LoadBoat(features.craftFile, -1);
    craft->UseSkinByName(features.skinName);
    craft->LoadRider(features.riderModel);
    return std::make_unique<TPWCPlayerCraft>(*craft);
  } catch (...) {
    craft->GetParent()->FreeChild(craft);
    throw;
  }
}

void HideMarker(TGameObject& object) {
  if (object.GetProp()) object.GetProp()->SetModelVisible(false);
}

}  // namespace

// ---- Racer's rules --------------------------------------------------------------------------

TRacePlayerMode::TRacePlayerMode(TPlayer& player, TRaceSession& race) : TPlayerMode(player), race_(race) {
  const RaceRescue::TFootprint footprint = RaceRescue::CraftFootprint(player.Craft());
  // The footprint's front and rear along local X place the gate-test points at the ends of the
  // hull.
  frontOffset = footprint.front;
  rearOffset = footprint.rear;
  // Seeded with the start position, so a stray rescue before any on-course step has a point to
  // return to.
  lastOnCourse_ = player.Craft().Node().GetPosition();
}

TRacePlayerMode::~TRacePlayerMode() {
  // Clears the handler so the shape cannot call into a destroyed mode through the captured this.
  if (contactShape_) contactShape_->OnContact = nullptr;
}

bool TRacePlayerMode::ControlsEnabled() {
  // After the human's finish the computer racers drive on: those still out race into the
  // results, the others go round again as they do while the human races.
  const uint8_t state = race_.RaceState();
  return state == IRaceView::StateRacing || (state == IRaceView::StateFinished && &Player() != race_.Human());
}

TVec3 TRacePlayerMode::FrontPoint() const {
  const TSceneNode& node = Player().Craft().Node();
  // Node position plus the world X axis times the offset; for example, frontOffset 1.5 gives a
  // point 1.5 units ahead of the node.
  return node.GetPosition() + node.GetWorldAxisX() * frontOffset;
}

TVec3 TRacePlayerMode::RearPoint() const {
  const TSceneNode& node = Player().Craft().Node();
  return node.GetPosition() + node.GetWorldAxisX() * rearOffset;
}

void TRacePlayerMode::SetCraftPenalty(bool on) {
  // A jet ski has its own penalty switch; any other craft loses its upgraded thrust instead.
  if (TPersonalWaterCraft* jetSki = JetSki(Player().Craft()))
    jetSki->SetPenalty(on);
  else
    Player().Craft().PowerBoat().SetUpgradedThrust(!on);
}

void TRacePlayerMode::StartPenalty(float seconds) {
  // Zero, negative and NaN durations start nothing, so GatePenalty(false) changes nothing.
  if (!(seconds > 0.0f)) return;
  // The throttle is cut only when a penalty begins. A penalty started while another runs replaces
  // the remaining time rather than adding to it.
  if (!PenaltyRunning()) Player().Craft().PowerBoat().SetThrottle(0.0f);
  SetCraftPenalty(true);
  penaltyTime = seconds;
}

void TRacePlayerMode::Update(float dt) {
  if (!std::isfinite(dt)) return;
  IPlayerCraft& craft = Player().Craft();
  TPowerBoat& boat = craft.PowerBoat();
  // Each step moves 90 % of the way to the current speed; for example, from 10 toward 0 it goes to
  // 1, then 0.1.
  smoothedSpeed += (boat.Speed - smoothedSpeed) * kSpeedSmoothing;

  // Passed to Stranded as upDot; at or below 0 Stranded treats the craft as capsized.
  const float upDot = craft.Node().GetWorldMatrixRef().m[2][2];
  const float submerged = boat.GetSubmergedVolume();
  if (Stranded(smoothedSpeed, kRaceStrandedSpeed, upDot, boat.Mass, submerged)) {
    strandedTime += dt;
    // Rescue zeroes strandedTime, so one stranded spell triggers one rescue rather than one per
    // step.
    if (strandedTime > kRescueDelay) {
      Rescue();
      if (&Player() == race_.Human() && Player().Services().Events)
        Player().Services().Events->Notice(kNoticeBackOnWater);
    }
  } else {
    strandedTime = 0.0f;
  }
  // A craft the computer drives, knocked round at speed, can circle out past a gate's far
  // post, where the gate does not count, and would race a whole lap for it: far off the
  // course it is put back as a stranded one is, but where it left the course (the lane point
  // nearest to where it is may lie past the gate it still has to pass). A player steers where
  // the player means to.
  const TVec3 position = craft.Node().GetPosition();
  // Only a driver that is a TAIRacer is checked. lastOnCourse_ follows the craft on every
  // on-course step, so after 2 s off course the craft is first moved back there, and Rescue then
  // finds the nearest lane from that point.
  if (dynamic_cast<TAIRacer*>(Player().Driver()) && OffCourse(race_.Course(), position)) {
    strayTime += dt;
    if (strayTime > kRescueDelay) {
      craft.Node().SetPosition(lastOnCourse_);
      craft.Node().UpdateWorld(true);
      Rescue();
    }
  } else {
    strayTime = 0.0f;
    lastOnCourse_ = position;
  }

  if (penaltyTime > 0.0f) {
    penaltyTime -= dt;
    // The penalty ends on the step its time runs out, and the craft's thrust is restored then.
    if (penaltyTime <= 0.0f) {
      penaltyTime = 0.0f;
      SetCraftPenalty(false);
    }
  }

  if (nextGate) {
    bool missed = false;
    const TVec3 front = FrontPoint(), rear = RearPoint();
    // The tested segment runs from the previous check's rear point to the front point now. Checked
    // must follow From so the next step starts from this rear.
    const TVec3 from = sweep_.From(rear);
    sweep_.Checked(rear);
    // Both tests must agree. The gate's Crossed reports the crossing and whether it was missed,
    // and CrossingNearGate drops crossings of the line far beyond the posts.
    const bool crossed = nextGate->Crossed(front, from, missed) &&
                         CrossingNearGate(nextGate->GetPosition(), nextGate->GateDirection, nextGate->GateNormal, front, from);
    if (GatePassageAccepted(crossed, missed, lastMissed)) {
      // A clean pass leaves a running penalty alone: it runs on, and the pass counts as not clean.
      StartPenalty(GatePenalty(missed));
      lastMissed = missed;
      TCheckpoint* passed = nextGate;
      // Passing the gate whose successor is index 0 completes a lap. laps rises before GatePassed
      // so the finish test sees the new count.
      if (race_.NextGateIndex(race_.GateIndex(passed)) == 0) {
        ++laps;
        if (&Player() == race_.Human() && Player().Services().Events)
          Player().Services().Events->Notice(kNoticeLapCompleted);
      }
      nextGate = race_.GatePassed(passed, Player());
      // A null next gate from GatePassed means this racer has finished.
      if (!nextGate) {
        finished = true;
        boat.SetThrottle(0.0f);
      }
    }
  } else {
    // With no next gate, GatePassed(nullptr) gets index −1, which NextGateIndex maps to 0. The
    // racer is handed gate 0: at the start, and again after finishing while it is still updated.
    nextGate = race_.GatePassed(nullptr, Player());
  }

  if (submerged < kAirborneVolume && boat.Speed > kAirSpeed) {
    airtime += dt;
  } else {
    // Turbo is paid when the jump ends, on the first step back in the water or below kAirSpeed;
    // for example, 1.4 s airborne adds 10.
    if (const int energy = AirtimeTurbo(airtime); energy > 0) Player().AddTurbo(energy);
    airtime = 0.0f;
  }
}

void TRacePlayerMode::Rescue() {
  RaceRescue::RescueOntoCourse(Player().Craft(), race_.Course());
  Placed();
  // Both timers restart so neither rescue fires again at once from the new place.
  strandedTime = 0.0f;
  strayTime = 0.0f;
}

void TRacePlayerMode::InstallContactHandler() {
  contactShape_ = RaceRescue::CraftShape(Player().Craft());
  // Installed only for the human, so only the human's craft can stumble.
  if (!contactShape_) return;
  contactShape_->OnContact = [this](TCollisionApprox* sender, TCollisionApprox* other, const TVec3&,
                                    const TVec3& normal, float) { OnContact(sender, other, normal); };
}

void TRacePlayerMode::OnContact(TCollisionApprox* sender, TCollisionApprox* other, const TVec3& normal) {
  const TRigidBody* own = sender ? sender->Body : nullptr;
  const TRigidBody* body = other ? other->Body : nullptr;
  // Without its own body there is no velocity or mass to test; a missing other body counts as
  // still and massless.
  if (!own) return;
  if (!StumbleContact(own->Velocity, own->Mass, body ? body->Velocity : TVec3{}, body ? body->Mass : 0.0f, normal))
    return;
  // Only a jet ski can stumble; any other craft ignores the contact.
  if (TPersonalWaterCraft* jetSki = JetSki(Player().Craft())) jetSki->Stumble();
}

// ---- Session --------------------------------------------------------------------------------

TRaceSession::TRaceSession(TGameManager& manager, std::unique_ptr<TRaceSessionParams> request)
    : TGameSession(manager), request_(std::move(request)), humanDriver_(DriverClass<THumanDriver>) {
  if (!request_ || !request_->Race()) throw EEngineError("TRaceSession.Create: the request names no race");
  SubscribeInput(GameInput::kEscape);
  SubscribeInput(GameInput::kEnter);
}

TRaceSession::~TRaceSession() {
  // The base destructor would only run its own Stop: the race's must clear the run state.
  if (!Stopped()) Stop();
  // Unhooks the camera only if it still uses this session's follow behaviour, which is destroyed
  // with the session.
  if (camera_ && camera_->GetBehaviour() == follow_.get()) camera_->SetBehaviour(nullptr);
  // standings_ and human_ point into players_, so they are cleared before the players go.
  standings_.clear();
  human_ = nullptr;
  players_.clear();
}

TRacePlayerMode& TRaceSession::ModeOf(const TPlayer& player) {
  // Every player here gets a TRacePlayerMode in CreateRacer, and this cast relies on that.
  return *static_cast<TRacePlayerMode*>(player.Mode());
}

// Example: at session time 3 the race time is 0; at 10 it is 6.
double TRaceSession::RaceTime() const { return Time() <= kCountdown ? 0.0 : double(Time()) - kCountdown; }

double TRaceSession::CountdownLeft() const {
  // Counts 4 down to 0, then stays at 0.
  const double left = kCountdown - double(Time());
  return left > 0.0 ? left : 0.0;
}

int TRaceSession::NextGateIndex(int index) const { return RaceRules::NextGateIndex(index, GateCount()); }

int TRaceSession::GateIndex(const TCheckpoint* gate) const {
  const auto it = std::find(gates_.begin(), gates_.end(), gate);
  // −1 for null or for a gate not on this track.
  return it == gates_.end() ? -1 : int(it - gates_.begin());
}

int TRaceSession::HumanPlace() const { return human_ ? ModeOf(*human_).place : 0; }
int TRaceSession::HumanLaps() const { return human_ ? ModeOf(*human_).laps : 0; }
float TRaceSession::HumanLoss() const { return human_ ? ModeOf(*human_).loss : 0.0f; }
bool TRaceSession::HumanPenaltyRunning() const { return human_ && ModeOf(*human_).PenaltyRunning(); }
TVec3 TRaceSession::HumanFrontPoint() const { return human_ ? ModeOf(*human_).FrontPoint() : TVec3{}; }

void TRaceSession::OnInputEvent(int eventId) {
  // Escape always goes home; Enter does so only once the race is finished.
  if (eventId == GameInput::kEscape || (eventId == GameInput::kEnter && state_ == StateFinished))
    manager_.RequestHome(THomeSessionParams::MenuRace);
}

void TRaceSession::PhysicsStep(double dt) {
  TGameSession::PhysicsStep(dt);
  for (auto& player : players_) player->PhysicsStep(float(dt));
}

void TRaceSession::Stop() {
  // The race is cleared from the game state before the base Stop runs.
  if (manager_.GameState()) manager_.GameState()->ClearRace();
  TGameSession::Stop();
}

void TRaceSession::Start() {
  // Collection and validation come first, so a bad track throws before any gate, course or racer
  // is built.
  CollectObjects();
  TTrackCounts counts;
  counts.startPoints = int(startPoints_.size());
  counts.navPoints = int(navPoints_.size());
  for (const TCheckpoint* gate : gates_) counts.gateOrders.push_back(gate->Order);
  ValidateTrack(Race().track, counts, request_->PlayerCount());

  for (TCheckpoint* gate : gates_) gate->PrepareGate();
  for (TNavPoint* point : navPoints_) HideMarker(*point);
  for (TStartPoint* point : startPoints_) {
    HideMarker(*point);
    // Every start point is marked free for the random pick in CreateRacer.
    point->Used = false;
  }
  // One ledger slot per gate, with no leader time yet.
  ledger_ = TGateLedger(GateCount());
  course_ = std::make_unique<TCourse>(navPoints_);
  for (int i = 0; i < request_->PlayerCount(); ++i) CreateRacer(request_->GetPlayer(i));

  camera_ = CreateCamera();
  camera_->SetFarPlane(500.0f);
  if (human_) {
    follow_ = std::make_unique<TBoatFollowBehaviour>();
    // Only a jet ski becomes the follow target.
    if (TPersonalWaterCraft* jetSki = JetSki(human_->Craft())) follow_->SetTarget(jetSki);
    camera_->SetBehaviour(follow_.get());
    follow_->Reset(*camera_);
  }
  if (TInterfaceManager* gui = InterfaceManager(); gui && human_) gui->ShowRaceInterface(human_);
  // No racer has a next gate yet, so all keys compare equal and the stable sort keeps creation
  // order. humanPlace_ is set from that order for later notices.
  StandingsPass();
  // The after-step handler last: nothing steps a half-made race.
  TGameSession::Start();
}

void TRaceSession::CollectObjects() {
  TGameScene& scene = Scene();
  for (int i = 0; i < scene.ObjectCount(); ++i) {
    TGameObject* object = scene.GetObject(i);
    if (auto* gate = dynamic_cast<TCheckpoint*>(object))
      gates_.push_back(gate);
    else if (auto* nav = dynamic_cast<TNavPoint*>(object))
      navPoints_.push_back(nav);
    else if (auto* start = dynamic_cast<TStartPoint*>(object))
      startPoints_.push_back(start);
  }
  // Sorted by Order so a gate's index is its place round the course. The sort is stable, and
  // ValidateTrack rejects equal orders anyway.
  std::stable_sort(gates_.begin(), gates_.end(),
                   [](const TCheckpoint* a, const TCheckpoint* b) { return a->Order < b->Order; });
}

void TRaceSession::CreateRacer(const TPlayerFeatures& features) {
  // An injected craft factory, when set, replaces the jet ski maker.
  std::unique_ptr<IPlayerCraft> adapter = craftFactory_ ? craftFactory_(*Scene().RootNode(), features)
                                                        : MakeJetSki(*Scene().RootNode(), features);
  if (!adapter) throw EEngineError("TRaceSession: no craft made for \"" + features.name + "\"");
  // A random free start point: the track check made sure there is one for every racer.
  const int count = int(startPoints_.size());
  // Probes forward from a random index to the next unused point. For example, with 4 points and 1
  // and 2 used, a draw of 1 ends at 3.
  int index = Random(count);
  while (startPoints_[size_t(index)]->Used) index = (index + 1) % count;
  TStartPoint& start = *startPoints_[size_t(index)];
  start.Used = true;
  TSceneNode* craft = &adapter->Node();
  // Copying the start point's local matrix gives the craft its position and heading.
  craft->GetLocalMatrixRef() = start.GetLocalMatrixRef();
  craft->UpdateWorld(true);
  adapter->PowerBoat().StartEngines();
  // Start damping by kind of racer; PlaceDrag overwrites it on every racing step.
  SetAirDamping(adapter->PowerBoat(), features.human ? kHumanAirDamping : kComputerAirDamping);

  const TPlayerServices services{Input(), manager_.Events()};
  std::unique_ptr<TPlayer> player;
  if (features.human)
    player = TPlayer::Create<THumanPlayer>(std::move(adapter), services);
  else
    player = TPlayer::Create<TPlayer>(std::move(adapter), services);
  auto mode = std::make_unique<TRacePlayerMode>(*player, *this);
  mode->name = features.human ? "Player" : features.name;
  TRacePlayerMode& rules = *mode;
  // The player takes ownership of the mode; rules stays a reference for the contact handler below.
  player->SetPlayerMode(std::move(mode));
  player->SetDriverClasses(features.human ? humanDriver_ : DriverClass<TAIRacer>, DrivingClass<TPWCDriving>);
  if (auto* ai = dynamic_cast<TAIRacer*>(player->Driver())) {
    ai->SetCourse(course_.get());
    // A computer racer drives along the course from the lane nearest its start point.
    ai->SetLane(course_->NearestLane(craft->GetPosition()));
  }
  if (features.human) {
    human_ = static_cast<THumanPlayer*>(player.get());
    rules.InstallContactHandler();
  }
  // standings_ holds non-owning pointers, kept in creation order until the first standings pass.
  standings_.push_back(player.get());
  players_.push_back(std::move(player));
}

void TRaceSession::FrameDrawn(double frameTime) {
  // Frame times are sampled only while racing and logged at the finish.
  if (state_ == StateRacing) frameTimes_.Add(frameTime);
}

void TRaceSession::Update(float dt) {
  if (!std::isfinite(dt)) return;
  TGameSession::Update(dt);
  TEventManager* events = manager_.Events();
  switch (state_) {
    case StateCreated:
      state_ = StateCountdown;
      if (events) {
        events->CountdownStarted();
        // The display points at gate 0 during the countdown.
        events->CheckpointPassed(GateCount() - 1, true);
      }
      break;
    case StateCountdown:
      // Strictly past 4 s of session time, so the countdown lasts its full length.
      if (RaceTime() > 0.0) {
        state_ = StateRacing;
        if (events) events->RaceStarted();
      }
      break;
    case StateRacing:
      // The human may finish inside this loop; the others still take their step.
      for (auto& player : players_) player->Update(dt);
      StandingsPass();
      PlaceDrag();
      break;
    case StateFinished:
      // Finished racers stop being updated; those still out keep racing.
      for (auto& player : players_)
        if (!ModeOf(*player).finished) player->Update(dt);
      // Places by distance still count for those out, and rank them when time is up.
      StandingsPass();
      PlaceDrag();
      // After RankUnfinished every racer is finished, so later calls add nothing.
      if (RaceTime() > double(finishDeadline_)) RankUnfinished();
      break;
    default:
      break;
  }
}

void TRaceSession::StandingsPass() {
  std::vector<std::pair<TStandingKey, TPlayer*>> keyed;
  keyed.reserve(standings_.size());
  for (TPlayer* player : standings_) {
    const TRacePlayerMode& mode = ModeOf(*player);
    TStandingKey key;
    key.laps = mode.laps;
    if (mode.nextGate) {
      key.nextOrder = mode.nextGate->Order;
      key.nextGate = mode.nextGate;
      const TVec3 at = player->Craft().Node().GetPosition();
      // The distance is measured in the horizontal plane only.
      key.distance = mode.nextGate->DistanceToLine(TVec2{at.x, at.y});
    }
    keyed.emplace_back(key, player);
  }
  // Stable over the previous standings, so racers with equal keys, such as finished ones, keep
  // their last order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return StandingBefore(a.first, b.first); });
  for (size_t i = 0; i < keyed.size(); ++i) {
    standings_[i] = keyed[i].second;
    // Places are 1-based in sorted order.
    ModeOf(*standings_[i]).place = int(i) + 1;
  }
  if (!human_) return;
  const int place = ModeOf(*human_).place;
  // The first pass sees humanPlace_ below 1 or unchanged, so no notice fires.
  if (const int notice = PlaceNotice(humanPlace_, place); notice >= 0 && manager_.Events())
    manager_.Events()->Notice(notice);
  humanPlace_ = place;
}

void TRaceSession::PlaceDrag() {
  ENGINE_ASSERT(standings_.size() >= 3);
  for (TPlayer* player : standings_) SetAirDamping(player->Craft().PowerBoat(), RaceRules::PlaceDrag(ModeOf(*player).place));
}

TCheckpoint* TRaceSession::GatePassed(TCheckpoint* gate, TPlayer& player) {
  const int index = GateIndex(gate);
  // gates_[0] when gate is null, since index −1 maps to 0.
  TCheckpoint* next = gates_.empty() ? nullptr : gates_[size_t(NextGateIndex(index))];
  TRacePlayerMode& mode = ModeOf(player);
  const float now = float(RaceTime());
  // Loss is recorded only for real gates, using the place from the last standings pass.
  if (index >= 0) mode.loss = ledger_.Passed(index, mode.laps, mode.place, now);
  const bool human = &player == human_;
  // Each racer finishes at most once, on the last gate of its final lap.
  if (index >= 0 && FinishesRace(mode.laps, Laps(), index, GateCount(), mode.finished)) {
    results_.AddFinalist(mode.name, human, now);
    // Only the human's finish closes the race for the results screen; other finishers are recorded
    // and carry on.
    if (human) FinishRace();
    // A null return marks the racer finished in its mode.
    next = nullptr;
  }
  if (human && gate) {
    const bool clean = !mode.PenaltyRunning();
    // A turbo gate pays only a clean pass by the human.
    if (gate->AddsTurbo && clean) player.AddTurbo(kTurboGateEnergy);
    if (manager_.Events()) manager_.Events()->CheckpointPassed(index, clean);
  }
  return next;
}

void TRaceSession::FinishRace() {
  TGameState* state = manager_.GameState();
  // The race in the run state is preferred; the request's race is used otherwise.
  TRace* race = state && state->RunState().race ? state->RunState().race : request_->Race();
  // Results are recorded and the profile saved only when keepsResults_ is set.
  if (state && keepsResults_) {
    state->RecordRaceResult(*race, results_);
    manager_.SaveProfile();
  }
  ConsoleLog("Game", "Race finished: place " + std::to_string(results_.HumanIndex() + 1) + " of " +
                         std::to_string(PlayerCount()));
  ConsoleLog("Game", "Race frame times: " + frameTimes_.Summary());
  if (TInterfaceManager* gui = InterfaceManager()) gui->ShowRaceResults(*race, results_);
  state_ = StateFinished;
  const float now = float(RaceTime());
  // Example: finishing at 180 s over 3 laps sets the deadline to 180 + 60 = 240 s.
  finishDeadline_ = now + FinishTimeLimit(now, Laps());
}

void TRaceSession::RankUnfinished() {
  for (TPlayer* player : standings_) {
    TRacePlayerMode& mode = ModeOf(*player);
    if (mode.finished) continue;
    // Unplaced entries are added in the current standings order.
    results_.AddUnplaced(mode.name, player == human_);
    mode.finished = true;
    mode.nextGate = nullptr;
    player->Craft().PowerBoat().SetThrottle(0.0f);
  }
}

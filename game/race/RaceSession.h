#pragma once
// A race: the human and the computer racers start from the track's start points, a 4-second
// countdown runs, then every racer passes the track's checkpoint gates in their order, lap
// after lap. A missed gate costs a 5-second slowdown, a jump earns turbo energy, a stranded
// craft is put back onto the course, and the standings are recomputed every logic step. When
// the human crosses the finish the cup records the result and the race state becomes 3; the
// racers still out race on into the results until they finish, or until one more lap at the
// human's pace (at least a minute) has passed, when they are ranked unplaced where they are.
//
// Race states: 0 created -> 1 countdown (first logic step) -> 2 racing (session time past
// 4.0 s) -> 3 the human finished. Esc leaves in any state, Enter only in state 3; both go home
// with the race menu open.
//
// Start refuses a track that cannot carry the race (RaceRules::ValidateTrack) before anything
// is built. The racers, their craft and the course are owned here; the gates, nav points and
// start points belong to the game scene. Main thread only: Update in the logic step,
// PhysicsStep and the human's contact handler in the physics step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameTimes.h"
#include "game/race/Cup.h"
#include "game/GameSession.h"
#include "game/race/RaceRules.h"
#include "game/race/RaceView.h"
#include "game/race/SessionParams.h"

class TBoatFollowBehaviour;
class TCheckpoint;
class TCollisionApprox;
class TCourse;
class TNavPoint;
class TRaceSession;
class TStartPoint;

// The rules one racer follows in a race.
class TRacePlayerMode : public TPlayerMode {
public:
  TRacePlayerMode(TPlayer& player, TRaceSession& race);
  ~TRacePlayerMode() override;

  // Per logic step while the racer races: speed smoothing, the stranded check and rescue (also
  // of a craft the computer drives that is far off the course), the penalty clock, the gate
  // check and the airtime.
  void Update(float dt) override;
  void Step(float) override {}
  // Onto the nearest lane of the course, facing along it, at 16 units per second.
  void Rescue() override;
  // The craft was set down somewhere by hand (a rescue, a test) rather than driven there: the
  // next gate check does not take the way from where it was as a stretch it covered.
  void Placed() { sweep_.Reset(); }
  // While racing (state 2); after the human's finish (state 3) for the computer racers.
  bool ControlsEnabled() override;
  bool TurboEnabled() override { return ControlsEnabled(); }

  // A slowdown of seconds (normal instead of upgraded thrust), the throttle cut when none ran
  // before. A zero or negative length changes nothing: a running penalty runs on.
  void StartPenalty(float seconds);
  bool PenaltyRunning() const { return penaltyTime > 0.0f; }
  // The craft's position plus its X axis times the front or rear offset.
  TVec3 FrontPoint() const;
  TVec3 RearPoint() const;
  // Makes this mode the contact handler of the craft's collision shape (the human's only):
  // a hard knock from another body makes the rider stumble.
  void InstallContactHandler();
  // The stumble check of one contact; other may be null (the ground).
  void OnContact(TCollisionApprox* sender, TCollisionApprox* other, const TVec3& normal);

  std::string name;  // "Player" for the human
  bool lastMissed = false;
  float penaltyTime = 0.0f;
  float smoothedSpeed = 0.0f;
  float frontOffset = 0.0f;
  float rearOffset = 0.0f;
  TCheckpoint* nextGate = nullptr;
  int laps = 0;
  int place = 0;
  float strandedTime = 0.0f;
  float strayTime = 0.0f;  // seconds a computer-driven craft spent far off the course
  float loss = 0.0f;
  float airtime = 0.0f;
  bool finished = false;

private:
  void SetCraftPenalty(bool on);
  RaceRules::TGateSweep sweep_;
  TVec3 lastOnCourse_{};  // the craft's position when it was last near the course
  TRaceSession& race_;
  TCollisionApprox* contactShape_ = nullptr;
};

class TRaceSession : public TGameSession, public IRaceView {
public:
  TRaceSession(TGameManager& manager, std::unique_ptr<TRaceSessionParams> request);
  ~TRaceSession() override;

  void OnInputEvent(int eventId) override;
  void PhysicsStep(double dt) override;
  void Stop() override;
  void Update(float dt) override;
  void Start() override;
  // Frame times are kept while the race runs; the log gets their summary at the finish.
  void FrameDrawn(double frameTime) override;
  const TFrameTimes& FrameTimes() const { return frameTimes_; }

  // The driver the human's craft is given (the keyboard unless changed before Start). A
  // computer racer's driver makes the human race by itself (tests, demos).
  void SetHumanDriverClass(TDriverClass driverClass) { humanDriver_ = driverClass; }
  // Races this many laps instead of the race's own (a count below 1 goes back to those); the
  // cup's race is not changed.
  void SetLaps(int laps) { laps_ = laps; }
  // Whether the human's finish enters the cup and the profile (it does unless switched off
  // before the finish). A race that is not the cup's own, such as the test switch's, is shown
  // with its results but leaves the player's record as it was.
  void SetKeepsResults(bool keeps) { keepsResults_ = keeps; }
  // Makes each racer's craft under the game scene's root instead of the jet ski of its features
  // (set before Start): a bare power boat with its collision shape races without models or GL.
  using TCraftFactory = std::function<std::unique_ptr<IPlayerCraft>(TSceneNode& parent, const TPlayerFeatures&)>;
  void SetCraftFactory(TCraftFactory factory) { craftFactory_ = std::move(factory); }

  // The player's next gate after passing gate (null: its first gate): the leader's time at the
  // gate and the player's loss, the finish (recorded once), and for the human the turbo of a
  // turbo gate and the gate event. Null when the player just finished.
  TCheckpoint* GatePassed(TCheckpoint* gate, TPlayer& player);
  int GateIndex(const TCheckpoint* gate) const;
  // The leader's race time at gate index (0 until the leader passed it).
  float LeaderTime(int index) const { return ledger_.LeaderTime(index); }

  // IRaceView.
  uint8_t RaceState() const override { return state_; }
  double RaceTime() const override;
  double CountdownLeft() const override;
  float SessionTime() const override { return Time(); }
  int GateCount() const override { return int(gates_.size()); }
  TCheckpoint* GetGate(int index) const override { return gates_.at(size_t(index)); }
  int NextGateIndex(int index) const override;
  TRace& Race() const override { return *request_->Race(); }
  int Laps() const override { return laps_ > 0 ? laps_ : Race().laps; }
  const TRaceResults& Results() const override { return results_; }
  int HumanPlace() const override;
  int HumanLaps() const override;
  float HumanLoss() const override;
  bool HumanPenaltyRunning() const override;
  TVec3 HumanFrontPoint() const override;

  THumanPlayer* Human() const { return human_; }
  int PlayerCount() const { return int(players_.size()); }
  TPlayer& GetPlayer(int index) const { return *players_.at(size_t(index)); }
  static TRacePlayerMode& ModeOf(const TPlayer& player);
  // Racers best first, as of the latest standings pass.
  const std::vector<TPlayer*>& Standings() const { return standings_; }
  const TCourse& Course() const { return *course_; }
  const TRaceSessionParams& Request() const { return *request_; }

private:
  void CollectObjects();
  void CreateRacer(const TPlayerFeatures& features);
  void StandingsPass();
  void PlaceDrag();
  void FinishRace();
  // Time is up for the racers still out: they join the results in their standing, unplaced.
  void RankUnfinished();

  std::unique_ptr<TRaceSessionParams> request_;
  uint8_t state_ = StateCreated;
  THumanPlayer* human_ = nullptr;
  std::vector<std::unique_ptr<TPlayer>> players_;
  std::vector<TStartPoint*> startPoints_;
  std::vector<TNavPoint*> navPoints_;
  std::vector<TCheckpoint*> gates_;
  RaceRules::TGateLedger ledger_;
  std::unique_ptr<TCourse> course_;
  std::vector<TPlayer*> standings_;
  int humanPlace_ = -1;
  // Race time at which the racers still out are ranked where they are.
  float finishDeadline_ = 0.0f;
  TRaceResults results_;
  std::unique_ptr<TBoatFollowBehaviour> follow_;
  TDriverClass humanDriver_;
  TFrameTimes frameTimes_;
  int laps_ = 0;
  bool keepsResults_ = true;
  TCraftFactory craftFactory_;
};

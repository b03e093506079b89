// Races through the running game on the shipped data, on a small generated oval track south of
// the island (eight nav points, four gates, six start points) and on a shipped track, with a
// fixed frame time and a seeded generator. The human's craft is driven by the computer racers'
// driver, so the whole race runs by itself. Frames are stepped without drawing but for the
// pictures looked at. Skipped without a GL display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PowerBoat.h"
#include "game/race/AIRacer.h"
#include "game/race/Course.h"
#include "game/GameManager.h"
#include "game/scene/GameObjects.h"
#include "game/GameState.h"
#include "game/race/PWCDriving.h"
#include "game/craft/PWCPlayerCraft.h"
#include "game/race/RaceEvents.h"
#include "game/race/RaceRescue.h"
#include "game/race/RaceSession.h"
#include "tests/game/race/RaceProgram.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kGates = 4;
constexpr int kLaps = 2;

// What the display would hear.
struct TEventLog : IRaceEventListener {
  void CountdownStarted() override { Lines.push_back("Countdown"); }
  void RaceStarted() override {
    Lines.push_back("RaceStarted");
    StartedAt = Session ? Session->Time() : -1.0f;
  }
  void CheckpointPassed(int index, bool clean) override {
    Lines.push_back("CheckpointPassed " + std::to_string(index) + (clean ? "" : " missed"));
  }
  void Notice(int code) override { Notices.push_back(code); }
  std::vector<std::string> Lines;
  std::vector<int> Notices;
  TRaceSession* Session = nullptr;
  float StartedAt = -1.0f;
};

class RaceGLTest : public testing::Test {
protected:
  RaceGLTest() : program_(TEST_DIST_DIR, "game-race", kWidth, kHeight, Track()) {}
  ~RaceGLTest() override {
    if (program_.Started()) program_.Manager().Events()->RemoveRaceListener(&log_);
  }
  static TOvalTrack Track() {
    TOvalTrack track;
    track.centreY = -235.0f;  // open water south of the island
    track.radiusX = track.radiusY = 35.0f;  // small: a lap takes little time
    track.buoyInset = 15.0f;
    track.gates = kGates;
    return track;
  }
  bool Start(const char* frameTime) {
    if (!program_.Start(frameTime, error_)) return false;
    program_.Manager().Events()->AddRaceListener(&log_);
    return true;
  }
  // Frames without drawing: the rules, the physics and the GUI at their fixed steps.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) program_.Frame(false);
  }
  template <class Pred>
  bool FramesUntil(int limit, Pred pred) {
    for (int i = 0; i < limit && !pred(); ++i) Frames(1);
    return pred();
  }
  // The race with two computer racers.
  TRaceSession* StartRace(int laps) {
    TRaceSession* race = program_.StartRace(laps, 2);
    log_.Session = race;
    return race;
  }
  // Frames until the race is on.
  void RunCountdown(TRaceSession& race) {
    FramesUntil(400, [&] { return race.RaceState() == IRaceView::StateRacing; });
  }
  TGameManager* Manager() { return &program_.Manager(); }

  TRaceProgram program_;
  std::string error_;
  TEventLog log_;
};

// A driver that does nothing: the racer's craft drifts where it is.
class TParkedDriver : public TDriver {
public:
  using TDriver::TDriver;
  void Drive(float) override {}
};

void Park(TPlayer& racer) { racer.SetDriverClasses(DriverClass<TParkedDriver>, DrivingClass<TPWCDriving>); }

TEST_F(RaceGLTest, TwoLapsByItselfEndInTheCupAndTheProfile) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(kLaps);
  ASSERT_NE(race, nullptr) << "state " << int(Manager()->State());
  ASSERT_EQ(race->PlayerCount(), 3);
  ASSERT_EQ(race->GateCount(), kGates);
  EXPECT_EQ(race->RaceState(), IRaceView::StateCreated);
  EXPECT_DOUBLE_EQ(race->CountdownLeft(), 4.0);
  // Names: the computer racers by number, the human "Player"; every craft on its own start.
  EXPECT_EQ(TRaceSession::ModeOf(race->GetPlayer(0)).name, kRacerNames[1]);
  EXPECT_EQ(TRaceSession::ModeOf(*race->Human()).name, "Player");
  for (int i = 0; i < race->PlayerCount(); ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_GT(Vec3Distance(race->GetPlayer(i).Craft().Node().GetPosition(),
                             race->GetPlayer(j).Craft().Node().GetPosition()), 5.0f);

  // The countdown: nobody moves on his own, the display points at gate 0.
  Frames(20);
  EXPECT_EQ(race->RaceState(), IRaceView::StateCountdown);
  EXPECT_GT(race->CountdownLeft(), 0.0);
  EXPECT_EQ(race->RaceTime(), 0.0);
  // No throttle, and across the water no more than the waves' drift (a driven craft is far
  // faster two seconds in); the craft also bobs as it settles, which counts in its speed.
  const TPowerBoat& boat = race->Human()->Craft().PowerBoat();
  EXPECT_LE(boat.GetPropulsion(0).EngineThrottle, boat.GetPropulsion(0).IdleThrottle);
  EXPECT_LT(std::hypot(boat.Velocity.x, boat.Velocity.y), 2.5f) << "vertical " << boat.Velocity.z;
  RunCountdown(*race);
  ASSERT_EQ(race->RaceState(), IRaceView::StateRacing);
  EXPECT_GT(log_.StartedAt, 4.0f);
  EXPECT_LE(log_.StartedAt, 4.0f + 0.026f);

  Frames(150);
  // The chase camera behind the human, craft and spray on the water.
  program_.Frame(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("race_under_way");
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }), 0.5);

  ASSERT_TRUE(FramesUntil(3000, [&] { return race->RaceState() == IRaceView::StateFinished; }))
      << "laps " << race->HumanLaps() << " session time " << race->SessionTime();
  EXPECT_EQ(race->HumanLaps(), kLaps);

  std::vector<std::string> expected = {"Countdown", "CheckpointPassed 3", "RaceStarted"};
  for (int lap = 0; lap < kLaps; ++lap)
    for (int g = 0; g < kGates; ++g) expected.push_back("CheckpointPassed " + std::to_string(g));
  EXPECT_EQ(log_.Lines, expected);
  EXPECT_EQ(std::count(log_.Notices.begin(), log_.Notices.end(), kNoticeLapCompleted), kLaps);

  // The human is recorded once, with the race time; the cup keeps the place and the time.
  const TRaceResults& results = race->Results();
  ASSERT_GE(results.HumanIndex(), 0);
  int humans = 0;
  for (int i = 0; i < results.Count(); ++i) humans += results.GetFinalist(i).human;
  EXPECT_EQ(humans, 1);
  const TRaceFinalist& human = results.GetFinalist(results.HumanIndex());
  EXPECT_EQ(human.name, "Player");
  EXPECT_NEAR(human.time, race->RaceTime(), 0.2);
  EXPECT_GT(human.time, 10.0f);
  RecordProperty("HumanRaceTime", std::to_string(human.time));
  const int place = results.HumanIndex();
  const TRace& cupRace = Manager()->GameState()->Cup().GetRace(0);
  EXPECT_EQ(cupRace.bestPlace, place);
  EXPECT_FLOAT_EQ(cupRace.bestTime, human.time);
  EXPECT_EQ(results.previousBestTime, -1.0f);
  // Any of the first three places qualifies race 1: the second race and the paint it earns are
  // open at once.
  EXPECT_FALSE(Manager()->GameState()->Cup().GetRace(1).locked);
  EXPECT_TRUE(Manager()->GameState()->RaceCraft().GetSkin(1).unlocked);

  // A restarted game finds the record and the unlocks in the player's profile on disk.
  {
    TProfiles profiles;
    profiles.LoadFile((program_.Folder() / "user" / "profiles.xml").string());
    ASSERT_TRUE(profiles.SelectPlayer(0));
    TGameState restarted(nullptr, nullptr, (program_.Folder() / "data" / "Game.ini").string());
    restarted.LoadProfile(*profiles.Player());
    EXPECT_EQ(restarted.Cup().GetRace(0).bestPlace, place);
    EXPECT_FLOAT_EQ(restarted.Cup().GetRace(0).bestTime, human.time);
    EXPECT_FALSE(restarted.Cup().GetRace(1).locked);
    for (int c = 0; c < restarted.CraftCount(); ++c) EXPECT_TRUE(restarted.GetCraft(c).GetSkin(1).unlocked) << c;
  }

  // The computer racers still out race on after the human's finish: the results fill in, every
  // racer with its time, in order.
  EXPECT_TRUE(FramesUntil(1000, [&] { return results.Count() == 3; })) << results.Count();
  EXPECT_EQ(race->RaceState(), IRaceView::StateFinished);
  ASSERT_EQ(results.Count(), 3);
  for (int i = 0; i < results.Count(); ++i) {
    EXPECT_GT(results.GetFinalist(i).time, 0.0f) << i;
    if (i > 0) {
      EXPECT_GE(results.GetFinalist(i).time, results.GetFinalist(i - 1).time) << i;
    }
  }

  // Enter leaves for the dock with the race menu.
  race->OnInputEvent(GameInput::kEnter);
  EXPECT_TRUE(FramesUntil(100, [&] { return dynamic_cast<THomeSession*>(Manager()->Session()) != nullptr; }));
  EXPECT_EQ(Manager()->GameState()->RunState().race, nullptr);
}

// Stands the racer's craft across gate's line, along units from its buoy along the gate
// direction (negative: behind the buoy, on the wrong side), set down there by hand.
void Across(TPlayer& racer, const TCheckpoint& gate, float along) {
  TSceneNode& node = racer.Craft().Node();
  const TVec3 at = gate.GetPosition() + gate.GateDirection * along;
  node.SetOrientation(Vec3Cross(Vec3ZAxis, gate.GateNormal), Vec3ZAxis);
  node.SetPosition(at + Vec3Make(0, 0, node.GetPosition().z));
  node.UpdateWorld(true);
  racer.Craft().PowerBoat().SetVelocity(TVec3{});
  TRaceSession::ModeOf(racer).Placed();
}
void AcrossBehind(TPlayer& racer, const TCheckpoint& gate) { Across(racer, gate, -6.0f); }
void AcrossInFront(TPlayer& racer, const TCheckpoint& gate) { Across(racer, gate, 12.0f); }

// Computer racers that never reach the finish: the human crosses the last gate at once; one more
// lap's time at the human's pace (at least a minute) later the two left out are ranked behind it
// without a time, in their standing, and the results are complete.
TEST_F(RaceGLTest, RacersStillOutWhenTimeIsUpAreRankedWithoutATime) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(1);
  ASSERT_NE(race, nullptr);
  for (int i = 0; i < race->PlayerCount(); ++i)
    if (&race->GetPlayer(i) != race->Human()) Park(race->GetPlayer(i));
  RunCountdown(*race);
  Frames(1);
  TRacePlayerMode& human = TRaceSession::ModeOf(*race->Human());
  // Its lap done but for the last gate, then across that gate on its side.
  human.nextGate = race->GetGate(kGates - 1);
  Across(*race->Human(), *race->GetGate(kGates - 1), 12.0f);
  human.Update(0.025f);
  ASSERT_EQ(race->RaceState(), IRaceView::StateFinished);
  const TRaceResults& results = race->Results();
  ASSERT_EQ(results.Count(), 1);
  const float finishedAt = results.GetFinalist(0).time;

  ASSERT_TRUE(FramesUntil(1000, [&] { return results.Count() == 3; })) << results.Count();
  EXPECT_GE(race->RaceTime(), finishedAt + RaceRules::FinishTimeLimit(finishedAt, 1) - 0.01);
  EXPECT_LT(race->RaceTime(), finishedAt + RaceRules::FinishTimeLimit(finishedAt, 1) + 0.2);
  EXPECT_EQ(results.HumanIndex(), 0);
  const std::vector<TPlayer*>& standings = race->Standings();
  ASSERT_EQ(standings.size(), 3u);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(results.GetFinalist(i).name, TRaceSession::ModeOf(*standings[size_t(i)]).name) << i;
    EXPECT_EQ(results.GetFinalist(i).timeText, TRaceFinalist::kNoTimeText) << i;
    EXPECT_TRUE(TRaceSession::ModeOf(*standings[size_t(i)]).finished) << i;
  }
  Frames(10);
  EXPECT_EQ(results.Count(), 3);  // ranked once
}

TEST_F(RaceGLTest, MissedGateSlowsForFiveSecondsAndASecondMissDoesNotCount) {
  if (!Start("0.025")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(3);
  ASSERT_NE(race, nullptr);
  RunCountdown(*race);
  ASSERT_EQ(race->RaceState(), IRaceView::StateRacing);
  Frames(2);
  TPlayer& human = *race->Human();
  TRacePlayerMode& mode = TRaceSession::ModeOf(human);
  auto& jetSki = static_cast<TPWCPlayerCraft&>(human.Craft()).Craft();
  ASSERT_EQ(mode.nextGate, race->GetGate(0));
  // Only the human's craft listens for knocks.
  for (int i = 0; i < race->PlayerCount(); ++i) {
    TCollisionApprox* shape = RaceRescue::CraftShape(race->GetPlayer(i).Craft());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(bool(shape->OnContact), &race->GetPlayer(i) == race->Human()) << i;
  }

  log_.Lines.clear();
  // Across the gate's line far beyond its posts, on either side: nowhere near the gate.
  for (float along : {300.0f, 80.0f, -80.0f, -300.0f}) {
    Across(human, *race->GetGate(0), along);
    mode.Update(0.025f);
    EXPECT_EQ(mode.nextGate, race->GetGate(0)) << along;
    EXPECT_FALSE(race->HumanPenaltyRunning()) << along;
  }
  EXPECT_TRUE(log_.Lines.empty());

  human.Craft().PowerBoat().SetThrottle(0.8f);
  AcrossBehind(human, *race->GetGate(0));
  mode.Update(0.025f);
  EXPECT_EQ(mode.nextGate, race->GetGate(1));  // the gate counts
  EXPECT_TRUE(mode.lastMissed);
  EXPECT_NEAR(mode.penaltyTime, 5.0f, 1e-4f);
  EXPECT_TRUE(race->HumanPenaltyRunning());
  EXPECT_TRUE(jetSki.GetPenalty());  // normal thrust instead of upgraded
  EXPECT_EQ(human.Craft().PowerBoat().Throttle, 0.0f);  // cut at the start of the penalty
  EXPECT_EQ(log_.Lines, std::vector<std::string>{"CheckpointPassed 0 missed"});

  // Missing the next gate as well is ignored: that gate must be passed properly.
  AcrossBehind(human, *race->GetGate(1));
  mode.Update(0.025f);
  EXPECT_EQ(mode.nextGate, race->GetGate(1));
  AcrossInFront(human, *race->GetGate(1));
  mode.Update(0.025f);
  EXPECT_EQ(mode.nextGate, race->GetGate(2));
  EXPECT_FALSE(mode.lastMissed);
  // A clean pass while the penalty runs: it runs on and the pass is not clean.
  EXPECT_TRUE(race->HumanPenaltyRunning());
  EXPECT_EQ(log_.Lines, (std::vector<std::string>{"CheckpointPassed 0 missed", "CheckpointPassed 1 missed"}));

  // The penalty ends after 5 s of race.
  Frames(int(5.0f / 0.025f) + 4);
  EXPECT_FALSE(race->HumanPenaltyRunning());
  EXPECT_FALSE(jetSki.GetPenalty());
}

TEST_F(RaceGLTest, CapsizedCraftIsRescuedOntoItsLaneAlongTheCourse) {
  if (!Start("0.025")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(3);
  ASSERT_NE(race, nullptr);
  RunCountdown(*race);
  Frames(80);
  TPlayer& human = *race->Human();
  TRacePlayerMode& mode = TRaceSession::ModeOf(human);
  TSceneNode& node = human.Craft().Node();
  const int lane = race->Course().NearestLane(node.GetPosition());

  // Held upside down and still until the rules take it back.
  log_.Notices.clear();
  int frames = 0;
  bool rescued = false;
  for (; frames < 200 && !rescued; ++frames) {
    const TVec3 at = node.GetPosition();
    node.SetOrientation(node.GetLocalAxisY(), Vec3Make(0, 0, -1));
    node.SetPosition(at);
    node.UpdateWorld(true);
    human.Craft().PowerBoat().SetVelocity(TVec3{});
    human.Craft().PowerBoat().AngularVelocity = TVec3{};
    const float before = mode.strandedTime;
    Frames(1);
    rescued = before > 0.0f && mode.strandedTime == 0.0f && node.GetWorldAxisZ().z > 0.9f;
  }
  ASSERT_TRUE(rescued);
  // About 2 s after it stopped (the smoothed speed drops within a step or two).
  EXPECT_GE(frames * 0.025f, 2.0f);
  EXPECT_LE(frames * 0.025f, 2.5f);
  // The display is told that the game did it.
  EXPECT_NE(std::find(log_.Notices.begin(), log_.Notices.end(), int(kNoticeBackOnWater)), log_.Notices.end());

  TVec3 lanePoint, direction;
  race->Course().LanePointOnCourse(node.GetPosition(), lane, lanePoint, direction);
  const TVec3 at = node.GetPosition();
  EXPECT_LT(std::hypot(at.x - lanePoint.x, at.y - lanePoint.y), 1.5f);
  // Facing along the course (the course direction points backwards), and off at speed.
  EXPECT_LT(Vec3Dot(node.GetWorldAxisX(), direction), -0.95f);
  const TVec3 v = human.Craft().PowerBoat().Velocity;
  EXPECT_LT(Vec3Dot(v, direction), -8.0f);
}

// The last stretch of a cup race on a shipped track with all six racers: once the race is on,
// the human is put on the course between the last two gates, the computer racers a leg behind,
// before the turn at the second last gate, every racer heading for its next gate. The human
// wins; the computer racers race on through the turn after the human's finish, and all six
// reach the results with their times in order.
TEST_F(RaceGLTest, SixRacersOnAShippedTrackAllReachTheResults) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  TRace& cupRace = Manager()->GameState()->Cup().GetRace(2);
  ASSERT_EQ(cupRace.track, "Race2");
  const int cupLaps = cupRace.laps;
  TRaceSession* race = program_.StartCupRace(2);
  ASSERT_NE(race, nullptr) << "state " << int(Manager()->State());
  log_.Session = race;
  ASSERT_EQ(race->PlayerCount(), 6);
  ASSERT_GE(race->GateCount(), 3);
  race->SetLaps(1);
  EXPECT_EQ(race->Laps(), 1);
  EXPECT_EQ(cupRace.laps, cupLaps);  // the cup's race keeps its own
  RunCountdown(*race);
  Frames(1);

  const int last = race->GateCount() - 1;
  // On lane at share of the way from gate next - 1 to gate next, facing along the course,
  // heading for gate next.
  const auto place = [&](TPlayer& racer, int next, float share, int lane) {
    const TVec3 from = race->GetGate(next - 1)->GetPosition(), to = race->GetGate(next)->GetPosition();
    TVec3 lanePoint, backwards;
    race->Course().LanePointOnCourse(from + (to - from) * share, lane, lanePoint, backwards);
    ASSERT_FALSE(Vec3IsNull(backwards));
    IPlayerCraft& craft = racer.Craft();
    craft.Node().SetOrientation(Vec3Cross(backwards, Vec3ZAxis), Vec3ZAxis);
    craft.Node().SetPosition(Vec3Make(lanePoint.x, lanePoint.y, craft.Node().GetPosition().z));
    craft.Node().UpdateWorld(true);
    craft.PowerBoat().SetVelocity(Vec3Normalized(backwards) * -8.0f);
    TRaceSession::ModeOf(racer).nextGate = race->GetGate(next);
    TRaceSession::ModeOf(racer).Placed();
  };
  int behind = 0;
  for (int i = 0; i < race->PlayerCount(); ++i) {
    TPlayer& racer = race->GetPlayer(i);
    if (&racer == race->Human()) {
      place(racer, last, 0.5f, 1);
    } else {
      place(racer, last - 1, 0.1f + 0.12f * float(behind / 2), behind % 2 ? 2 : 0);
      ++behind;
    }
  }

  ASSERT_TRUE(FramesUntil(600, [&] { return race->RaceState() == IRaceView::StateFinished; }))
      << "session time " << race->SessionTime();
  const TRaceResults& results = race->Results();
  EXPECT_EQ(results.HumanIndex(), 0);
  EXPECT_TRUE(FramesUntil(600, [&] { return results.Count() == 6; })) << results.Count() << " of 6";
  ASSERT_EQ(results.Count(), 6);
  for (int i = 0; i < results.Count(); ++i) {
    const TRaceFinalist& f = results.GetFinalist(i);
    EXPECT_GT(f.time, 0.0f) << i << " " << f.name;  // a finisher's time, not ranked unplaced
    if (i > 0) {
      EXPECT_GE(f.time, results.GetFinalist(i - 1).time) << i;
    }
    for (int j = 0; j < i; ++j) EXPECT_NE(f.name, results.GetFinalist(j).name);
  }
  EXPECT_EQ(cupRace.bestPlace, 0);

  // The results screen with all six lines.
  Frames(30);
  program_.Frame(true);
  TSnapshot::Read(kWidth, kHeight).WritePng("race_six_results");
}

}  // namespace

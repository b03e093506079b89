// Races through the running game on the shipped data, on a small generated oval track south of
// the island (eight nav points, four gates, six start points), with a fixed frame
// time and a seeded generator. The human's craft is driven by the computer racers' driver, so
// the whole race runs by itself. Skipped without a GL display.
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
#include "game/craft/PWCPlayerCraft.h"
#include "game/race/RaceEvents.h"
#include "game/race/RaceRescue.h"
#include "game/race/RaceSession.h"
#include "tests/game/race/RaceProgram.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kGates = 4;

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
    track.radiusX = track.radiusY = 50.0f;
    track.gates = kGates;
    return track;
  }
  bool Start(const char* frameTime) {
    if (!program_.Start(frameTime, error_)) return false;
    program_.Manager().Events()->AddRaceListener(&log_);
    return true;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) program_.Frame();
  }
  // The race with two computer racers.
  TRaceSession* StartRace(int laps) {
    TRaceSession* race = program_.StartRace(laps, 2);
    log_.Session = race;
    return race;
  }
  // Frames until the race is on.
  void RunCountdown(TRaceSession& race) {
    for (int i = 0; i < 400 && race.RaceState() != IRaceView::StateRacing; ++i) Frames(1);
  }
  TGameManager* Manager() { return &program_.Manager(); }

  TRaceProgram program_;
  std::string error_;
  TEventLog log_;
};

TEST_F(RaceGLTest, ThreeLapsByItselfEndInTheCup) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(3);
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
  EXPECT_LT(race->Human()->Craft().PowerBoat().Speed, 2.0f);
  RunCountdown(*race);
  ASSERT_EQ(race->RaceState(), IRaceView::StateRacing);
  EXPECT_GT(log_.StartedAt, 4.0f);
  EXPECT_LE(log_.StartedAt, 4.0f + 0.026f);

  for (int i = 0; i < 3000 && race->RaceState() != IRaceView::StateFinished; ++i) {
    Frames(1);
    if (i == 150) {
      // The chase camera behind the human, craft and spray on the water.
      const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
      shot.WritePng("race_under_way");
      EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }), 0.5);
    }
  }
  ASSERT_EQ(race->RaceState(), IRaceView::StateFinished) << "laps " << race->HumanLaps() << " session time "
                                                        << race->SessionTime();
  EXPECT_EQ(race->HumanLaps(), 3);

  std::vector<std::string> expected = {"Countdown", "CheckpointPassed 3", "RaceStarted"};
  for (int lap = 0; lap < 3; ++lap)
    for (int g = 0; g < kGates; ++g) expected.push_back("CheckpointPassed " + std::to_string(g));
  EXPECT_EQ(log_.Lines, expected);
  EXPECT_EQ(std::count(log_.Notices.begin(), log_.Notices.end(), kNoticeLapCompleted), 3);

  // The human is recorded once, with the race time; the cup keeps the place and the time.
  const TRaceResults& results = race->Results();
  ASSERT_GE(results.HumanIndex(), 0);
  int humans = 0;
  for (int i = 0; i < results.Count(); ++i) humans += results.GetFinalist(i).human;
  EXPECT_EQ(humans, 1);
  const TRaceFinalist& human = results.GetFinalist(results.HumanIndex());
  EXPECT_EQ(human.name, "Player");
  EXPECT_NEAR(human.time, race->RaceTime(), 0.2);
  EXPECT_GT(human.time, 20.0f);
  RecordProperty("HumanRaceTime", std::to_string(human.time));
  const TRace& cupRace = Manager()->GameState()->Cup().GetRace(0);
  EXPECT_EQ(cupRace.bestPlace, results.HumanIndex());
  EXPECT_FLOAT_EQ(cupRace.bestTime, human.time);
  EXPECT_EQ(results.previousBestTime, -1.0f);

  // Only the unfinished go on; Enter leaves for the dock with the race menu.
  Frames(5);
  EXPECT_EQ(race->RaceState(), IRaceView::StateFinished);
  EXPECT_EQ(results.Count(), [&] {
    int n = 0;
    for (int i = 0; i < race->PlayerCount(); ++i) n += TRaceSession::ModeOf(race->GetPlayer(i)).finished;
    return n;
  }());
  race->OnInputEvent(GameInput::kEnter);
  for (int i = 0; i < 100 && !dynamic_cast<THomeSession*>(Manager()->Session()); ++i) Frames(1);
  EXPECT_NE(dynamic_cast<THomeSession*>(Manager()->Session()), nullptr);
  EXPECT_EQ(Manager()->GameState()->RunState().race, nullptr);
}

// Stands the craft across gate's line behind its buoy (both ends on the wrong side).
void AcrossBehind(IPlayerCraft& craft, const TCheckpoint& gate) {
  TSceneNode& node = craft.Node();
  const TVec3 at = gate.GetPosition() - gate.GateDirection * 6.0f;
  node.SetOrientation(Vec3Cross(Vec3ZAxis, gate.GateNormal), Vec3ZAxis);
  node.SetPosition(at + Vec3Make(0, 0, node.GetPosition().z));
  node.UpdateWorld(true);
  craft.PowerBoat().SetVelocity(TVec3{});
}

void AcrossInFront(IPlayerCraft& craft, const TCheckpoint& gate) {
  TSceneNode& node = craft.Node();
  const TVec3 at = gate.GetPosition() + gate.GateDirection * 12.0f;
  node.SetOrientation(Vec3Cross(Vec3ZAxis, gate.GateNormal), Vec3ZAxis);
  node.SetPosition(at + Vec3Make(0, 0, node.GetPosition().z));
  node.UpdateWorld(true);
  craft.PowerBoat().SetVelocity(TVec3{});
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
  human.Craft().PowerBoat().SetThrottle(0.8f);
  AcrossBehind(human.Craft(), *race->GetGate(0));
  mode.Update(0.025f);
  EXPECT_EQ(mode.nextGate, race->GetGate(1));  // the gate counts
  EXPECT_TRUE(mode.lastMissed);
  EXPECT_NEAR(mode.penaltyTime, 5.0f, 1e-4f);
  EXPECT_TRUE(race->HumanPenaltyRunning());
  EXPECT_TRUE(jetSki.GetPenalty());  // normal thrust instead of upgraded
  EXPECT_EQ(human.Craft().PowerBoat().Throttle, 0.0f);  // cut at the start of the penalty
  EXPECT_EQ(log_.Lines, std::vector<std::string>{"CheckpointPassed 0 missed"});

  // Missing the next gate as well is ignored: that gate must be passed properly.
  AcrossBehind(human.Craft(), *race->GetGate(1));
  mode.Update(0.025f);
  EXPECT_EQ(mode.nextGate, race->GetGate(1));
  AcrossInFront(human.Craft(), *race->GetGate(1));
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

  TVec3 lanePoint, direction;
  race->Course().LanePointOnCourse(node.GetPosition(), lane, lanePoint, direction);
  const TVec3 at = node.GetPosition();
  EXPECT_LT(std::hypot(at.x - lanePoint.x, at.y - lanePoint.y), 1.5f);
  // Facing along the course (the course direction points backwards), and off at speed.
  EXPECT_LT(Vec3Dot(node.GetWorldAxisX(), direction), -0.95f);
  const TVec3 v = human.Craft().PowerBoat().Velocity;
  EXPECT_LT(Vec3Dot(v, direction), -8.0f);
}

}  // namespace

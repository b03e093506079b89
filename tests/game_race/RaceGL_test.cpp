// Races through the running game on the shipped data, on a small generated oval track south of
// the island (eight nav points, four gates, six start points), with a fixed frame
// time and a seeded generator. The human's craft is driven by the computer racers' driver, so
// the whole race runs by itself. Skipped without a GL display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/gui/FontManager.h"
#include "engine/physics/PowerBoat.h"
#include "game/AIRacer.h"
#include "game/Course.h"
#include "game/GameManager.h"
#include "game/GameObjects.h"
#include "game/GameState.h"
#include "game/GameWin.h"
#include "game/PWCPlayerCraft.h"
#include "game/RaceEvents.h"
#include "game/RaceSession.h"
#include "game/RaceTrackFile.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Random.h"
#include "tests/support/GameProgramTest.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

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

class RaceGLTest : public GameProgramTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void SetUp() override {
    GameProgramTest::SetUp();
    AddOvalTrack("TestTrack", kGates);
  }
  void TearDown() override {
    if (manager_ && manager_->Events()) manager_->Events()->RemoveRaceListener(&log_);
    GameProgramTest::TearDown();
  }
  // The game on the folder, frames of frameTime seconds, the human racing by itself; false
  // without a GL display.
  bool Start(const char* frameTime) {
    if (!GameProgramTest::Start(frameTime, true)) return false;
    manager_->Events()->AddRaceListener(&log_);
    return true;
  }
  // The cup's first race on the generated track, with two computer racers, through the
  // game manager; the running race, or null.
  TRaceSession* StartRace(int laps) {
    TRace& race = manager_->GameState()->Cup().GetRace(0);
    race.track = "TestTrack";
    race.laps = laps;
    race.opponents = 2;
    RandSeed = 20261213;
    manager_->RequestRace(race);
    for (int i = 0; i < 100 && !dynamic_cast<TRaceSession*>(manager_->Session()); ++i) Frames(1);
    auto* session = dynamic_cast<TRaceSession*>(manager_->Session());
    log_.Session = session;
    return session;
  }
  // Frames until the race is on.
  void RunCountdown(TRaceSession& race) {
    for (int i = 0; i < 400 && race.RaceState() != IRaceView::StateRacing; ++i) Frames(1);
  }

  TEventLog log_;
};

TEST_F(RaceGLTest, ThreeLapsByItselfEndInTheCup) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  TRaceSession* race = StartRace(3);
  ASSERT_NE(race, nullptr) << "state " << int(manager_->State());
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
  const TRace& cupRace = manager_->GameState()->Cup().GetRace(0);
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
  for (int i = 0; i < 100 && !dynamic_cast<THomeSession*>(manager_->Session()); ++i) Frames(1);
  EXPECT_NE(dynamic_cast<THomeSession*>(manager_->Session()), nullptr);
  EXPECT_EQ(manager_->GameState()->RunState().race, nullptr);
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

// The shipped tracks, headless (the venue's game scene with stand-in models, the day's wave
// water, the race craft's own physics and collision files, nothing drawn):
// - computer racers lap each track stepped at the physics step, and their lap times must sit
//   where the cup's star thresholds expect a good racer: every one of them earns the first star
//   and none the third, which stays for a human who races better than they do;
// - a whole race of six runs through the race session and its rules on the engine's frame loop
//   at a low frame rate, and no racer loses laps against the fastest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../scene/SceneTestSupport.h"
#include "core/CacheFiles.h"
#include "engine/Engine.h"
#include "engine/FrameClock.h"
#include "engine/scene/Camera.h"
#include "engine/environment/NatureFile.h"
#include "engine/environment/NaturePaths.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PowerBoat.h"
#include "engine/water/WaterBase.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "game/craft/BoatFile.h"
#include "game/race/AIRacer.h"
#include "game/race/Course.h"
#include "game/race/Cup.h"
#include "game/race/Player.h"
#include "game/race/RaceRules.h"
#include "game/race/RaceSession.h"
#include "platform/Random.h"
#include "tests/support/EngineFrames.h"
#include "platform/IniFile.h"
#include "platform/Xml.h"

namespace {

constexpr float kStep = 0.0125f;  // the physics step
// Long enough for any lap that could earn a star.
constexpr float kGiveUp = 150.0f;

// The wave water of a "Nature" file without its renderer: the frames and values the
// projected-grid water takes, animated once per physics step as if every step were drawn.
class TWaveWater : public TWaterBase {
public:
  explicit TWaveWater(const std::string& natureFile) {
    const std::unique_ptr<TNatureDocument> doc = LoadNatureDocument(natureFile);
    const NatureXml::TXMLWaterType w = doc->Root().GetWater();
    Initialize(w.GetWaveBase(), w.GetWaveRange());
    PhaseSpeed[0] = w.GetWaves0AnimSpeed();
    PhaseSpeed[1] = w.GetWaves1AnimSpeed();
    DriftSpeed = w.GetWavesBaseAnimSpeed();
    WavesInvSize1 = w.GetWavesInvSize1();
    WavesInvSize2 = w.GetWavesInvSize2();
    WavesBlend = w.GetWavesBlend();
    HeightMult = w.GetHeightMult();
    // As the game does: from the user's cache, made when it is missing.
    LoadWaveFrames(CachePath(w.GetWavesFile()), w.GetWavesImageSize(), w.GetWavesFrameCount(),
                   w.GetWavesPointCount());
  }
  ~TWaveWater() override {
    if (CurrentWater() == this) SetCurrentWater(nullptr);
  }
  void Render(double FrameTime) override { Animate(FrameTime); }
  void RenderTextures() override {}
};

// The race craft as the race makes it, without its model: its power boat (upgraded thrust,
// the computer racers' air damping) and its collision shape on a node of the scene.
class TRaceCraft : public IPlayerCraft {
public:
  TRaceCraft(TSceneNode& parent, const std::string& boatFile, const TMat4& placement) {
    TXmlDocument doc;
    const TBoatFileElement boat = LoadBoatFile(doc, FileServices()->FindFile(boatFile));
    node_ = parent.CreateChild<TSceneNode>("racer" + std::to_string(parent.GetChildCount()));
    node_->GetLocalMatrixRef() = placement;
    node_->UpdateWorld(true);
    std::unique_ptr<TBuoyObject> body = CreatePhysicalObject(node_, FileServices()->FindFile(boat.GetPhysicFilename()));
    boat_.reset(dynamic_cast<TPowerBoat*>(body.get()));
    if (boat_) body.release();
    if (!boat_) throw EEngineError("the race craft is not a power boat");
    shape_ = LoadCollisionApprox(node_, boat_.get(), FileServices()->FindFile(boat.GetCollisionFilename()));
    boat_->SetUpgradedThrust(true);
    boat_->StartEngines();
    const float d = RaceRules::kComputerAirDamping;
    boat_->AirAngularDamping = TVec3{d, d, d};
  }
  ~TRaceCraft() override {
    shape_.reset();
    boat_.reset();
    node_->GetParent()->FreeChild(node_);
  }
  TSceneNode& Node() override { return *node_; }
  TPowerBoat& PowerBoat() override { return *boat_; }
  float GetSteering() const override { return boat_->GetRudderAngle(); }
  void SetSteering(float value) override { boat_->SetSteering(value); }
  bool Boost(float) override { return false; }
  TCollisionApprox* Collision() override { return shape_.get(); }
  // The craft's ends along its forward axis: where the race takes its front and rear points.
  float Front() const { return shape_->BoundCentre.x + shape_->BoundRadius; }
  float Rear() const { return shape_->BoundCentre.x - shape_->BoundRadius; }

private:
  TSceneNode* node_ = nullptr;
  std::unique_ptr<TPowerBoat> boat_;
  std::unique_ptr<TCollisionApprox> shape_;
};

// One racer's gates: the race time of every accepted passage, in order.
struct TLapLog {
  TRaceCraft* craft = nullptr;
  int lane = -1;
  int next = 0;  // passages so far; the next gate is next % gate count
  std::vector<float> times;
  std::vector<int> missed;  // gates passed on the wrong side
};

// The venue on the shipped data with the day's water; derived fixtures bring the solver.
class ShippedVenue : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    InstallFakeModels();  // the props' files without a renderer
    files_ = std::make_unique<TFileServices>("FS.ini", std::string(TEST_DIST_DIR) + "/");
    files_->SetDefaultPaths();
    files_->AddScenePaths("generic");
    console_ = std::make_unique<TConsole>(false, std::string(TEST_BINARY_DIR), "TrackLapsTest", false);
    console_->SetOutListener(&log_);
    library_ = std::make_unique<TGameLibrary>("GameLibrary.xml");
    venue_ = std::make_unique<TGameScene>(&root_, "Island_Scenery.xml");
    venue_->SelectDayTime(DayTimeName(1));
    water_ = std::make_unique<TWaveWater>(venue_->NatureFile());
    SetCurrentWater(water_.get());
    files_->SetDefaultPaths();
    files_->AddScenePaths("generic");
    TIniFile game(files_->FindFile("Game.ini"));
    raceCraft_ = game.ReadString("PWC2", "File", "");
  }
  void TearDown() override {
    venue_.reset();
    library_.reset();
    water_.reset();
    console_.reset();
    files_.reset();
    PropModelSupport() = SolidPropModelSupport();
  }

  TLogLines log_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TConsole> console_;
  TScene root_{"Root"};
  std::unique_ptr<TGameLibrary> library_;
  std::unique_ptr<TGameScene> venue_;
  std::unique_ptr<TWaveWater> water_;
  std::string raceCraft_;
};

class ShippedTrackLap : public ShippedVenue {
protected:
  void TearDown() override {
    racers_.clear();
    course_.reset();
    ShippedVenue::TearDown();
  }

  // The track's gates made ready as a race does, and its course.
  void LoadTrack(const std::string& track) {
    venue_->SetGameScene(track);
    gates_ = Checkpoints();
    std::stable_sort(gates_.begin(), gates_.end(), [](const TCheckpoint* a, const TCheckpoint* b) { return a->Order < b->Order; });
    for (TCheckpoint* gate : gates_) gate->PrepareGate();
    course_ = std::make_unique<TCourse>(NavPoints());
  }

  // A computer racer on the start point, on the lane nearest to it.
  void AddRacer(const TStartPoint& start) {
    auto craft = std::make_unique<TRaceCraft>(root_, raceCraft_, start.GetLocalMatrixRef());
    TRaceCraft* raw = craft.get();
    racers_.push_back(TPlayer::Create<TPlayer>(std::move(craft), TPlayerServices{}));
    TPlayer& player = *racers_.back();
    player.SetDriverClasses(DriverClass<TAIRacer>, DrivingClass<TPWCDriving>);
    auto& driver = static_cast<TAIRacer&>(*player.Driver());
    driver.SetCourse(course_.get());
    driver.SetLane(course_->NearestLane(raw->Node().GetPosition()));
    TLapLog log;
    log.craft = raw;
    log.lane = driver.GetLane();
    logs_.push_back(log);
  }

  // The countdown (physics only: the craft settle on the water), then the race until every
  // racer has passed `passages` gates or the time runs out.
  void Race(int passages) {
    for (float t = 0.0f; t < RaceRules::kCountdown; t += kStep) Step(false);
    float time = 0.0f;
    auto done = [&] {
      return std::all_of(logs_.begin(), logs_.end(), [&](const TLapLog& l) { return int(l.times.size()) >= passages; });
    };
    while (!done() && time < kGiveUp) {
      Step(true);
      time += kStep;
      for (TLapLog& log : logs_) {
        TCheckpoint& gate = *gates_[size_t(log.next) % gates_.size()];
        const TSceneNode& node = log.craft->Node();
        const TVec3 front = node.GetPosition() + node.GetWorldAxisX() * log.craft->Front();
        const TVec3 rear = node.GetPosition() + node.GetWorldAxisX() * log.craft->Rear();
        bool missed = false;
        if (!gate.Crossed(front, rear, missed)) continue;
        if (missed) log.missed.push_back(gate.Order);
        log.times.push_back(time);
        ++log.next;
      }
    }
  }

  void Step(bool drive) {
    solver_.Step(kStep);
    if (drive)
      for (auto& racer : racers_) racer->PhysicsStep(kStep);
    water_->Animate(kStep);
  }

  int GateCount() const { return int(gates_.size()); }

  TPhysicsSolver solver_;
  std::vector<TCheckpoint*> gates_;
  std::unique_ptr<TCourse> course_;
  std::vector<std::unique_ptr<TPlayer>> racers_;
  std::vector<TLapLog> logs_;
};

// The race time of a race of `laps` laps, per lap, as the cup rates it: the first lap from the
// start to its last gate, then whole loops back to that gate.
float RatedLap(const TLapLog& log, int gates, int laps) {
  const float firstLap = log.times[size_t(gates - 1)];
  const float loop = log.times[size_t(gates)] - log.times[0];
  return (firstLap + float(laps - 1) * loop) / float(laps);
}

TEST_P(ShippedTrackLap, ComputerRacersEarnAStarAndLeaveTheThirdToBetterLaps) {
  const std::string track = GetParam();
  LoadTrack(track);
  ASSERT_GE(GateCount(), 3);
  // One racer on each lane that a start point leads to (a racer keeps the lane nearest to its
  // start), from the start point nearest to the first gate.
  std::vector<const TStartPoint*> starts(StartPoints().begin(), StartPoints().end());
  const TCheckpoint& first = *gates_.front();
  std::stable_sort(starts.begin(), starts.end(), [&](const TStartPoint* a, const TStartPoint* b) {
    return Vec3Distance(a->GetPosition(), first.GetPosition()) < Vec3Distance(b->GetPosition(), first.GetPosition());
  });
  std::vector<int> lanes;
  for (const TStartPoint* start : starts) {
    const int lane = course_->NearestLane(start->GetPosition());
    if (std::find(lanes.begin(), lanes.end(), lane) != lanes.end()) continue;
    lanes.push_back(lane);
    AddRacer(*start);
  }
  // A lap, then back to its first gate: the loop time of the laps after the first.
  Race(GateCount() + 1);

  TCup cup;
  TCupBuilder(cup).Build();
  for (const TLapLog& log : logs_) {
    SCOPED_TRACE("lane " + std::to_string(log.lane));
    ASSERT_EQ(int(log.times.size()), GateCount() + 1) << "the racer did not come round within " << kGiveUp << " s";
    EXPECT_TRUE(log.missed.empty()) << "a lane passes a gate on its wrong side";
    std::ostringstream times;
    for (int i = 0; i < cup.RaceCount(); ++i) {
      const TRace& race = cup.GetRace(i);
      if (race.track != track) continue;
      const float lap = RatedLap(log, GateCount(), race.laps);
      times << " race " << race.id << ": " << lap << " s a lap";
      EXPECT_LE(lap, race.thresholds[0]) << "race " << race.id << ": a computer racer earns no star";
      EXPECT_GT(lap, race.thresholds[2]) << "race " << race.id << ": a computer racer takes the third star";
    }
    RecordProperty("lane" + std::to_string(log.lane), times.str());
  }
}

// Every track a cup race runs on, once.
std::vector<std::string> CupTracks() {
  TCup cup;
  TCupBuilder(cup).Build();
  std::vector<std::string> tracks;
  for (int i = 0; i < cup.RaceCount(); ++i)
    if (std::find(tracks.begin(), tracks.end(), cup.GetRace(i).track) == tracks.end())
      tracks.push_back(cup.GetRace(i).track);
  return tracks;
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrackLap, testing::ValuesIn(CupTracks()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The engine's frame loop without a window: frames of a fixed time, logic steps first, then the
// physics steps, then what a drawn frame does besides drawing (the animation list, the water's
// wave animation).
class TNoHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

class ShippedTrackRace : public ShippedVenue {
protected:
  // A software renderer with every effect on draws a race at a few frames a second: the rules
  // then see each craft a few metres on from where they saw it last.
  static constexpr double kFrameTime = 0.2;

  ShippedTrackRace()
      : engine_(std::make_unique<TIniFile>(""), &host_, std::make_unique<TFixedStepClock>(kFrameTime)) {}
  void SetUp() override {
    ShippedVenue::SetUp();
    TGameManager::THooks hooks;
    manager_ = std::make_unique<TGameManager>(hooks);
    manager_->SetGameScene(std::move(venue_));
  }
  void TearDown() override {
    if (session_ && engine_.Camera() == session_->Camera()) engine_.SetCamera(nullptr);
    session_.reset();
    manager_.reset();
    ShippedVenue::TearDown();
  }

  // The cup's first race on the track, over laps, with five computer racers and the human
  // driven like them, every craft the race craft without its model.
  TRaceSession& StartRace(const std::string& track, int laps) {
    TCupBuilder(cup_).Build();
    TRace* race = nullptr;
    for (int i = 0; i < cup_.RaceCount() && !race; ++i)
      if (cup_.GetRace(i).track == track) race = &cup_.GetRace(i);
    EXPECT_NE(race, nullptr);
    manager_->GameScene()->SetGameScene(track);
    auto request = std::make_unique<TRaceSessionParams>(race);
    for (int i = 0; i < TRaceSessionParams::kMaxRacers; ++i) {
      auto racer = std::make_unique<TPlayerFeatures>();
      racer->human = i == TRaceSessionParams::kMaxRacers - 1;
      racer->craftFile = raceCraft_;
      request->AddPlayer(std::move(racer));
    }
    session_ = std::make_unique<TRaceSession>(*manager_, std::move(request));
    session_->SetLaps(laps);
    session_->SetHumanDriverClass(DriverClass<TAIRacer>);
    session_->SetCraftFactory([](TSceneNode& parent, const TPlayerFeatures& features) -> std::unique_ptr<IPlayerCraft> {
      return std::make_unique<TRaceCraft>(parent, features.craftFile, Mat4Identity);
    });
    RandSeed = 20261213;  // the start points
    session_->Start();
    engine_.SetCamera(session_->Camera());
    engine_.OnLogicStep = [this](TEngine&, double dt) { session_->Update(float(dt)); };
    return *session_;
  }
  void Frame() {
    RunEngineFrame(false);
    water_->Render(kFrameTime);
  }

  TNoHost host_;
  TEngine engine_;
  TCup cup_;
  std::unique_ptr<TGameManager> manager_;
  std::unique_ptr<TRaceSession> session_;
};

TEST_P(ShippedTrackRace, NoRacerLosesLapsAtALowFrameRate) {
  constexpr int kLaps = 2;
  TRaceSession& race = StartRace(GetParam(), kLaps);
  ASSERT_EQ(race.PlayerCount(), TRaceSessionParams::kMaxRacers);
  // Each racer's race time at the end of each lap.
  std::vector<std::vector<float>> lapEnds(size_t(race.PlayerCount()));
  auto allDone = [&] {
    return std::all_of(lapEnds.begin(), lapEnds.end(), [](const std::vector<float>& l) { return l.size() >= kLaps; });
  };
  for (double t = 0.0; t < RaceRules::kCountdown + kLaps * kGiveUp && !allDone(); t += kFrameTime) {
    Frame();
    for (int i = 0; i < race.PlayerCount(); ++i) {
      std::vector<float>& ends = lapEnds[size_t(i)];
      if (int(ends.size()) < std::min(TRaceSession::ModeOf(race.GetPlayer(i)).laps, kLaps))
        ends.push_back(float(race.RaceTime()));
    }
  }
  for (int lap = 0; lap < kLaps; ++lap) {
    float fastest = INFINITY;
    std::ostringstream times;
    for (const std::vector<float>& ends : lapEnds) {
      if (int(ends.size()) <= lap) continue;
      const float time = ends[size_t(lap)] - (lap > 0 ? ends[size_t(lap - 1)] : 0.0f);
      fastest = std::min(fastest, time);
      times << " " << time;
    }
    for (int i = 0; i < race.PlayerCount(); ++i) {
      const std::string& name = TRaceSession::ModeOf(race.GetPlayer(i)).name;
      const std::vector<float>& ends = lapEnds[size_t(i)];
      ASSERT_GT(int(ends.size()), lap) << name << " never finished lap " << lap + 1 << "; laps:" << times.str();
      const float time = ends[size_t(lap)] - (lap > 0 ? ends[size_t(lap - 1)] : 0.0f);
      EXPECT_LE(time, 1.5f * fastest) << name << ", lap " << lap + 1 << "; laps:" << times.str();
    }
    RecordProperty("lap" + std::to_string(lap + 1), times.str());
  }
}

// A computer racer thrown far off the course (here by hand) is put back, 2 s later, where it
// left the course, its next gate still ahead of it.
TEST_P(ShippedTrackRace, ComputerRacerFarOffTheCourseIsPutBackWhereItLeftIt) {
  TRaceSession& race = StartRace(GetParam(), 1);
  while (race.RaceTime() < 1.0) Frame();
  TPlayer& racer = race.GetPlayer(0);
  ASSERT_NE(&racer, race.Human());
  TSceneNode& node = racer.Craft().Node();
  const TVec3 left = node.GetPosition();
  const TCheckpoint* next = TRaceSession::ModeOf(racer).nextGate;
  ASSERT_NE(next, nullptr);
  // Sideways off the course, the way that leads farther from every lane.
  TVec3 lane, back;
  race.Course().LanePointOnCourse(left, 1, lane, back);
  const TVec3 side = Vec3Normalized(Vec3Cross(back, Vec3ZAxis));
  const TVec3 away = race.Course().LaneDistance(left + side * 60.0f) > race.Course().LaneDistance(left - side * 60.0f)
                         ? left + side * 60.0f
                         : left - side * 60.0f;
  ASSERT_GT(race.Course().LaneDistance(away), RaceRules::kOffCourseDistance + 10.0f);
  node.SetPosition(away);
  racer.Craft().PowerBoat().PlaceOnWater();
  node.UpdateWorld(true);
  while (race.RaceTime() < 1.0 + RaceRules::kRescueDelay + 1.0) Frame();
  const TVec3 now = node.GetPosition();
  EXPECT_LT(race.Course().LaneDistance(now), 12.0f);
  EXPECT_LT(std::hypot(now.x - left.x, now.y - left.y), 45.0f);
  EXPECT_EQ(TRaceSession::ModeOf(racer).nextGate, next);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrackRace, testing::ValuesIn(CupTracks()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

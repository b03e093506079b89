/*
 * Drives the engine's frame loop by hand with a fake clock and a fake idle host, checking the
 * fixed logic and physics steps, the first frame after a reset, deferred loading, the order of the
 * render phases, the lifetime of scene and camera, and window settings. The fixture builds one
 * TEngine per test on an empty ini, keeps a raw pointer to the clock it hands over so tests can
 * move time, and records the dt of every logic step. Tests either call IdleHandler directly or go
 * through TFakeHost::Idle once the host holds the engine's handler, and only in that second setup
 * does StartLoading put its work off to a later idle call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TimeManager.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {

// A clock whose counter the test sets (1 tick = 1 microsecond).
class TFakeClock : public IFrameClock {
public:
  int64_t now = 0;
  int64_t Counter() override { return now; }
  int64_t Frequency() override { return 1000000; }
  // llround turns 0.025 s into exactly 25000 ticks instead of truncating a product like 24999.999
  // down to 24999.
  void Advance(double seconds) { now += static_cast<int64_t>(std::llround(seconds * 1e6)); }
};

class TFakeHost : public IIdleHost {
public:
  std::function<void(bool&)> handler;
  void SetIdleHandler(std::function<void(bool&)> h) override { handler = std::move(h); }
  bool HasIdleHandler() const override { return static_cast<bool>(handler); }
  void RunMessageLoop() override {}
  void Idle() {
    bool done = false;
    // Calling a copy keeps the running closure alive: the engine may swap its load handler in or
    // out during the call, and reassigning handler itself would destroy the closure that is
    // executing.
    auto h = handler;  // the handler may replace itself
    h(done);
  }
};

class FrameLoop : public ::testing::Test {
protected:
  void SetUp() override {
    auto clock = std::make_unique<TFakeClock>();
    // Non-owning: the engine owns the clock, so clock_ is valid only while engine_ lives.
    clock_ = clock.get();
    engine_ = std::make_unique<TEngine>(std::make_unique<TIniFile>(""), &host_, std::move(clock));
    // Each logic step appends its dt, so tests can compare both the number of steps and their
    // sizes.
    engine_->OnLogicStep = [this](TEngine&, double dt) { logic.push_back(dt); };
  }
  void TearDown() override { engine_.reset(); }

  TFakeHost host_;
  TFakeClock* clock_ = nullptr;
  std::unique_ptr<TEngine> engine_;
  std::vector<double> logic;
};

TEST_F(FrameLoop, LogicAccumulatorCases) {
  struct Case {
    double accumulated;
    std::vector<double> steps;
    double left;
  };
  // Logic steps are 25 ms: 0.06 s runs two full steps and then the 0.01 s rest as a short step,
  // leaving nothing; 2 microseconds is too little to step and stays in the accumulator.
  const Case cases[] = {
      {0.025, {0.025}, 0.0},
      {0.05, {0.025, 0.025}, 0.0},
      {0.000002, {}, 0.000002},
      {0.0, {}, 0.0},
      {0.06, {0.025, 0.025, 0.01}, 0.0},
  };
  for (const Case& c : cases) {
    // ResetStats clears whatever the previous case left, so each case starts from exactly the time
    // it adds.
    engine_->ResetStats();
    logic.clear();
    engine_->AddTime(c.accumulated);
    engine_->LogicSteps();
    ASSERT_EQ(logic.size(), c.steps.size()) << c.accumulated;
    for (size_t i = 0; i < logic.size(); ++i) EXPECT_NEAR(logic[i], c.steps[i], 1e-12) << c.accumulated;
    EXPECT_NEAR(engine_->LogicAccumulator(), c.left, 1e-12) << c.accumulated;
  }
}

TEST_F(FrameLoop, PhysicsAccumulatorCases) {
  struct Recorder : IAnimable {
    std::vector<float> steps;
    TAnimableReserved* reserved = nullptr;
    void Animate(int, float dt) override { steps.push_back(dt); }
    TAnimableReserved* GetAnimReserved() override { return reserved; }
    void SetAnimReserved(TAnimableReserved* r) override { reserved = r; }
  } rec;
  // List 2 is the one that receives physics steps, as the render-order test also shows.
  engine_->TimeManager()->RegisterAnim(&rec, 2);
  struct Case {
    double accumulated;
    float scale;
    std::vector<float> steps;
  };
  // Physics steps are 12.5 ms: 0.02 s runs 12.5 ms and then the 7.5 ms rest. A time scale of 2
  // doubles the dt handed to Animate (25 and 15 ms) but not the number of steps, and the
  // accumulator ends at zero in every case.
  const Case cases[] = {
      {0.0125, 1.0f, {0.0125f}},
      {0.02, 1.0f, {0.0125f, 0.0075f}},
      {0.02, 2.0f, {0.025f, 0.015f}},
      {0.0, 1.0f, {}},
  };
  for (const Case& c : cases) {
    engine_->ResetStats();
    rec.steps.clear();
    engine_->timeScale = c.scale;
    engine_->AddTime(c.accumulated);
    engine_->PhysicsSteps();
    ASSERT_EQ(rec.steps.size(), c.steps.size()) << c.accumulated;
    for (size_t i = 0; i < rec.steps.size(); ++i) EXPECT_NEAR(rec.steps[i], c.steps[i], 1e-6f);
    EXPECT_EQ(engine_->PhysicsAccumulator(), 0.0);
  }
  // rec is a local, so it must leave the time manager before the test returns.
  engine_->TimeManager()->UnregisterAnim(&rec);
}

TEST_F(FrameLoop, FirstFrameAfterResetSimulatesNothingAndRateWindowCloses) {
  engine_->ResetStats();
  // The first frame after ResetStats only takes the clock reading: done is set false so the host
  // keeps calling, the frame time is 0 and no logic step runs.
  clock_->now = 5000000;  // 5 s
  bool done = true;
  engine_->IdleHandler(done);
  EXPECT_FALSE(done);
  EXPECT_EQ(engine_->FrameTime(), 0.0);
  EXPECT_TRUE(logic.empty());
  EXPECT_EQ(engine_->AverageFrameRate(), 0.0);  // the first window closes on this frame
  // 40 frames of 25 ms make the next window: the average is then about 40 frames per second.
  for (int i = 0; i < 41; ++i) {
    // 41 frames of 25 ms; the momentary rate then matches 1 / 0.025 = 40, while the average comes
    // from a whole window and is only about 40.
    clock_->Advance(0.025);
    engine_->IdleHandler(done);
  }
  EXPECT_NEAR(engine_->FrameTime(), 0.025, 1e-9);
  EXPECT_NEAR(engine_->AverageFrameRate(), 40.0, 1.5);
  EXPECT_NEAR(engine_->MomentaryFrameRate(), 40.0, 1e-6);
}

TEST_F(FrameLoop, DeferredLoadRunsOnceAndToleratesRequestsDuringIt) {
  int loads = 0;
  // With the engine's own handler on the host, StartLoading defers the load instead of running it
  // at once.
  host_.SetIdleHandler([this](bool& d) { engine_->IdleHandler(d); });
  engine_->StartLoading([&] {
    ++loads;
    engine_->StartLoading([&] { loads += 100; });  // ignored: a load is pending
  });
  engine_->StartLoading([&] { loads += 10; });  // ignored too
  EXPECT_TRUE(engine_->LoadPending());
  EXPECT_EQ(loads, 0);
  clock_->Advance(0.1);
  logic.clear();
  host_.Idle();  // the frame in which the request came still runs normally, with the NaN step
  ASSERT_EQ(logic.size(), 1u);
  // This frame's logic step is handed NaN, not the 0.1 s that passed, so logic callbacks must cope
  // with a NaN dt.
  EXPECT_TRUE(std::isnan(logic[0]));
  EXPECT_EQ(loads, 0);
  host_.Idle();  // the load handler
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(engine_->LoadPending());
  // The load resets the timing, so the frame after it again simulates nothing.
  EXPECT_EQ(engine_->FrameTime(), 0.0);
  logic.clear();
  host_.Idle();  // back to normal frames; first one after the reset simulates nothing
  EXPECT_TRUE(logic.empty());
}

TEST_F(FrameLoop, LoadWithoutRunningLoopRunsAtOnceAndInstallsIdleHandler) {
  int loads = 0;
  // No idle handler is installed yet, so the load runs inside StartLoading and the engine then
  // installs its handler on the host.
  engine_->StartLoading([&] { ++loads; });
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(host_.HasIdleHandler());
}

TEST_F(FrameLoop, LoadThatThrowsLeavesTheLoopRunning) {
  host_.SetIdleHandler([this](bool& d) { engine_->IdleHandler(d); });
  engine_->StartLoading([] { throw EEngineError("TTest.Load: broken"); });
  // The first idle call runs the pending frame; the second runs the load, whose exception escapes
  // through Idle.
  host_.Idle();
  EXPECT_THROW(host_.Idle(), EEngineError);
  EXPECT_FALSE(engine_->LoadPending());
  ASSERT_TRUE(host_.HasIdleHandler());
  int loads = 0;
  engine_->StartLoading([&] { ++loads; });  // a new request is accepted
  // As before: one frame, then the load.
  host_.Idle();
  host_.Idle();
  EXPECT_EQ(loads, 1);
}

TEST_F(FrameLoop, RenderPhaseOrder) {
  std::vector<std::string> trace;
  struct Recorder : IAnimable {
    std::vector<std::string>* trace;
    std::string name;
    TAnimableReserved* reserved = nullptr;
    void Animate(int, float) override { trace->push_back(name); }
    TAnimableReserved* GetAnimReserved() override { return reserved; }
    void SetAnimReserved(TAnimableReserved* r) override { reserved = r; }
  };
  Recorder frame, logicList, physics;
  frame.trace = logicList.trace = physics.trace = &trace;
  frame.name = "frame-list";
  logicList.name = "logic-list";
  physics.name = "physics-list";
  engine_->TimeManager()->RegisterAnim(&frame, 0);
  engine_->TimeManager()->RegisterAnim(&logicList, 1);
  engine_->TimeManager()->RegisterAnim(&physics, 2);
  // Every hook and list appends its name, so the trace records the order of the phases within one
  // frame.
  engine_->OnLogicStep = [&](TEngine&, double) { trace.push_back("logic"); };
  engine_->OnRender = [&](TEngine&, double) { trace.push_back("render-hook"); };
  engine_->OnBeforeFrame = [&](TEngine&, double) { trace.push_back("before"); };
  engine_->OnAfterFrame = [&](TEngine&, double) { trace.push_back("after"); };
  struct Overlay : IEngineOverlay {
    std::vector<std::string>* trace;
    void Render() override { trace->push_back("gui"); }
  } overlay;
  overlay.trace = &trace;
  engine_->SetOverlay(&overlay);
  engine_->SceneDraw.ApplyLight = [&] { trace.push_back("scene"); };
  engine_->SetScene(std::make_unique<TScene>());
  clock_->now = 1000000;
  bool done = false;
  engine_->IdleHandler(done);  // first frame: no time, no steps
  trace.clear();
  // 12.5 ms is half a logic step, which runs as one short step, and exactly one physics step, so
  // each phase appears once.
  clock_->Advance(0.0125);
  engine_->IdleHandler(done);
  // Without a camera the scene passes are skipped; the GUI is still drawn.
  const std::vector<std::string> expected = {"before",     "logic",       "logic-list", "physics-list",
                                             "frame-list", "render-hook", "gui",        "after"};
  EXPECT_EQ(trace, expected);
  TCamera camera("Camera");
  engine_->SetCamera(&camera);
  trace.clear();
  clock_->Advance(0.0125);
  engine_->IdleHandler(done);
  const std::vector<std::string> withCamera = {"before",     "logic",       "logic-list", "physics-list",
                                               "frame-list", "render-hook", "scene",      "gui",
                                               "after"};
  EXPECT_EQ(trace, withCamera);
  // GUI-only mode draws the GUI alone: no physics, no frame list, no render hook.
  engine_->guiOnly = true;
  trace.clear();
  clock_->Advance(0.0125);
  engine_->IdleHandler(done);
  const std::vector<std::string> guiOnly = {"before", "logic", "logic-list", "gui", "after"};
  EXPECT_EQ(trace, guiOnly);
  // Detach the stack-owned camera and overlay and empty the time manager before the recorders go
  // out of scope.
  engine_->SetCamera(nullptr);
  engine_->SetOverlay(nullptr);
  engine_->TimeManager()->Clear();
}

TEST_F(FrameLoop, NoSceneMeansNoRenderPhase) {
  int renders = 0;
  engine_->OnRender = [&](TEngine&, double) { ++renders; };
  bool done = false;
  clock_->now = 1;
  engine_->IdleHandler(done);
  clock_->Advance(0.05);
  // 0.05 s gives two 25 ms logic steps, yet OnRender is never called while there is no scene.
  engine_->IdleHandler(done);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(logic.size(), 2u);
}

TEST(EngineCreation, SecondEngineAndMissingCounterAreRefused) {
  struct NoCounter : IFrameClock {
    int64_t Counter() override { return 0; }
    // A frequency of 0 is how a clock reports that it has no counter, and the engine refuses to be
    // built on it.
    int64_t Frequency() override { return 0; }
  };
  TFakeHost host;
  try {
    TEngine e(std::make_unique<TIniFile>(""), &host, std::make_unique<NoCounter>());
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "high-resolution performance counters not supported by hardware");
    EXPECT_NE(InitializationErrorText(e).find("ExceptionClass: \"EEngineError\""), std::string::npos);
    // The player reads what is wrong; the class is the log's.
    EXPECT_EQ(InitializationErrorBoxText(e),
              "Initialization error occurred!\n\nhigh-resolution performance counters not supported by hardware"
              "\n\nApplication will be terminated.");
  }
  // Only one engine may exist at a time: Engine() points at the live one, and a second
  // construction throws without replacing it.
  TEngine first(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01));
  EXPECT_EQ(Engine(), &first);
  EXPECT_THROW(TEngine(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01)), EEngineError);
  EXPECT_EQ(Engine(), &first);
}

}  // namespace

namespace {

TEST_F(FrameLoop, WaitModeRunsLogicThroughTheCallbackAndAsksToWait) {
  // In wait mode the handler sets done to true so the host waits for messages, while logic still
  // runs through OnLogicStep: 0.06 s gives 25, 25 and 10 ms, leaving an empty accumulator.
  engine_->waitForMessages = true;
  clock_->now = 1000000;
  bool done = false;
  engine_->IdleHandler(done);
  EXPECT_TRUE(done);
  logic.clear();
  clock_->Advance(0.06);
  engine_->IdleHandler(done);
  ASSERT_EQ(logic.size(), 3u);
  EXPECT_NEAR(logic[2], 0.01, 1e-9);
  EXPECT_EQ(engine_->LogicAccumulator(), 0.0);
  EXPECT_TRUE(done);
}

}  // namespace

#include "engine/MainForm.h"
#include "engine/scene/Camera.h"

namespace {

TEST_F(FrameLoop, ViewportSetsTheCameraAspectAndHeightZeroIsSurvived) {
  TCamera camera("Camera");
  engine_->SetViewport(0, 0, 640, 480);
  engine_->SetCamera(&camera);
  // Setting a camera applies the current viewport's aspect, 640 / 480.
  EXPECT_FLOAT_EQ(camera.GetAspect(), 640.0f / 480.0f);
  // A new viewport refreshes the aspect of the camera already set.
  // Height 0 hands the camera aspect 0, which it refuses: the projection stays finite.
  engine_->SetViewport(0, 0, 300, 0);
  EXPECT_TRUE(std::isfinite(camera.GetAspect()));
  EXPECT_GT(camera.GetAspect(), 0.0f);
  engine_->SetViewport(0, 0, 100, 50);
  // 100 by 50 gives an aspect of 2.
  EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
  engine_->SetCamera(nullptr);
  EXPECT_EQ(engine_->Camera(), nullptr);
  // Without a render control there is nothing to size the viewport from.
  engine_->UpdateViewport();
  EXPECT_EQ(engine_->ViewportWidth(), 100);
}

TEST_F(FrameLoop, StartLoadingWithoutAnEventIsAProgrammingError) {
  try {
    // A null load event raises EAssertionFailed and leaves no load pending.
    engine_->StartLoading(nullptr);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("TEngine.StartLoading: OnLoadEvent must be assigned."), std::string::npos);
  }
  EXPECT_FALSE(engine_->LoadPending());
  // A pending load wins over anything asked afterwards, even a request without an event.
  host_.SetIdleHandler([this](bool& d) { engine_->IdleHandler(d); });
  engine_->StartLoading([] {});
  EXPECT_NO_THROW(engine_->StartLoading(nullptr));
}

TEST_F(FrameLoop, StopFreesTheSceneAndResetsTheTiming) {
  engine_->SetScene(std::make_unique<TScene>());
  clock_->now = 1000000;
  bool done = false;
  engine_->IdleHandler(done);
  clock_->Advance(0.3);
  engine_->IdleHandler(done);
  EXPECT_GT(engine_->FrameTime(), 0.0);
  // Stop frees the scene and zeroes the frame time, both accumulators and the momentary rate.
  engine_->Stop();
  EXPECT_EQ(engine_->Scene(), nullptr);
  EXPECT_EQ(engine_->FrameTime(), 0.0);
  EXPECT_EQ(engine_->LogicAccumulator(), 0.0);
  EXPECT_EQ(engine_->PhysicsAccumulator(), 0.0);
  EXPECT_EQ(engine_->MomentaryFrameRate(), 0.0);
}

// The camera normally lives in the scene: when that scene goes, a resize, a frame or the
// solver's sleep test must not reach it (AddressSanitizer reports the freed camera otherwise).
TEST_F(FrameLoop, CameraInsideAFreedSceneIsDropped) {
  struct Case {
    const char* label;
    std::function<void(TEngine&)> freeScene;
  };
  const Case cases[] = {
      {"stop", [](TEngine& e) { e.Stop(); }},
      {"scene replaced", [](TEngine& e) { e.SetScene(std::make_unique<TScene>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto scene = std::make_unique<TScene>();
    TSceneNode* rig = scene->CreateChild<TSceneNode>("Rig");
    // The camera sits two levels down in the scene, so freeing the scene frees it too.
    TCamera* camera = rig->CreateChild<TCamera>("Camera");
    engine_->SetScene(std::move(scene));
    engine_->SetCamera(camera);
    // Setting the camera also gives it to the physics solver as its camera source, so both
    // pointers have to be cleared when the scene goes.
    ASSERT_EQ(engine_->Solver()->CameraSource(), camera);
    c.freeScene(*engine_);
    EXPECT_EQ(engine_->Camera(), nullptr);
    EXPECT_EQ(engine_->Solver()->CameraSource(), nullptr);
    engine_->SetViewport(0, 0, 200, 100);
    engine_->Render(false);
  }
  // A camera the scene does not hold stays.
  TCamera outside("Outside");
  engine_->SetScene(std::make_unique<TScene>());
  engine_->SetCamera(&outside);
  // Stop clears the camera only when the freed scene held it.
  engine_->Stop();
  EXPECT_EQ(engine_->Camera(), &outside);
  engine_->SetCamera(nullptr);
}

TEST(WindowSettings, ReadTable) {
  struct Case {
    const char* ini;
    int x, y, width, height;
    const char* title;
    bool hideCursor, fullscreen;
  };
  // Keys missing from the file keep 640 by 480 at 0, 0 and the title passed to Read; HideCursor
  // and Fullscreen read 1 as true.
  const Case cases[] = {
      {"", 0, 0, 640, 480, "Default", false, false},
      {"[WindowSettings]\nPositionX=10\nPositionY=0\n", 10, 0, 640, 480, "Default", false, false},
      {"[WindowSettings]\nWidth=800\nHeight=600\nTitle=Race\nHideCursor=1\nFullscreen=1\n", 0, 0, 800, 600, "Race",
       true, true},
      // A window needs a size: nonsense falls back to the default instead of failing later.
      {"[WindowSettings]\nWidth=0\nHeight=-5\n", 0, 0, 640, 480, "Default", false, false},
  };
  const std::string path = std::string(TEST_BINARY_DIR) + "/window-settings-test.ini";
  for (const Case& c : cases) {
    {
      // Each case rewrites the file from scratch, and binary mode keeps the newlines exactly as
      // written.
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(c.ini, f);
      std::fclose(f);
    }
    TIniFile ini(path);
    TWindowSettings s = TWindowSettings::Read(ini, "Default");
    EXPECT_EQ(s.positionX, c.x) << c.ini;
    EXPECT_EQ(s.positionY, c.y) << c.ini;
    EXPECT_EQ(s.width, c.width) << c.ini;
    EXPECT_EQ(s.height, c.height) << c.ini;
    EXPECT_EQ(s.title, c.title) << c.ini;
    EXPECT_EQ(s.hideCursor, c.hideCursor) << c.ini;
    EXPECT_EQ(s.fullscreen, c.fullscreen) << c.ini;
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

TEST(WindowSettings, PositionOutsideEveryDisplayIsCentred) {
  const int C = -1;  // stands for "centred"
  // Rects are x, y, width, height: the second display spans x 1920 to 3200 and y 0 to 1024.
  const std::vector<TScreenRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    int px, py;
    std::vector<TScreenRect> displays;
    int x, y;
  };
  // The window is 640 by 480, and a position is kept when the window overlaps some display: at
  // 3190, 1000 it still covers the second display's last 10 columns and 24 rows, while 3300 lies
  // right of both. 0, 0 counts as nothing saved and is centred even though it lies on a display;
  // with no displays known, the saved position stands.
  const Case cases[] = {
      {100, 50, two, 100, 50},
      {2500, 900, two, 2500, 900},            // on the second display
      {100000, 100000, two, C, C},            // a display that is gone
      {3300, 10, two, C, C},                  // right of both
      {0, 100000, two, C, C},                 // centred x, y far below
      {3190, 1000, two, 3190, 1000},          // partly on the second display
      {0, 0, two, C, C},                      // nothing saved
      {100000, 100000, {}, 100000, 100000},   // no displays known: keep what was saved
  };
  for (const Case& c : cases) {
    TWindowSettings s;
    s.positionX = c.px;
    s.positionY = c.py;
    s.width = 640;
    s.height = 480;
    int x = 0, y = 0;
    // C is passed as the value to write for a centred axis, so the results can be compared with
    // it.
    ChooseWindowPosition(s, c.displays, C, x, y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

}  // namespace

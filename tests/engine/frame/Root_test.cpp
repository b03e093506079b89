// The root in the test process: its message hook, its callbacks, a start-up that fails half
// way, and a whole start-up and frame loop on a real window (skipped without a GL display).
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/RunManager.h"
#include "engine/input/InputManager.h"
#include "engine/scene/Scene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define IGNORE_DRIVER_LEAKS() __lsan::ScopedDisabler driverLeaks
#else
#define IGNORE_DRIVER_LEAKS() (void)0
#endif

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class RootTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("engine-root-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    WriteText(folder_ / "FS.ini", "[Path]\ndata\n");
    WriteText(folder_ / "user" / "System.ini", "[WindowSettings]\nWidth=160\nHeight=120\n");
    WriteText(folder_ / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=0\n"
              "[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\nSegmentsWidth=8\n");
    options_.basePath = folder_.string() + "/";
  }
  void TearDown() override {
    root_.reset();
    DestroyApplication();
    unsetenv("ENGINE_FIXED_DT");
    fs::remove_all(folder_);
  }

  // InitEngine on a real window; false (and the test is skipped) when there is no GL display.
  bool StartEngine() {
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
      return true;
    } catch (const EEngineError& e) {
      error_ = e.what();
      return false;
    }
  }

  fs::path folder_;
  TRootOptions options_;
  std::unique_ptr<TRoot> root_;
  std::string error_;
};

class TRecordingRunManager : public IRunManager {
public:
  int loads = 0, updates = 0, renders = 0, nanSteps = 0;
  int loadsSeenAfterFirstRequest = -1;
  int terminateAfter = 8;
  void Initialize() override {
    Engine()->SetScene(std::make_unique<TScene>());
    Root()->StartLoading();
    loadsSeenAfterFirstRequest = loads;
  }
  void Update(double dt) override {
    if (std::isnan(dt)) {
      ++nanSteps;
      return;
    }
    ++updates;
    if (updates == 3) Root()->StartLoading();  // deferred: the frame loop runs
    if (updates == terminateAfter) Root()->Terminate();
  }
  void UpdateInterface(double) override { ++renders; }
  void Load() override { ++loads; }
};

TEST_F(RootTest, HookLeavesEveryMessageToNormalDispatch) {
  Application().Initialize();
  root_ = std::make_unique<TRoot>(options_);
  EXPECT_EQ(Root(), root_.get());
  int dispatched = 0;
  int id = Application().AddEventHandler([&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) ++dispatched;
  });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Application().ProcessMessages();
  EXPECT_EQ(dispatched, 1);
  EXPECT_TRUE(root_->InputManager().IsKeyDown('A'));
  bool handled = true;
  root_->AppMessage(e, handled);
  EXPECT_FALSE(handled);
  Application().RemoveEventHandler(id);
}

TEST_F(RootTest, CallbacksDoNothingWithoutARunManagerAndForwardWithOne) {
  root_ = std::make_unique<TRoot>(options_);
  EXPECT_EQ(root_->SettingsIni().ReadInteger("WindowSettings", "Width", 0), 160);
  struct NullHost : IIdleHost {
    void SetIdleHandler(std::function<void(bool&)>) override {}
    bool HasIdleHandler() const override { return false; }
    void RunMessageLoop() override {}
  } host;
  TEngine engine(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01));
  root_->DoLogicStep(engine, 0.025);
  root_->DoRender(engine, 0.025);
  TRecordingRunManager manager;
  root_->SetRunManager(&manager);
  root_->DoLogicStep(engine, 0.025);
  root_->DoLogicStep(engine, 0.01);
  root_->DoRender(engine, 0.02);
  EXPECT_EQ(manager.updates, 2);
  EXPECT_EQ(manager.renders, 1);
}

TEST_F(RootTest, SecondRootIsRefusedAndAFailedStartLeavesNoRoot) {
  root_ = std::make_unique<TRoot>(options_);
  EXPECT_THROW(TRoot second(options_), EAssertionFailed);
  EXPECT_EQ(Root(), root_.get());
  root_.reset();
  EXPECT_EQ(Root(), nullptr);

  fs::remove(folder_ / "user" / "System.ini");
  try {
    TRoot broken(options_);
    FAIL();
  } catch (const EAssertionFailed&) {
    FAIL() << "a root was left behind";
  } catch (const Exception& e) {
    // The whole path looked in, so the player can find the folder.
    EXPECT_EQ(std::string(e.what()), "File not found: " + options_.basePath + "user/System.ini");
  }
  EXPECT_EQ(Root(), nullptr);
  WriteText(folder_ / "user" / "System.ini", "");
  root_ = std::make_unique<TRoot>(options_);
  EXPECT_EQ(Root(), root_.get());
}

TEST_F(RootTest, StartUpLoadsAtOnceThenTheLoopRunsFramesAndDeferredLoads) {
  setenv("ENGINE_FIXED_DT", "0.01", 1);
  root_ = std::make_unique<TRoot>(options_);
  TRecordingRunManager manager;
  root_->SetRunManager(&manager);
  if (!StartEngine()) GTEST_SKIP() << "no GL display: " << error_;
  // The first load ran inside Initialize, before the loop, and left the frame loop armed.
  EXPECT_EQ(manager.loadsSeenAfterFirstRequest, 1);
  EXPECT_TRUE(Application().HasIdleHandler());
  ASSERT_TRUE(static_cast<bool>(Engine()->OnLogicStep));
  EXPECT_EQ(Engine()->ViewportWidth(), 160);
  EXPECT_EQ(Engine()->ViewportHeight(), 120);
  // Message boxes (crash boxes, the loop's error box) are owned by the form's window.
  EXPECT_EQ(Application().MainWindow(), root_->MainForm()->Window());
  EXPECT_EQ(MessageBoxOwner(), root_->MainForm()->Window());
  // The window's surface has the depth and stencil buffers the renderer relies on.
  GLint depthBits = 0, stencilBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  EXPECT_GE(depthBits, 24);
  EXPECT_GE(stencilBits, 8);
  root_->Run();
  EXPECT_EQ(manager.loads, 2);
  EXPECT_EQ(manager.updates, manager.terminateAfter);
  EXPECT_GT(manager.renders, 0);
  EXPECT_EQ(manager.nanSteps, 0);  // the request came inside a logic step: no frame ran while it was pending
}

TEST_F(RootTest, MultisampleSurfaceAndResizeKeepTheWindowInStep) {
  WriteText(folder_ / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=0\nAntiAliasing=2\n"
              "[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\nSegmentsWidth=8\n");
  root_ = std::make_unique<TRoot>(options_);
  {
    // The software rasteriser keeps memory of every multisample context it made, freed or not;
    // the start-up without multisampling is checked for leaks by the other tests.
    IGNORE_DRIVER_LEAKS();
    if (!StartEngine()) GTEST_SKIP() << "no GL display: " << error_;
  }
  if (Engine()->Multisampling()) {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_GE(samples, 2);
  }
  // The window made anew for the surface is shown like the first one.
  SDL_Window* window = root_->MainForm()->Window();
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_EQ(MessageBoxOwner(), window);
  // A resize reaches the viewport through the form.
  SDL_SetWindowSize(window, 200, 100);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.data1 = 200;
  e.window.data2 = 100;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Application().ProcessMessages();
  EXPECT_EQ(Engine()->ViewportWidth(), root_->MainForm()->ClientWidth());
  EXPECT_EQ(Engine()->ViewportHeight(), root_->MainForm()->ClientHeight());
}

TEST_F(RootTest, AWindowSavedOffEveryDisplayOpensCentred) {
  WriteText(folder_ / "user" / "System.ini", "[WindowSettings]\nWidth=160\nHeight=120\nPositionX=100000\nPositionY=100000\n");
  root_ = std::make_unique<TRoot>(options_);
  if (!StartEngine()) GTEST_SKIP() << "no GL display: " << error_;
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  int x = 0, y = 0;
  SDL_GetWindowPosition(root_->MainForm()->Window(), &x, &y);
  EXPECT_EQ(x, display.x + (display.w - 160) / 2);
  EXPECT_EQ(y, display.y + (display.h - 120) / 2);
}

TEST_F(RootTest, WithoutARunManagerTheLoopRunsWithoutIdleHandler) {
  root_ = std::make_unique<TRoot>(options_);
  if (!StartEngine()) GTEST_SKIP() << "no GL display: " << error_;
  root_->Terminate();
  root_->Run();  // returns at once: the application was told to end
  EXPECT_FALSE(Application().HasIdleHandler());
  Engine()->OnLogicStep(*Engine(), 0.025);
  Engine()->OnRender(*Engine(), 0.025);
  // The form's window goes with the root; no box may be owned by it afterwards.
  root_.reset();
  EXPECT_EQ(MessageBoxOwner(), nullptr);
}

}  // namespace

// A tool's start-up on a real window: the root with the devel options, the devel manager and a
// session, the render window. The viewer flag is the only difference between the two tools.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/DevelSession.h"
#include "devel/RenderWin.h"
#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SoundManager.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/devel/DevelTestSupport.h"

using namespace devel_test;

namespace {

class DevelRoot : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    WriteText(folder_.Path() / "FS.ini", "[Path]\ndata\n");
    WriteText(folder_.Path() / "Development.ini", "[Editor]\n");
    WriteText(folder_.Path() / "user" / "System.ini", "[WindowSettings]\nWidth=200\nHeight=100\n");
    WriteText(folder_.Path() / "user" / "Engine.ini",
              "[ObjectRenderer]\nWaitVerticalBlank=0\n"
              "[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\nSegmentsWidth=8\n"
              "[Debug]\nShowSceneNodes=1\nPhysics_ShowCollisions=1\n");
  }
  void TearDown() override {
    manager_.reset();
    root_.reset();
    DestroyApplication();
  }

  TTempFolder folder_{"root"};
  std::unique_ptr<TRoot> root_;
  std::unique_ptr<TDevelManager> manager_;
};

TEST_P(DevelRoot, StartsWithTheSessionLoadedAndTheDebugSwitchesOn) {
  IGNORE_DRIVER_LEAKS();
  const bool viewer = GetParam();
  TRootOptions options = DevelRootOptions(viewer, "Build test");
  EXPECT_TRUE(options.devel);
  EXPECT_EQ(options.viewer, viewer);
  options.basePath = folder_.Path().string() + "/";
  root_ = std::make_unique<TRoot>(options);
  manager_ = std::make_unique<TDevelManager>();
  manager_->SetSession(std::make_unique<TFreeFlySession>());
  TDevelSession* session = manager_->Session();
  root_->SetRunManager(manager_.get());
  try {
    root_->InitEngine(std::make_unique<TRenderWin>());
  } catch (const EEngineError& e) {
    GTEST_SKIP() << "no GL display: " << e.what();
  }
  TEngine* engine = Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->Devel().enabled);
  EXPECT_EQ(engine->Devel().viewer, viewer);
  EXPECT_TRUE(engine->Devel().showSceneNodes);
  EXPECT_TRUE(engine->Solver()->ShowCollisions);
  EXPECT_FALSE(engine->Solver()->ShowAnchors);
  // The first load ran the session's load and activation.
  EXPECT_EQ(engine->Scene(), session->Scene());
  EXPECT_EQ(engine->Camera(), session->Camera());

  // Frames of the session's scene with the debug view on.
  bool done = false;
  for (int i = 0; i < 3; ++i) engine->IdleHandler(done);

  // Only the viewer's pause reaches the sound.
  engine->SetPaused(true);
  EXPECT_EQ(engine->SoundManager()->Paused, viewer);
  engine->SetPaused(false);

  root_->MainForm()->Timer();
  const std::string caption = root_->MainForm()->Caption();
  ASSERT_FALSE(caption.empty());
  EXPECT_EQ(caption.find_first_not_of("0123456789"), std::string::npos) << caption;
}

INSTANTIATE_TEST_SUITE_P(Tools, DevelRoot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Viewer" : "Editor"; });

}  // namespace

// The engine draws the water it holds: step 2 of the scene draw fills the water's textures,
// step 7 draws the surface. The same frame with [Water] UseSimpleWater on and off.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/render/RenderCamera.h"
#include "engine/water/Water.h"
#include "platform/IniFile.h"
#include "tests/engine/waterrender/WaterGL_support.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/WaterAssets.h"

namespace {

// Always reports counter 0 at a frequency of 1000000, so every rendered frame sees the same time
// and the snapshots repeat.
class TStillClock : public IFrameClock {
public:
  int64_t Counter() override { return 0; }
  int64_t Frequency() override { return 1000000; }
};

// Keeps no idle handler and runs no loop: frames come only from the test's own Render calls.
class TNoHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

class EngineWaterTest : public WaterGLTest {
protected:
  // The engine makes its own managers.
  void StartEngine(const std::string& iniText) {
    meshes_.reset();
    textures_.reset();
    ini_ = std::make_unique<TTestEngineIni>(iniText);
    // The engine reads this case's ini, keeps a pointer to the fixture's host and takes ownership
    // of the clock.
    engine_ = std::make_unique<TEngine>(ini_->Open(), &host_, std::make_unique<TStillClock>());
    engine_->Initialize(nullptr);
  }
  void TearDown() override {
    engine_.reset();
    WaterGLTest::TearDown();
  }
  TNoHost host_;
  std::unique_ptr<TEngine> engine_;
};

TEST_F(EngineWaterTest, SceneDrawRendersTheChosenWater) {
  struct TCase {
    const char* ini;
    bool simple;
    const char* snapshot;
  } cases[] = {{"[Water]\nUseSimpleWater=0\n", false, "waterrender_engine_projgrid"},
               {"[Water]\nUseSimpleWater=1\n", true, "waterrender_engine_simple"}};
  // Each case starts a fresh engine, so CreateWater reads only that case's UseSimpleWater.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ini);
    StartEngine(c.ini);
    // The casts below check that the class CreateWater made matches the case's simple flag before
    // setting it up.
    std::unique_ptr<TWaterBase> water = CreateWater(&engine_->EngineIni(), true, true);
    if (auto* grid = dynamic_cast<TProjGridWater*>(water.get())) {
      EXPECT_FALSE(c.simple);
      grid->Setup(WavesFile(), kTestPoints, kBeachMeshFile, kTestFrames, kTestGridSize, 1.0f, 0.0f);
    } else {
      auto* simple = dynamic_cast<TSimpleWater*>(water.get());
      ASSERT_NE(simple, nullptr);
      EXPECT_TRUE(c.simple);
      simple->Setup(WavesFile(), kTestGridSize, kTestFrames, kTestPoints, 10.0f, 0.02f, 0.1f, 1.0f, 0.0f);
    }
    // Taken before the move, since the engine then owns the water and CurrentWater must return
    // this same object.
    TWaterBase* held = water.get();
    engine_->SetWater(std::move(water));
    EXPECT_EQ(CurrentWater(), held);
    PlaceCamera({0, -150, 8}, 8.0f);
    engine_->SetCamera(&camera_);
    ClearToSky();
    glEnable(GL_DEPTH_TEST);
    engine_->Render(true);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
    shot.WritePng(c.snapshot);
    EXPECT_GT(shot.Coverage(IsSea), 0.3);
    // A pixel 10 rows from the bottom edge, centred, lies in the near water below the horizon.
    EXPECT_TRUE(IsSea(shot.At(window_.Width() / 2, 10)));
    // The camera belongs to the fixture, so it is detached before the engine is destroyed.
    engine_->SetCamera(nullptr);
    engine_.reset();
    EXPECT_EQ(CurrentWater(), nullptr);  // freed with the engine
  }
}

}  // namespace

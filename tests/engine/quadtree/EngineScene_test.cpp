// The engine's side of the quadtree: created from "Engine.ini" at start-up, cleared by Stop,
// and the scene draw's fixed order around the two selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "QuadtreeTestSupport.h"
#include "engine/Engine.h"
#include "engine/physics/CollisionCluster.h"
#include "engine/scene/Camera.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// An idle host that keeps no handler and runs no loop, so a headless engine can be built and
// rendered straight from the test.
class TNoHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

// Each test writes its own "Engine.ini" into a temporary folder named by the process id and starts
// the engine on it.
class EngineSceneTest : public testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("engine-quadtree-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The engine owns the TIniFile opened on a path inside the folder, so it is destroyed before
    // the folder is removed.
    engine_.reset();
    fs::remove_all(folder_);
  }

  // A headless engine, initialized on an "Engine.ini" of that text.
  void StartEngine(const std::string& ini) {
    const fs::path path = folder_ / "Engine.ini";
    // The temporary stream closes at the end of this statement, so the text is flushed to disk
    // before the engine reads the file.
    std::ofstream(path) << ini;
    engine_ = std::make_unique<TEngine>(std::make_unique<TIniFile>(path.string()), &host_,
                                        std::make_unique<TFixedStepClock>(0.01));
    engine_->Initialize(nullptr);
  }

  // A 1024-wide square cut into 8 cells per side gives four levels with 128-wide finest cells, and
  // the grid starts at the origin.
  static constexpr const char* kIni =
      "[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\nSceneOrigX=0\nSceneOrigY=0\nSegmentsWidth=8\n";

  fs::path folder_;
  TNoHost host_;
  std::unique_ptr<TEngine> engine_;
};

TEST_F(EngineSceneTest, QuadtreeComesFromEngineIni) {
  StartEngine("[QuadtreeScene]\nSceneWidth=2048\nSceneHeight=300\nSceneOrigX=-1024\nSceneOrigY=-512\n"
              "SegmentsWidth=16\n");
  TQuadtreeScene* q = engine_->Quadtree();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(EngineQuadtree(), q);
  // Sixteen cells per side gives levels of 1, 2, 4, 8 and 16 cells, so five in all; each finest
  // cell is 2048 / 16 = 128 wide.
  EXPECT_EQ(q->GetLevelCount(), 5);
  EXPECT_EQ(q->Settings().SceneHeight, 300.0f);
  EXPECT_EQ(q->GetSegment(4, 0, 0)->MinX, -1024.0f);
  EXPECT_EQ(q->GetSegment(4, 0, 0)->MinY, -512.0f);
  // The first finest cell starts at the origin -1024 and ends 128 further on, at -896.
  EXPECT_EQ(q->GetSegment(4, 0, 0)->MaxX, -896.0f);
  engine_.reset();
  // Destroying the engine also clears the global quadtree pointer.
  EXPECT_EQ(EngineQuadtree(), nullptr);
}

// The collision layers' emptied clusters take their random centres in the extent the engine's
// quadtree covers, and at the origin again once the engine is gone.
TEST_F(EngineSceneTest, EmptiedCollisionClustersWaitInTheQuadtreesExtent) {
  StartEngine("[QuadtreeScene]\nSceneWidth=2048.7\nSceneHeight=300\nSceneOrigX=-1024\nSegmentsWidth=16\n");
  TCollisionCluster cluster;
  float maxX = 0, maxY = 0;
  // Each UpdateBounds call on the empty cluster picks a fresh centre; 200 draws are checked
  // against the range, and their largest values are kept.
  for (int i = 0; i < 200; ++i) {
    cluster.UpdateBounds();
    ASSERT_TRUE(cluster.CentreX >= 0 && cluster.CentreX < 2048) << cluster.CentreX;
    ASSERT_TRUE(cluster.CentreY >= 0 && cluster.CentreY < 300) << cluster.CentreY;
    maxX = std::max(maxX, cluster.CentreX);
    maxY = std::max(maxY, cluster.CentreY);
  }
  // Spread over the whole extent, not kept near the origin.
  EXPECT_GT(maxX, 1024.0f);
  // Half the height, which draws held near the origin would not reach.
  EXPECT_GT(maxY, 150.0f);
  engine_.reset();
  // With no engine left, an empty cluster's centre goes back to the origin.
  cluster.UpdateBounds();
  EXPECT_EQ(cluster.CentreX, 0.0f);
  EXPECT_EQ(cluster.CentreY, 0.0f);
}

// A bad value stops the start with a message that names the file, section and key and says
// what is allowed.
TEST_F(EngineSceneTest, StartUpFailsOnABadGridNamingTheSetting) {
  const struct {
    const char* text;
    // The full message is the ini file's path followed by this text; a missing key is reported as
    // the empty value "".
    const char* message;  // after the file's name
  } cases[] = {
      {"[QuadtreeScene]\nSceneWidth=1024\n",
       ", [QuadtreeScene] SegmentsWidth: SegmentsWidth must be power of 2 (1, 2, 4, 8, ..., 256), not \"\""},
      {"[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=12\n",
       ", [QuadtreeScene] SegmentsWidth: SegmentsWidth must be power of 2 (1, 2, 4, 8, ..., 256), not \"12\""},
      {"[QuadtreeScene]\nSceneWidth=wide\nSegmentsWidth=8\n",
       ", [QuadtreeScene] SceneWidth: SceneWidth must be positive (a number greater than 0), not \"wide\""},
      {"[QuadtreeScene]\nSceneWidth=2000000\nSegmentsWidth=8\n",
       ", [QuadtreeScene] SceneWidth: SceneWidth must be from 0 to 1000000, not \"2000000\""},
      {"[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=512\n",
       ", [QuadtreeScene] SegmentsWidth: SegmentsWidth must be power of 2 (1, 2, 4, 8, ..., 256), not \"512\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A failed start can still leave the engine built, so it is destroyed before the next case
    // rewrites the file.
    engine_.reset();
    try {
      StartEngine(c.text);
      ADD_FAILURE() << "started";
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), (folder_ / "Engine.ini").string() + c.message);
    }
  }
}

TEST_F(EngineSceneTest, StopClearsTheQuadtree) {
  StartEngine(kIni);
  TFakePart part({100, 100, 10}, 5);
  engine_->Quadtree()->UpdateObject(&part);
  engine_->Stop();
  EXPECT_EQ(engine_->Quadtree()->GetObjectCount(), 0);
  // Stop empties the part's segment pointer as well as the object list.
  EXPECT_EQ(part.segment, nullptr);
  // Removal after Stop finds nothing to remove and must not fail.
  engine_->Quadtree()->RemoveObject(&part);  // the part's own removal afterwards
}

TEST_F(EngineSceneTest, SceneDrawOrder) {
  StartEngine(kIni);
  std::vector<std::string> trace;
  // Each hook appends its step name; the names are string literals, so the captured pointers stay
  // valid.
  auto record = [&trace](const char* step) { return [&trace, step] { trace.push_back(step); }; };
  auto& hooks = engine_->SceneDraw;
  hooks.ResetFrameStats = record("reset-stats");
  hooks.ApplyLight = record("light");
  hooks.RenderWaterTextures = record("water-textures");
  hooks.RenderShadows = record("shadows");
  hooks.ClearGeometry = record("clear");
  // Records the render case as its number, such as "case 0" or "case 5".
  hooks.SetRenderCase = [&trace](TRenderCase c) { trace.push_back("case " + std::to_string(int(c))); };
  hooks.DrawOpaque = record("opaque");
  hooks.DrawSky = record("sky");
  hooks.RenderWater = record("water");
  hooks.QueueParticles = record("particles");
  hooks.DrawTransparent = record("transparent");
  hooks.DrawLensFlare = record("flare");

  // "behind" lies at y = -400, behind a camera at y = -200 that looks along +y, so only "seen"
  // should ever be queued.
  TFakePart seen({100, 100, 10}, 5, "seen"), behind({100, -400, 10}, 5, "behind");
  seen.trace = behind.trace = &trace;
  engine_->Quadtree()->UpdateObject(&seen);
  engine_->Quadtree()->UpdateObject(&behind);

  // The camera looks along +y from below the square's edge.
  TCamera camera("Camera");
  camera.SetPosition({100, -200, 10});
  camera.UpdateWorld(true);
  camera.Apply();
  engine_->SetCamera(&camera);
  engine_->Render(true);
  // "seen" is queued once in each of the two selections, right after "case 0"; the pass under case
  // 5 and "behind" queue nothing.
  const std::vector<std::string> expected = {
      "reset-stats", "light", "water-textures", "shadows", "clear",       "case 0",    "queue seen",
      "opaque",      "case 5", "opaque",        "sky",     "water",       "clear",     "case 0",
      "queue seen",  "particles", "transparent", "flare"};
  EXPECT_EQ(trace, expected);

  // Turned sideways, away from both parts, nothing is queued.
  camera.RotateLocalZ(std::numbers::pi_v<float> / 2);
  camera.UpdateWorld(true);
  camera.Apply();
  trace.clear();
  engine_->Render(true);
  for (const std::string& step : trace) EXPECT_EQ(step.find("queue"), std::string::npos) << step;
  // The parts are locals that die before the fixture's engine, so they leave its quadtree here.
  engine_->Quadtree()->RemoveObject(&seen);
  engine_->Quadtree()->RemoveObject(&behind);
}

}  // namespace

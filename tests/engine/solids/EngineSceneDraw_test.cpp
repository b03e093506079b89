// A generated scene drawn through the engine: a "Scene" file of a 10 x 10 grid of cube models,
// built by the scene builder with the engine's ".sob" loader, placed in the engine's quadtree
// and drawn by the engine's scene draw (camera, quadtree selection, geometry renderer, the
// shipped materials) on its own window. Skipped without a GL display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/MeshManager.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/engine/solids/SolidsTestSupport.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 200, kHeight = 150;
constexpr float kSpacing = 10.0f;  // between cube centres
constexpr float kHalf = 2.0f;      // cubes are 4 wide, standing on z = 0
constexpr float kHeight3D = 135.0f;  // of the camera
constexpr float kGridOrigin = 100.0f;

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class EngineSceneDrawTest : public testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("engine-solids-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    WriteText(folder_ / "FS.ini", "[Path]\ndata\\\n");
    WriteText(folder_ / "user" / "System.ini",
              "[WindowSettings]\nWidth=" + std::to_string(kWidth) + "\nHeight=" + std::to_string(kHeight) + "\n");
    WriteText(folder_ / "user" / "Engine.ini",
              "[ObjectRenderer]\nWaitVerticalBlank=0\n[GraphicClasses]\nShadersPath=data/shaders/\n"
              "GraphicClassesDefFile=GraphicClasses.xml\n[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\n"
              "SceneOrigX=0\nSceneOrigY=0\nSegmentsWidth=8\n");
    fs::create_directories(folder_ / "data");
    fs::copy(std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders", folder_ / "data" / "shaders",
             fs::copy_options::recursive);
    WriteSolidTga((folder_ / "data" / "red.tga").string(), 255, 0, 0);
    TSobSubMesh cube = SobSubMesh("cube", "");
    cube.MapFile = "red.tga";
    cube.Mins = {-kHalf, -kHalf, -kHalf};
    cube.Maxs = {kHalf, kHalf, kHalf};
    TSobDescription desc;
    desc.Lods = {{cube}};
    desc.TopHalfSize = kHalf;
    WriteSobModel((folder_ / "data" / "cube").string(), desc, MakeCubeKvb(kHalf));

    std::string scene = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scene>\n<Root>\n";
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j)
        scene += "<Node Name=\"Cube" + std::to_string(i * 10 + j) + "\"><Translation X=\"" +
                 std::to_string(kGridOrigin + kSpacing * i) + "\" Y=\"" + std::to_string(kGridOrigin + kSpacing * j) +
                 "\" Z=\"2\"/><Object Filename=\"CUBE.SOB\"/></Node>\n";
    scene += "</Root>\n</Scene>\n";
    WriteText(folder_ / "data" / "grid.xml", scene);
    options_.basePath = folder_.string() + "/";
  }
  void TearDown() override {
    root_.reset();
    DestroyApplication();
    fs::remove_all(folder_);
  }
  bool Start() {
    root_ = std::make_unique<TRoot>(options_);
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      return false;
    }
    return Engine()->HasGL();
  }

  // The pixel a world point lands on through the camera's last Apply.
  static bool PixelOf(const TCamera& camera, const TVec3& p, int& x, int& y) {
    TMat4 viewProjection;
    camera.GetViewProjectionMatrix(viewProjection);
    TVec4 clip;
    Vec4Transform(Vec4FromVec3(p, 1), viewProjection, clip);
    if (clip.w <= 0) return false;
    x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    y = int((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  }

  fs::path folder_;
  TRootOptions options_;
  std::unique_ptr<TRoot> root_;
  std::string error_;
};

bool IsRed(const TSnapshotPixel& p) { return p.r > 150 && p.g < 60 && p.b < 60; }

TEST_F(EngineSceneDrawTest, GridOfModelsDrawnFromTheCamera) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEngine& engine = *Engine();
  auto scene = std::make_unique<TScene>("Root");
  TScene* root = scene.get();
  engine.SetScene(std::move(scene));
  TSceneBuilder builder;
  builder.BuildScene(FileServices()->FindFile("grid.xml"), root);
  ASSERT_EQ(root->GetChildCount(), 100);
  EXPECT_NE(dynamic_cast<TSolidObjectAbstract*>(builder.GetLastModel()), nullptr);
  EXPECT_EQ(engine.Quadtree()->GetObjectCount(), 100);
  // One mesh for the hundred models.
  EXPECT_EQ(MeshManager()->Count(), 1);

  // Straight above the grid's middle, looking down with +y up the screen.
  TCamera* camera = root->CreateChild<TCamera>("Camera");
  const float middle = kGridOrigin + kSpacing * 4.5f;
  camera->SetPosition({middle, middle, kHeight3D});
  camera->SetOrientation({0, 0, -1}, {0, 1, 0});
  camera->SetFovY(45);
  camera->UpdateWorld(true);
  engine.SetCamera(camera);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  engine.Render(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("solids_engine_grid");

  // Every cube drawn once, none transparent: the shipped materials have no water-clip case, so
  // the depth-only pass after the opaque one draws nothing.
  EXPECT_EQ(engine.GeometryRenderer()->DrawCallCount(), 100);
  EXPECT_EQ(engine.GeometryRenderer()->TriangleCount(), 100 * 12);

  // The top face of each cube is red at its centre; the ground between them is clear.
  int seen = 0;
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const float cx = kGridOrigin + kSpacing * i, cy = kGridOrigin + kSpacing * j;
      int x = 0, y = 0;
      if (!PixelOf(*camera, {cx, cy, 2 * kHalf}, x, y)) continue;
      ++seen;
      EXPECT_TRUE(IsRed(shot.At(x, y))) << "cube " << i << "," << j << " at " << x << "," << y;
      if (PixelOf(*camera, {cx + kSpacing / 2, cy + kSpacing / 2, 0}, x, y)) {
        EXPECT_FALSE(IsRed(shot.At(x, y))) << "gap after " << i << "," << j;
      }
    }
  }
  EXPECT_EQ(seen, 100);
  // Coverage: the 100 top faces and a sliver of the sides.
  const float distance = kHeight3D - 2 * kHalf;
  const float pixelsPerUnit = kHeight / (2 * distance * std::tan(22.5f * std::numbers::pi_v<float> / 180));
  const double faces = 100 * 4 * kHalf * kHalf * pixelsPerUnit * pixelsPerUnit / (kWidth * kHeight);
  const double coverage = shot.Coverage([](const TSnapshotPixel& p) { return p.r > 40 && p.g < 60; });
  EXPECT_GT(coverage, faces * 0.8);
  EXPECT_LT(coverage, faces * 1.6);

  // Turned to look at the sky: nothing is selected, nothing drawn.
  camera->SetOrientation({0, 0, 1}, {0, 1, 0});
  camera->UpdateWorld(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  engine.Render(true);
  EXPECT_EQ(engine.GeometryRenderer()->OpaqueCount() + engine.GeometryRenderer()->TransparentCount(), 0);
  EXPECT_EQ(engine.GeometryRenderer()->DrawCallCount(), 0);
  EXPECT_EQ(TSnapshot::Read(kWidth, kHeight).Coverage(IsRed), 0.0);
}

}  // namespace

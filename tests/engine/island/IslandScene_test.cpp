// The generated island venue drawn through the engine: the program folder's "Scene" file built
// by the scene builder with the engine's loaders (models, collision shapes, bodies), placed in
// the quadtree and drawn by the scene draw with the shipped materials, from a camera on the
// water looking at the dock and from above the island. Skipped without a GL display.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/water/Water.h"
#include "engine/water/WaterChoice.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

class IslandSceneTest : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  // Draws one frame from position looking at target over a sky-coloured background.
  TSnapshot View(TCamera& camera, const TVec3& position, const TVec3& target) {
    // The node keeps its axes as given: hand it a unit, upright frame.
    TVec3 direction = target - position;
    Vec3Normalize(direction);
    TVec3 right = Vec3Cross(direction, Vec3ZAxis);
    Vec3Normalize(right);
    camera.SetPosition(position);
    camera.SetOrientation(direction, Vec3Cross(right, direction));
    camera.UpdateWorld(true);
    Engine()->SetCamera(&camera);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    return TSnapshot::Read(kWidth, kHeight);
  }
  static bool IsSky(const TSnapshotPixel& p) {
    return std::abs(p.r - 140) < 6 && std::abs(p.g - 191) < 6 && std::abs(p.b - 242) < 6;
  }
};

TEST_F(IslandSceneTest, DockAndIslandDrawnFromTheWaterAndFromAbove) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEngine& engine = *Engine();
  auto scene = std::make_unique<TScene>("Root");
  TScene* root = scene.get();
  engine.SetScene(std::move(scene));
  TSceneBuilder builder;
  builder.BuildScene(FileServices()->FindFile("scenes\\island\\island_scene.xml"), root);
  // Terrain, sea floor, dock, gates, buoys and props all became model parts.
  EXPECT_GT(engine.Quadtree()->GetObjectCount(), 15);

  TCamera* camera = root->CreateChild<TCamera>("Camera");
  camera->SetFarPlane(1500);

  // On the water south-east of the dock, looking at it with the island behind.
  const TSnapshot dock = View(*camera, {128, -30, 3}, {78, 0, 1});
  dock.WritePng("island_dock_from_the_water");
  EXPECT_GT(engine.GeometryRenderer()->DrawCallCount(), 0);
  const double dockSky = dock.Coverage(IsSky);
  EXPECT_GT(dockSky, 0.1);  // the horizon is in view
  EXPECT_LT(dockSky, 0.9);  // and so are the dock and the island

  // High above the island, looking down at it.
  const TSnapshot above = View(*camera, {0, -260, 220}, {0, 0, 0});
  above.WritePng("island_from_above");
  const double aboveSky = above.Coverage(IsSky);
  EXPECT_LT(aboveSky, 0.5);  // the island and the sea floor fill most of the view
  // The island's middle is drawn near the centre of the picture.
  EXPECT_FALSE(IsSky(above.At(kWidth / 2, kHeight / 2)));

  // Close to the hut and the palms under a low sun from the south-west: their shadows fall on
  // the grass.
  if (TShadowsRenderer* shadows = engine.ShadowsRenderer()) {
    shadows->SetSunVector({-0.5f, -0.6f, 0.62f, 0});
    const TSnapshot hut = View(*camera, {80, -40, 16}, {50, -4, 2});
    hut.WritePng("island_hut_shadows");
  }

  // With the projected-grid water the sea covers the sea floor and mirrors the island.
  std::unique_ptr<TWaterBase> water = CreateWater(&engine.EngineIni(), true, true);
  auto* grid = dynamic_cast<TProjGridWater*>(water.get());
  ASSERT_NE(grid, nullptr);
  grid->Setup((folder_ / "data" / "waves.cache").string(), 40, "Beach.kvb", 16, 128, 1.0f, 0.0f);
  engine.SetWater(std::move(water));
  const TSnapshot sea = View(*camera, {150, -60, 6}, {40, 0, 4});
  sea.WritePng("island_with_the_sea");
  // Just below the horizon, away from the island, the open sea is blue; in the shallows near
  // the camera the sandy sea floor shows through the clear water.
  const TSnapshotPixel open = sea.At(kWidth - 10, kHeight / 2 - 8);
  EXPECT_GT(open.b, open.r) << int(open.r) << "," << int(open.g) << "," << int(open.b);
  EXPECT_GT(grid->WaterTriangles, 0);
}

}  // namespace

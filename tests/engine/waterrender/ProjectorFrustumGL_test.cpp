// The projected-grid water with its projector camera held away from the view: the grid is
// projected from the held camera, and both frusta are drawn into the view as lines (green the
// projector camera's own, red the projector's). Skipped without a GL display.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/water/ProjGridWater.h"
#include "tests/engine/waterrender/WaterGL_support.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/WaterAssets.h"

namespace {

class ProjectorFrustumTest : public WaterGLTest {};

TEST_F(ProjectorFrustumTest, AHeldProjectorIsDrawnAsLinesAndProjectsTheGrid) {
  TProjGridWater water(engineIni_.get());
  water.Setup(WavesFile(), kTestPoints, kBeachMeshFile, kTestFrames, kTestGridSize, 1.0f, 0.0f);
  ASSERT_TRUE(water.Initialized());
  // The view high above, looking down on the sea; the projector low and ahead of it, turned.
  PlaceCamera({0, -120, 120}, 50.0f);
  water.SetProjectorHeld(true);
  TGameCamera& projector = water.ProjectorCamera();
  projector.CopyFrom(camera_);
  // Pitched 15 degrees down and turned to the left: a long wedge of sea.
  const float pitch = DegToRadSingle(15.0f);
  projector.SetOrientation({0, std::cos(pitch), -std::sin(pitch)}, {0, std::sin(pitch), std::cos(pitch)});
  projector.SetPosition({30, -40, 6});
  projector.RotateAroundAxis({0, 0, 1}, 0.6f);
  projector.UpdateWorld(true);

  camera_.Apply();
  water.RenderTextures();
  ClearToSky();
  glEnable(GL_DEPTH_TEST);
  water.Render(0.04);
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("waterrender_projector_frustums");

  // The grid comes from the held camera: the projector stands over its position.
  ASSERT_TRUE(water.Projector().Visible);
  const TVec3 source = projector.GetWorldPosition();
  EXPECT_NEAR(water.Projector().ProjectorWorld.Translation().x, source.x, 1e-3f);
  EXPECT_NEAR(water.Projector().ProjectorWorld.Translation().y, source.y, 1e-3f);
  const auto red = [](const TSnapshotPixel& p) { return p.r > 200 && p.g < 70 && p.b < 70; };
  const auto green = [](const TSnapshotPixel& p) { return p.g > 200 && p.r < 70 && p.b < 70; };
  EXPECT_GT(shot.Coverage(red), 0.0005);
  EXPECT_GT(shot.Coverage(green), 0.0005);

  // Let go, the view projects again and no lines are drawn.
  water.SetProjectorHeld(false);
  ClearToSky();
  water.Render(0.04);
  glFinish();
  const TSnapshot plain = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_EQ(plain.Coverage(red), 0.0);
  EXPECT_EQ(plain.Coverage(green), 0.0);
  EXPECT_NEAR(water.Projector().ProjectorWorld.Translation().x, camera_.GetWorldPosition().x, 1e-3f);
}

}  // namespace

// The simple water on a real context: the ARB programs load, one frame draws sea below the
// horizon, the quad follows the far plane outwards only, and setup can run again.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/water/SimpleWater.h"
#include "tests/engine/waterrender/Island_support.h"
#include "tests/engine/waterrender/WaterGL_support.h"
#include "tests/support/Snapshot.h"

namespace {

class SimpleWaterTest : public WaterGLTest {
protected:
  void SetUpWater(TSimpleWater& water) {
    water.Setup(WavesFile(), kTestGridSize, kTestFrames, kTestPoints, 10.0f, 0.02f, 0.1f, 1.0f, 0.0f);
  }
  void DrawFrame(TSimpleWater& water, TIslandScene* scene = nullptr) {
    camera_.Apply();
    water.RenderTextures();
    ClearToSky();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (scene) scene->island->DrawCone();
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    water.Render(0.04);
    glDepthMask(GL_TRUE);
    glFinish();
  }
};

TEST_F(SimpleWaterTest, DrawsTheSeaBelowTheHorizon) {
  TSimpleWater water;
  SetUpWater(water);
  ASSERT_TRUE(water.Initialized());
  EXPECT_EQ(water.NormalMapCount, 2);  // 8 frames: one map per 4
  EXPECT_TRUE(water.Textures.ReflectSky);
  EXPECT_FLOAT_EQ(water.Textures.ReflectionOffset, 0.1f);
  PlaceCamera({0, -150, 8}, 8.0f);
  DrawFrame(water);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("waterrender_simple");
  int sea = 0;
  for (int x = 10; x < shot.Width(); x += 30) sea += IsSea(shot.At(x, 20)) ? 1 : 0;
  EXPECT_GE(sea, 9);
  EXPECT_FALSE(IsSea(shot.At(shot.Width() / 2, shot.Height() - 3)));
  EXPECT_GT(shot.Coverage(IsSea), 0.3);
  ExpectHalvesAlike(shot, shot.Height() / 2);
}

// The island's mirror image shows in the sea in front of it (only the reflection is made).
TEST_F(SimpleWaterTest, IslandWithReflection) {
  TIslandScene scene;
  TSimpleWater water;
  SetUpWater(water);
  PlaceCamera({0, -160, 10}, 4.0f);
  DrawFrame(water, &scene);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GE(scene.island->Queued, 1);
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("waterrender_simple_island");
  EXPECT_GE(IslandReflectionRows(shot, camera_), 3);
}

TEST_F(SimpleWaterTest, QuadGrowsWithTheFarPlaneOnly) {
  TSimpleWater water;
  SetUpWater(water);
  PlaceCamera({0, -150, 8}, 8.0f, 500.0f);
  DrawFrame(water);
  EXPECT_TRUE(water.QuadBuilt);
  EXPECT_FLOAT_EQ(water.QuadHalfSize, 500.0f);
  PlaceCamera({0, -150, 8}, 8.0f, 900.0f);
  DrawFrame(water);
  EXPECT_FLOAT_EQ(water.QuadHalfSize, 900.0f);
  PlaceCamera({0, -150, 8}, 8.0f, 300.0f);
  DrawFrame(water);
  EXPECT_FLOAT_EQ(water.QuadHalfSize, 900.0f);
}

TEST_F(SimpleWaterTest, FlatterQueriesAndSetupAgain) {
  TSimpleWater water;
  SetUpWater(water);
  EXPECT_FLOAT_EQ(water.HeightMult, 0.1f);
  EXPECT_FLOAT_EQ(water.WavesInvSize1, 0.02f);
  EXPECT_FLOAT_EQ(water.WavesBlend, 0.0f);
  EXPECT_FLOAT_EQ(water.BeachSurgeHeight, 0.0f);
  // Heights stay within a tenth of the wave range.
  for (float x : {0.0f, 13.0f, 57.0f}) EXPECT_LE(std::fabs(water.GetWaveHeight({x, x * 0.5f, 0}, false)), 0.1f + 1e-4f);
  SetUpWater(water);
  EXPECT_EQ(static_cast<int>(water.NormalMaps.size()), water.NormalMapCount);
  water.Clear();
  EXPECT_FALSE(water.Initialized());
  EXPECT_TRUE(water.NormalMaps.empty());
  EXPECT_FALSE(water.QuadBuilt);
}

}  // namespace

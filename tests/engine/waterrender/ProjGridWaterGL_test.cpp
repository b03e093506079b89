// The projected-grid water on a real context with the shipped shaders: setup, one frame with
// sea-coloured pixels below the horizon, the read-back path with an odd grid width, the shadow
// pass leaving the refraction colours alone, setup twice, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/ShaderProgram.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterSurroundings.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/engine/waterrender/Island_support.h"
#include "tests/engine/waterrender/WaterGL_support.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/WaterAssets.h"

namespace {

// Sea: clearly bluer than red and not the sky clear colour.
class ProjGridWaterTest : public WaterGLTest {
protected:
  void SetUpWater(TProjGridWater& water) {
    water.Setup(WavesFile(), kTestPoints, kBeachMeshFile, kTestFrames, kTestGridSize, 1.0f, 0.0f);
  }
  // One scene frame as the engine draws it: the water's textures, the sky, the water.
  void DrawFrame(TProjGridWater& water, TIslandScene* scene = nullptr) {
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

TEST_F(ProjGridWaterTest, DrawsTheSeaBelowTheHorizon) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  ASSERT_TRUE(water.Initialized());
  PlaceCamera({0, -150, 8}, 8.0f);
  DrawFrame(water);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_TRUE(water.Projector().Visible);
  EXPECT_GT(water.WaterTriangles, 0);
  // Light 0 was placed with the camera's view loaded: GL keeps it in eye space.
  float light[4] = {};
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  const TVec3 eyeSun = Vec3TransformNormal(WaterSurroundings().SunDirection, camera_.GetViewMatrix());
  EXPECT_NEAR(light[0], eyeSun.x, 1e-4f);
  EXPECT_NEAR(light[1], eyeSun.y, 1e-4f);
  EXPECT_NEAR(light[2], eyeSun.z, 1e-4f);
  EXPECT_EQ(light[3], 0.0f);
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("waterrender_projgrid");
  // The lower third is sea, the top rows sky.
  int sea = 0;
  for (int x = 10; x < shot.Width(); x += 30) sea += IsSea(shot.At(x, 20)) ? 1 : 0;
  EXPECT_GE(sea, 9) << "bottom row";
  const TSnapshotPixel top = shot.At(shot.Width() / 2, shot.Height() - 3);
  EXPECT_FALSE(IsSea(top)) << int(top.r) << "," << int(top.g) << "," << int(top.b);
  EXPECT_GT(shot.Coverage(IsSea), 0.3);
  ExpectHalvesAlike(shot, shot.Height() / 2);
}

// The island rises from the sea bed: it is in the refraction (it dips below the level), its
// mirror image shows in the sea in front of it.
TEST_F(ProjGridWaterTest, IslandWithReflection) {
  TIslandScene scene;
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  PlaceCamera({0, -160, 10}, 4.0f);
  DrawFrame(water, &scene);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GE(water.Textures.RefractionQueued, 1);
  EXPECT_GE(scene.island->Queued, 3);  // reflection, refraction, shadow
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("waterrender_projgrid_island");
  // Below the waterline the sea shows the island: its mirror image and its submerged slope.
  EXPECT_GE(IslandReflectionRows(shot, camera_), 3);
  EXPECT_GT(shot.Coverage(IsSea), 0.25);
}

// The shadow mask goes to the refraction target's alpha only.
TEST_F(ProjGridWaterTest, ShadowPassKeepsTheRefractionColours) {
  TIslandScene scene;
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  PlaceCamera({0, -160, 10}, 4.0f);
  water.RenderTextures();
  const TRenderTargetTexels before = water.Textures.RefractionTarget->ReadTexture();
  water.Textures.RenderWaterShadowMap(WaterSurroundings().SunDirection);
  EXPECT_GE(water.Textures.ShadowQueued, 1);
  const TRenderTargetTexels after = water.Textures.RefractionTarget->ReadTexture();
  ASSERT_EQ(before.bytes.size(), after.bytes.size());
  ASSERT_EQ(after.components, 4);
  size_t colourChanges = 0, alphaChanges = 0;
  for (size_t i = 0; i < after.bytes.size(); ++i) {
    if (before.bytes[i] == after.bytes[i]) continue;
    if (i % 4 == 3)
      ++alphaChanges;
    else
      ++colourChanges;
  }
  EXPECT_EQ(colourChanges, 0u);
  EXPECT_GT(alphaChanges, after.bytes.size() / 8);
  // A sun on the horizon skips the pass.
  water.Textures.RenderWaterShadowMap({1, 0, 0});
  EXPECT_EQ(water.Textures.ShadowQueued, 0);
}

TEST_F(ProjGridWaterTest, SkyOnlyViewDrawsNothingAndWavesWait) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  PlaceCamera({0, 0, 10}, -60.0f, 50.0f);
  const float drift = water.Drift;
  DrawFrame(water);
  EXPECT_FALSE(water.Projector().Visible);
  EXPECT_EQ(water.Drift, drift);
  EXPECT_EQ(water.DrawnFrames(), 0);
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_EQ(shot.Coverage(IsSea), 0.0);
}

// An odd grid width on the read-back path: rows of 130 x 3 bytes are not 4-byte aligned, which
// overruns the height buffer unless the pack alignment is 1 (shown by AddressSanitizer).
TEST_F(ProjGridWaterTest, OddGridWidthReadsBackSafely) {
  GLCaps().VertexTextureFetch = false;
  TTestEngineIni ini("[ProjGridWater_Q1]\nGridSizeX=130\nGridSizeY=67\nNormalMapSize=128\n");
  auto engineIni = ini.Open();
  TProjGridWater water(engineIni.get());
  SetUpWater(water);
  EXPECT_EQ(water.Settings().GridSizeX, 130);
  ASSERT_NE(water.VertexHeightTarget, nullptr);
  EXPECT_EQ(water.VertexHeightTarget->Format(), rtfRGB8);
  PlaceCamera({0, -150, 8}, 8.0f);
  DrawFrame(water);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(TSnapshot::Read(window_.Width(), window_.Height()).Coverage(IsSea), 0.3);
}

// The vertex heights sampled in the vertex shader or read back into the vertex colours, the
// wave height map filtered by the driver or by hand: the sea looks the same on every path.
TEST_F(ProjGridWaterTest, EveryHeightAndFilterPathDrawsTheSameSea) {
  struct Case {
    const char* name;
    bool vertexTextures, floatLinear;
    TRenderTargetFormat heightFormat;
  };
  const Case cases[] = {
      {"vertex_textures_linear", true, true, rtfRGBA32F},
      {"read_back_linear", false, true, rtfRGB8},
      {"vertex_textures_hand_filtered", true, false, rtfRGBA32F},
      {"read_back_hand_filtered", false, false, rtfRGB8},
  };
  const TGLCaps offered = GLCaps();
  if (!offered.VertexTextureFetch || !offered.FloatLinearFilter) GTEST_SKIP() << "the driver offers one path only";
  std::vector<TSnapshot> shots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLCaps().VertexTextureFetch = c.vertexTextures;
    GLCaps().FloatLinearFilter = c.floatLinear;
    TProjGridWater water(engineIni_.get());
    SetUpWater(water);
    ASSERT_NE(water.VertexHeightTarget, nullptr);
    EXPECT_EQ(water.VertexHeightTarget->Format(), c.heightFormat);
    PlaceCamera({0, -150, 8}, 8.0f);
    DrawFrame(water);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    shots.push_back(TSnapshot::Read(window_.Width(), window_.Height()));
    shots.back().WritePng(std::string("waterrender_projgrid_path_") + c.name);
    EXPECT_GT(shots.back().Coverage(IsSea), 0.3);
  }
  GLCaps() = offered;
  // 8-bit read-back heights move the surface by a fraction of a pixel: a few pixels may differ.
  for (size_t i = 1; i < shots.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    size_t differing = 0;
    for (int y = 0; y < shots[0].Height(); ++y)
      for (int x = 0; x < shots[0].Width(); ++x) {
        const TSnapshotPixel a = shots[0].At(x, y), b = shots[i].At(x, y);
        if (std::abs(a.r - b.r) > 6 || std::abs(a.g - b.g) > 6 || std::abs(a.b - b.b) > 6) ++differing;
      }
    EXPECT_LT(double(differing) / double(shots[0].Width() * shots[0].Height()), 0.02);
  }
}

TEST_F(ProjGridWaterTest, ReflectionsWithoutVertexFetchStillMakeTheHeightTarget) {
  TTestEngineIni ini("[ProjGridWater_Q1]\nVertexTextureFetch=0\nReflectionsEnabled=1\n");
  auto engineIni = ini.Open();
  TProjGridWater water(engineIni.get());
  SetUpWater(water);
  EXPECT_NE(water.VertexHeightTarget, nullptr);
  EXPECT_NE(water.ScreenHeightTarget, nullptr);
  PlaceCamera({0, -150, 8}, 8.0f);
  DrawFrame(water);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glActiveTexture(GL_TEXTURE0);
  EXPECT_NO_THROW(water.BindScreenHeightMap());
  water.UnbindScreenHeightMap();
}

TEST_F(ProjGridWaterTest, ScreenHeightMapNeedsReflections) {
  TTestEngineIni ini("[ProjGridWater_Q1]\nReflectionsEnabled=0\n");
  auto engineIni = ini.Open();
  TProjGridWater water(engineIni.get());
  SetUpWater(water);
  EXPECT_FALSE(water.Textures.BindReflection());
  try {
    water.BindScreenHeightMap();
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(),
                 "TProjGridWater.BindScreenHeightMap: ScreenHeightMap is available only if water reflections enabled");
  }
  PlaceCamera({0, -150, 8}, 8.0f);
  DrawFrame(water);
  EXPECT_GT(TSnapshot::Read(window_.Width(), window_.Height()).Coverage(IsSea), 0.3);
}

TEST_F(ProjGridWaterTest, SuppressPrecisionGivesAnEightBitLinearHeightMap) {
  TTestEngineIni ini("[ProjGridWater_Q1]\nSuppressPrecision=1\n");
  auto engineIni = ini.Open();
  TProjGridWater water(engineIni.get());
  SetUpWater(water);
  EXPECT_EQ(water.WaveHeightTarget->Format(), rtfRGBA8);
  water.WaveHeightTarget->Bind();
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(filter, GL_LINEAR);
}

// The day-time change sets the water up again: the second setup frees the first one's objects.
TEST_F(ProjGridWaterTest, SetupTwiceAndClear) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  const unsigned firstTarget = water.NormalMapTarget->TextureId();
  SetUpWater(water);
  EXPECT_TRUE(water.Initialized());
  EXPECT_FALSE(glIsTexture(firstTarget) && firstTarget != water.NormalMapTarget->TextureId());
  water.Clear();
  EXPECT_FALSE(water.Initialized());
  EXPECT_EQ(water.WaterProgram, nullptr);
  EXPECT_EQ(water.FrameCount, 0);
  EXPECT_EQ(meshes_->Count(), 0);  // the beach mesh was released
}

// The setup makes the wake target beside the wake image, both cleared; Clear frees both.
TEST_F(ProjGridWaterTest, SetupMakesTheClearedWakeTargetAndClearFreesIt) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  TTextureRenderTarget* wake = water.WakeTarget();
  ASSERT_NE(wake, nullptr);
  EXPECT_EQ(wake->Method(), rtmFramebuffer);
  EXPECT_EQ(wake->GetWidth(), 256);
  EXPECT_EQ(wake->GetHeight(), 256);
  EXPECT_EQ(wake->Format(), rtfRGB8);
  EXPECT_FALSE(wake->WithDepth());
  EXPECT_EQ(wake->DepthRenderbufferId(), 0u);
  const TRenderTargetTexels texels = wake->ReadTexture();
  ASSERT_EQ(texels.bytes.size(), 256u * 256u * 3u);
  EXPECT_TRUE(std::all_of(texels.bytes.begin(), texels.bytes.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(water.WakeImage().size(), 256u * 256u * 3u);
  const unsigned texture = wake->TextureId(), framebuffer = wake->FramebufferId();
  water.Clear();
  EXPECT_EQ(water.WakeTarget(), nullptr);
  EXPECT_TRUE(water.WakeImage().empty());
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A missing shader fails the setup with the loader's error and leaves nothing set up.
TEST_F(ProjGridWaterTest, MissingShaderFailsCleanly) {
  std::filesystem::remove(folder_ / "data" / "shaders" / "water" / "Beach.fs");
  files_->Refresh();
  TProjGridWater water(engineIni_.get());
  try {
    SetUpWater(water);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Beach.fs"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(water.Initialized());
  EXPECT_EQ(water.WaterProgram, nullptr);
  EXPECT_EQ(water.NormalMapTarget, nullptr);
  EXPECT_EQ(meshes_->Count(), 0);
}

TEST_F(ProjGridWaterTest, TuningSettersStoreTheirValues) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  EXPECT_FLOAT_EQ(water.WavesInvSize1, 0.02f);
  EXPECT_FLOAT_EQ(water.BeachWavesInvSize, 1.0f / 600.0f);
  water.SetDisortionX(0.5f);
  water.SetHeightMult(2.0f);
  water.SetDeepColor({0.1f, 0.2f, 0.3f, 1.0f});
  EXPECT_FLOAT_EQ(water.DisortionX, 0.5f);
  EXPECT_FLOAT_EQ(water.HeightMult, 2.0f);
  EXPECT_FLOAT_EQ(water.Textures.ClearColor.b, 0.3f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A tuning value reaches its program whichever program is in use at the time, and the one in
// use stays in use.
TEST_F(ProjGridWaterTest, TuningSettersReachTheProgramWhateverIsInUse) {
  TProjGridWater water(engineIni_.get());
  SetUpWater(water);
  auto uniform = [](TShaderProgramObject& program, const char* name) {
    const GLint location = program.UniformLocation(name);
    EXPECT_GE(location, 0) << name;
    GLfloat value = -1;
    glGetUniformfv(program.ProgramHandle(), location, &value);
    return value;
  };
  struct TCase {
    const char* name;
    void (TProjGridWater::*set)(float);
    TShaderProgramObject* program;
    const char* uniform;
  } cases[] = {
      {"distortion", &TProjGridWater::SetDisortionX, water.WaterProgram.get(), "kDisortionX"},
      {"waves blend", &TProjGridWater::SetWavesBlend, water.WavesProgram.get(), "b"},
      {"surge", &TProjGridWater::SetBeachSurgeHeight, water.BeachProgram.get(), "SurgeHeight"},
  };
  TShaderProgramObject* other = water.NormalMapGenProgram.get();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.program, nullptr);
    (water.*c.set)(0.25f);  // nothing in use
    EXPECT_FLOAT_EQ(uniform(*c.program, c.uniform), 0.25f);
    {
      TShaderProgramUse use(*other);  // another program in use, as while drawing
      (water.*c.set)(0.5f);
      EXPECT_EQ(CurrentShaderProgram(), other);
    }
    EXPECT_FLOAT_EQ(uniform(*c.program, c.uniform), 0.5f);
    {
      TShaderProgramUse use(*c.program);  // the program itself in use
      (water.*c.set)(0.75f);
      EXPECT_EQ(CurrentShaderProgram(), c.program);
    }
    EXPECT_FLOAT_EQ(uniform(*c.program, c.uniform), 0.75f);
  }
  EXPECT_EQ(CurrentShaderProgram(), nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

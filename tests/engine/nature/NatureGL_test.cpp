// The sky and the lens flare on a real context: a dome around the camera with the flare of a sun
// in view, no flare for a sun behind the camera, and the fade-out of a covered sun.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/FileServices.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/IniFile.h"
#include "tests/engine/nature/NatureTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/AssetGen.h"

namespace {

// A hemisphere of radius 450 in immediate mode, pale at the horizon and deep blue overhead.
class TTestDome : public ISkyModel {
public:
  float BoundingRadius() const override { return 450.0f; }
  void DrawSubObjects(TRenderCase) override {
    ++draws;
    // Untextured: a real model binds its own texture here.
    glBindTexture(GL_TEXTURE_2D, 0);
    const int rings = 8, segments = 24;
    for (int r = 0; r < rings; ++r) {
      glBegin(GL_QUAD_STRIP);
      for (int s = 0; s <= segments; ++s)
        for (int k = 1; k >= 0; --k) {
          const double e = 0.5 * std::numbers::pi * (r + k) / rings, a = 2 * std::numbers::pi * s / segments;
          const float up = float(std::sin(e));
          glColor3f(0.75f - 0.5f * up, 0.85f - 0.4f * up, 0.95f - 0.1f * up);
          glVertex3d(450 * std::cos(e) * std::cos(a), 450 * std::cos(e) * std::sin(a), 450 * up);
        }
      glEnd();
    }
  }
  int draws = 0;
};

class NatureGL : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    dir_.Write(kFlareAtlasFile, FlareAtlasTga());
    fs_ = std::make_unique<TFileServices>("FS.ini", dir_.Path().string() + "/");
    textures_ = std::make_unique<TTextureManager>();
    textures_->Initialize(TIniFile(dir_.File("Engine.ini")));
    flare_.Load(dir_.File(kFlareAtlasFile), 64, false, 64);
    flare_.AddFlare(0, 0.2f);
    flare_.AddFlare(-1, 0.1f);
    flare_.AddFlare(-2, 0.06f);
    camera_ = scene_.CreateChild<TCamera>("cam");
    camera_->SetAspect(1);
    camera_->SetFarPlane(1000);
    scene_.UpdateWorld(true);
    camera_->Apply();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    flare_.Clear();
    textures_.reset();
    fs_.reset();
    GLTest::TearDown();
  }
  void SetSun(const TVec3& direction) { flare_.SetSunPosition(Vec3Normalized(direction) * 1000000.0f); }

  TTempFolder dir_;
  std::unique_ptr<TFileServices> fs_;
  std::unique_ptr<TTextureManager> textures_;
  TLensFlare flare_;
  TScene scene_{"Root"};
  TCamera* camera_ = nullptr;
};

auto Lit = [](const TSnapshotPixel& p) { return p.r + p.g + p.b > 30; };

TEST_F(NatureGL, SkyDomeAndFlareInView) {
  TSky sky;
  auto dome = std::make_unique<TTestDome>();
  TTestDome* domePtr = dome.get();
  sky.SetModel(std::move(dome));
  sky.KeepHorizon = true;
  sky.Draw(*camera_);
  EXPECT_EQ(domePtr->draws, 1);
  // The sky leaves no depth behind and restores what it changed.
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  // In view: up and to the right. Projected at about (221, 205) with a 45 degree field of view.
  SetSun({0.3f, 1.0f, 0.25f});
  flare_.Draw(*camera_, 1.0, true);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("nature_sky_and_flare");
  // The dome fills the upper half down to the horizon at the camera's height, nothing below.
  EXPECT_GT(shot.At(20, 250).b, 150);
  EXPECT_EQ(shot.At(20, 100).b, 0);
  // The sun's glow is bright and warm, the ghost on the far side of the centre is lit.
  const TSnapshotPixel sun = shot.At(221, 205);
  EXPECT_GT(sun.r, 200);
  EXPECT_GT(sun.g, 200);
  int ghost = 0;
  for (int y = 51 - 15; y <= 51 + 15; ++y)
    for (int x = 35 - 15; x <= 35 + 15; ++x) ghost += Lit(shot.At(x, y)) ? 1 : 0;
  EXPECT_GT(ghost, 100);
  // The element on the centre sits on the black below the horizon.
  EXPECT_TRUE(Lit(shot.At(128, 125)));
  EXPECT_FALSE(Lit(shot.At(40, 20)));
}

// Depth only, as something near the camera would leave it, over the window from its bottom up
// to top (-1 to 1).
void CoverWithDepth(float top) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glRectf(-1, -1, 1, top);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// The lowest lit row of column x (bottom-up), or -1.
int DomeEdge(const TSnapshot& shot, int x) {
  for (int y = 0; y < shot.Height(); ++y)
    if (Lit(shot.At(x, y))) return y;
  return -1;
}

// A raised camera sees the sea's edge below eye level: the kept horizon sinks with it, and in
// the mirrored reflection pass (front faces culled) the tilt turns the other way.
TEST_F(NatureGL, KeptHorizonTiltsWithCameraHeightAndTheOtherWayMirrored) {
  TSky sky;
  sky.SetModel(std::make_unique<TTestDome>());
  camera_->SetPosition({0, 0, 300});
  scene_.UpdateWorld(true);
  camera_->Apply();
  auto edge = [&](bool keep, GLenum cull) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky.KeepHorizon = keep;
    glCullFace(cull);
    sky.Draw(*camera_);
    glCullFace(GL_BACK);
    return DomeEdge(TSnapshot::Read(256, 256), 128);
  };
  const int level = edge(false, GL_BACK), kept = edge(true, GL_BACK), mirrored = edge(true, GL_FRONT);
  EXPECT_NEAR(level, 128, 2);
  // atan(300 / 1000) is 16.7 degrees: about 90 rows at this field of view.
  EXPECT_NEAR(kept, 128 - 90, 8);
  EXPECT_NEAR(mirrored, 128 + 90, 8);
}

// Under the rim the sky draws a band in the colour the sea's far edge fades to, reaching a
// degree below it and a little above, where the dome covers it again. Not in the mirrored
// reflection pass.
TEST_F(NatureGL, HorizonBandFillsUnderTheRim) {
  TSky sky;
  sky.SetModel(std::make_unique<TTestDome>());
  sky.KeepHorizon = true;
  sky.HorizonBandColor = [] { return TColorRGBA{1, 0, 0, 1}; };
  camera_->SetPosition({0, 0, 300});
  scene_.UpdateWorld(true);
  camera_->Apply();
  auto draw = [&](GLenum cull) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCullFace(cull);
    sky.Draw(*camera_);
    glCullFace(GL_BACK);
    return TSnapshot::Read(256, 256);
  };
  const TSnapshot shot = draw(GL_BACK);
  shot.WritePng("nature_horizon_band");
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  auto red = [](const TSnapshotPixel& p) { return p.r > 200 && p.g < 30 && p.b < 30; };
  for (int x : {10, 128, 245}) {
    int top = -1, bottom = -1;
    for (int y = 0; y < 256; ++y)
      if (red(shot.At(x, y))) {
        if (bottom < 0) bottom = y;
        top = y;
      }
    ASSERT_GE(bottom, 0) << x;
    // The dome sits right on top of the band; a degree is about six rows here.
    EXPECT_TRUE(Lit(shot.At(x, top + 1)) && !red(shot.At(x, top + 1))) << x;
    EXPECT_NEAR(top - bottom + 1, 6, 2) << x;
    EXPECT_FALSE(Lit(shot.At(x, bottom - 1))) << x;
  }
  EXPECT_EQ(draw(GL_FRONT).Coverage(red), 0.0);
}

// A sun half behind something gives half a flare, even when its own pixel is free: the depth
// is read over the sun's core, not at one pixel.
TEST_F(NatureGL, HalfCoveredSunGivesHalfAFlare) {
  SetSun({0.0f, 1.0f, 0.0f});  // the middle of the window, between rows 127 and 128
  // Over the lower half of the window: up to the sun's row, not on it.
  CoverWithDepth(0);
  for (int i = 0; i < 10; ++i) flare_.Draw(*camera_, 0.05, false);
  EXPECT_TRUE(flare_.Occluded);
  EXPECT_NEAR(flare_.FlareAlpha, 0.5f, 0.11f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NatureGL, SunBehindTheCameraDrawsNoFlare) {
  SetSun({0.2f, -1.0f, 0.2f});
  flare_.Draw(*camera_, 1.0, false);
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("nature_sun_behind");
  EXPECT_EQ(shot.Coverage(Lit), 0.0);
  EXPECT_EQ(flare_.FlareAlpha, 0.0f);
}

TEST_F(NatureGL, CoveredSunFadesOut) {
  SetSun({0.0f, 1.0f, 0.1f});
  flare_.Draw(*camera_, 0.05, false);
  EXPECT_FLOAT_EQ(flare_.FlareAlpha, 0.35f);
  // Something near the camera in front of the sun.
  CoverWithDepth(1);
  flare_.Draw(*camera_, 0.05, false);
  EXPECT_TRUE(flare_.Occluded);
  EXPECT_NEAR(flare_.FlareAlpha, 0.0f, 1e-6f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

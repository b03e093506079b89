// A craft driven in a circle on the projected-grid water: its wake goes into the water's
// height passes and whitens the sea along the track; its spray is drawn through the geometry
// renderer after the water. The picture goes to snapshots/wakes_on_water.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/SprayParticles.h"
#include "engine/water/WaterSurroundings.h"
#include "tests/engine/wakes/WakeTestSupport.h"
#include "tests/engine/waterrender/WaterGL_support.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/WaterAssets.h"

namespace {

class WakesOnWaterTest : public WaterGLTest {
protected:
  void SetUp() override {
    WaterGLTest::SetUp();
    if (IsSkipped()) return;
    std::ofstream(folder_ / "data" / kTrailTextureFile, std::ios::binary) << MakeTrailTga();
    std::ofstream(folder_ / "data" / kWaterParticleTextureFile, std::ios::binary) << MakeWaterParticleTga();
    std::ofstream(folder_ / "data" / kWaterParticleMetadataFile) << kWaterParticleMetadata;
    const std::string shaders = folder_.string() + "/data/shaders/";
    classes_ = std::make_unique<TGraphicClassManager>(shaders, shaders + "GraphicClasses.xml");
    renderer_ = std::make_unique<TGeometryRenderer>(classes_.get());
  }
  void TearDown() override {
    craft_.reset();
    water_.reset();
    renderer_.reset();
    classes_.reset();
    SetSprayFrameTimeSource(nullptr);
    WaterGLTest::TearDown();
  }

  std::unique_ptr<TGraphicClassManager> classes_;
  std::unique_ptr<TGeometryRenderer> renderer_;
  std::unique_ptr<TProjGridWater> water_;
  std::unique_ptr<TCraftOnWater> craft_;
};

// Where a world point lands in the snapshot (rows bottom-up, as read back).
void Project(const TCamera& camera, const TVec3& p, int width, int height, int& x, int& y) {
  TMat4 vp;
  camera.GetViewProjectionMatrix(vp);
  TVec4 clip;
  Vec4Transform({p.x, p.y, p.z, 1.0f}, vp, clip);
  x = int((clip.x / clip.w * 0.5f + 0.5f) * float(width));
  y = int((clip.y / clip.w * 0.5f + 0.5f) * float(height));
}

}  // namespace

TEST_F(WakesOnWaterTest, TheWakeWhitensTheSeaAlongTheTrackAndTheSprayFliesBesideTheCraft) {
  water_ = std::make_unique<TProjGridWater>(engineIni_.get());
  water_->Setup(WavesFile(), kTestPoints, kBeachMeshFile, kTestFrames, kTestGridSize, 1.0f, 0.0f);
  ASSERT_TRUE(water_->Initialized());
  // The wake list hands its pass to the water by default.
  ASSERT_TRUE(WaterSurroundings().DrawAllWakes);
  craft_ = std::make_unique<TCraftOnWater>();
  TCraftOnWater& craft = *craft_;
  SetCurrentWater(water_.get());
  TSprayParticles* spray = TSprayParticles::Create(&craft.node, "spray");
  spray->SprayTexture = textures_->GetTexture(kWaterParticleTextureFile);

  constexpr float dt = 1.0f / 30.0f, speed = 20.0f, radius = 13.0f;
  SetSprayFrameTimeSource([] { return double(dt); });
  PlaceCamera({0, -25, 22}, 30.0f);
  float heading = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    craft.stub->Velocity = {speed * std::cos(heading), speed * std::sin(heading), 0.0f};
    craft.Frame(dt);
    heading += speed / radius * dt;
    const TVec3 p = craft.node.GetWorldPosition();
    const TVec3 d{std::cos(heading), std::sin(heading), 0.0f};
    const TVec3 side = Vec3Scale(Vec3Cross(d, Vec3ZAxis), frame % 2 ? 1.0f : -1.0f);
    if (TSprayCorner* c = spray->NewBurst(1.0f, 1.0f)) {
      const TVec3 base = Vec3Add(p, Vec3Scale(side, 0.8f));
      const TVec3 out = Vec3Add(Vec3Scale(side, 4.0f), TVec3{0, 0, 6.0f});
      c[0] = {Vec3Sub(base, Vec3Scale(d, 1.2f)), {}, {}};
      c[1] = {Vec3Add(base, Vec3Scale(d, 1.2f)), {}, {}};
      c[2] = {Vec3Add(c[1].Position, TVec3{0, 0, 1.0f}), out, {0, 0, -4.9f}};
      c[3] = {Vec3Add(c[0].Position, TVec3{0, 0, 1.0f}), out, {0, 0, -4.9f}};
    }
    camera_.Apply();
    water_->RenderTextures();
    ClearToSky();
    glDepthMask(GL_FALSE);
    water_->Render(dt);
    glDepthMask(GL_TRUE);
    // As the scene draw does after the water: the main case again, the camera's view.
    classes_->SetRenderCase(rcAboveWater);
    camera_.Apply();
    renderer_->Clear();
    DrawAllSprayParticles();
    renderer_->DrawAll();
  }
  glFinish();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("wakes_on_water");

  // Open sea at the circle's centre; foam along the track a quarter turn and more behind the
  // craft (the band's streaks and edges), and spray at the craft.
  int x = 0, y = 0;
  Project(camera_, {0, radius, 0}, shot.Width(), shot.Height(), x, y);
  const TMeanColour sea = MeanColour(shot, x - 3, y - 3, x + 4, y + 4);
  const auto foamNear = [&](int cx, int cy, int reach) {
    int hits = 0;
    for (int py = std::max(cy - reach, 0); py <= std::min(cy + reach, shot.Height() - 1); ++py)
      for (int px = std::max(cx - reach, 0); px <= std::min(cx + reach, shot.Width() - 1); ++px) {
        const TSnapshotPixel p = shot.At(px, py);
        if (p.r > sea.r + 50 && p.g > sea.g + 40) ++hits;
      }
    return hits;
  };
  EXPECT_EQ(foamNear(x, y, 3), 0) << "open sea at the centre";
  int foamy = 0;
  for (float a : {0.6f, 0.8f, 1.0f, 1.2f}) {
    const float back = heading - a * 3.14159f / 2.0f;
    Project(camera_, {radius * std::sin(back), radius - radius * std::cos(back), 0}, shot.Width(), shot.Height(), x, y);
    if (foamNear(x, y, 8) > 0) ++foamy;
  }
  EXPECT_GE(foamy, 3) << "sea " << sea.r << "," << sea.g << "," << sea.b;
  Project(camera_, Vec3Add(craft.node.GetWorldPosition(), TVec3{0, 0, 1.5f}), shot.Width(), shot.Height(), x, y);
  EXPECT_GT(foamNear(x, y, 12), 20) << "spray at the craft";
}

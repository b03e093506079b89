// The projected-grid water's normal-map pass on the shipped venue (island scene, noon "Nature"
// file, the shipped quality settings), drawn once on the fine grid and once on the coarse half
// grid from the same camera at the same wave phase. Both grids cover the same quad of the water
// plane, so the normal map and the surface come out the same but for rounding: a normal one
// step off here and there, which may tip a reflection lookup across an edge in a few pixels.
// Skipped without a GL display.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/environment/Nature.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/Camera.h"
#include "engine/water/ProjGridWater.h"
#include "tests/engine/waterrender/ShippedSea.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kWidth = 480, kHeight = 270;

// How far two pictures of the same size are apart, pixel by pixel over the first `channels`
// channels: the largest difference, the share of pixels beyond the tolerance of 3 and, per
// pixel, the largest difference.
struct TDifference {
  int largest = 0;
  double beyondTolerance = 0;
  std::vector<int> perPixel;
};

TDifference Compare(const TSnapshot& a, const TSnapshot& b, int channels) {
  TDifference d;
  size_t beyond = 0;
  const std::vector<uint8_t>&pa = a.Rgba(), &pb = b.Rgba();
  for (size_t i = 0; i + 3 < pa.size(); i += 4) {
    int delta = 0;
    for (int c = 0; c < channels; ++c) delta = std::max(delta, std::abs(int(pa[i + c]) - int(pb[i + c])));
    d.perPixel.push_back(delta);
    d.largest = std::max(d.largest, delta);
    if (delta > 3) ++beyond;
  }
  d.beyondTolerance = d.perPixel.empty() ? 0.0 : double(beyond) / double(d.perPixel.size());
  return d;
}

// The per-pixel difference as a grey picture for people: 32 levels a step, white from 8 on.
void WriteDifference(const TDifference& d, int width, int height, const std::string& name) {
  std::vector<uint8_t> grey;
  for (int delta : d.perPixel) {
    const uint8_t v = uint8_t(std::min(255, delta * 32));
    grey.insert(grey.end(), {v, v, v, 255});
  }
  glUseProgram(0);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glWindowPos2i(0, 0);
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, grey.data());
  glPopAttrib();
  TSnapshot::Read(width, height).WritePng(name);
}

class NormalMapGridTest : public ShippedSeaTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }

  struct TVariant {
    TSnapshot surface, normals;
  };
  // One engine frame with the normal map drawn on the chosen grid, from the same wave phase.
  TVariant Draw(TProjGridWater& water, bool fine, const std::string& name) {
    water.NormalMapOnFineGrid = fine;
    TVariant v{Frame(water), {}};
    v.surface.WritePng("waterrender_normalmap_" + name + "_surface");
    // The normal map as it lies in its target (x, y of the normal in red and green, the Fresnel
    // weight in blue, the foam in alpha).
    TTextureRenderTarget& target = *water.NormalMapTarget;
    TRenderTargetScope scope(target);
    v.normals = TSnapshot::Read(target.GetWidth(), target.GetHeight());
    // The PNG shows the colours only: the foam in alpha would make most of it see-through.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    TSnapshot::Read(target.GetWidth(), target.GetHeight()).WritePng("waterrender_normalmap_" + name);
    return v;
  }
};

TEST_F(NormalMapGridTest, FineAndHalfGridDrawTheSameNormalMap) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEngine& engine = *Engine();
  TProjGridWater* water = nullptr;
  TScene* root = BuildShippedSea(water);
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(water->NormalMapTarget->Method(), rtmFramebuffer);

  // On the water east of the island, looking across the sea past it to the horizon: near
  // water, the island's shore and the far sea where the grid's rows crowd together.
  TCamera* camera = root->CreateChild<TCamera>("Camera");
  camera->SetFarPlane(1500);
  const TVec3 position{150, -60, 6}, target{40, 0, 4};
  TVec3 direction = target - position;
  Vec3Normalize(direction);
  TVec3 right = Vec3Cross(direction, Vec3ZAxis);
  Vec3Normalize(right);
  camera->SetPosition(position);
  camera->SetOrientation(direction, Vec3Cross(right, direction));
  camera->UpdateWorld(true);
  engine.SetCamera(camera);

  const TVariant fine = Draw(*water, true, "fine");
  const TVariant half = Draw(*water, false, "half");
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ASSERT_TRUE(water->Projector().Visible);

  // The map is not the clear colour alone: the grid covered it.
  const double covered = fine.normals.Coverage([](const TSnapshotPixel& p) { return p.a != 0 || p.b != 255; });
  EXPECT_GT(covered, 0.3);

  // The foam in alpha counts as much as the normal and the Fresnel weight.
  const TDifference normals = Compare(fine.normals, half.normals, 4);
  const TDifference surface = Compare(fine.surface, half.surface, 3);
  WriteDifference(surface, kWidth, kHeight, "waterrender_normalmap_surface_difference");
  std::printf("normal map: largest difference %d, %.6f of the texels beyond 3; "
              "surface: largest %d, %.6f of the pixels beyond 3\n",
              normals.largest, normals.beyondTolerance, surface.largest, surface.beyondTolerance);
  EXPECT_LE(normals.largest, 3);
  EXPECT_LE(surface.beyondTolerance, 0.001);
}

}  // namespace

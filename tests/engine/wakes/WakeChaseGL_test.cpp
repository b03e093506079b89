// Wakes on the shipped sea, seen as a player sees them: the island venue under the noon "Nature"
// file, two craft running north at race speed over the first race's track, and the chase camera
// behind the near one at its height over the water, at 1280 x 720. The picture goes to
// snapshots/wakes_chase_at_speed.png.
//
// The wake must read as churned water that fades into the sea. What the water draws it from is
// the wave height map: the frame is drawn once with the wakes and once without, from the same
// camera at the same wave phase, and the difference along lines across and along each band is
// what the wake adds. Across, it must rise from nothing at the band's border, with no step; along
// the band, the waves must go on under it rather than be levelled to a flat channel.
// Skipped without a GL display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/Camera.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterSurroundings.h"
#include "tests/engine/wakes/WakeHeightMap.h"
#include "tests/engine/wakes/WakeTestSupport.h"
#include "tests/engine/waterrender/ShippedSea.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kChaseWidth = 1280, kChaseHeight = 720;
constexpr float kSpeed = 22.0f;  // m/s, a racing craft's
constexpr float kFrameDt = 1.0f / 30.0f;

class WakeChaseTest : public ShippedSeaTest {
protected:
  void WindowSize(int& width, int& height) override { width = kChaseWidth, height = kChaseHeight; }
  void TearDown() override {
    near_.reset();
    ahead_.reset();
    WaterSurroundings().DrawAllWakes = &::DrawAllWakes;
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<TCraftOnWater> near_, ahead_;
};

TEST_F(WakeChaseTest, TheWakeBehindACraftAtSpeedFadesIntoTheSeaWithoutASteppedBorder) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEngine& engine = *Engine();
  TProjGridWater* water = nullptr;
  TScene* root = BuildShippedSea(water);
  ASSERT_NE(water, nullptr);

  // Two craft running north on the track south of the island: the camera's own, and one
  // 20 m ahead and 11 m to the left whose wake runs back past the camera.
  near_ = std::make_unique<TCraftOnWater>();
  ahead_ = std::make_unique<TCraftOnWater>();
  near_->node.SetPosition({0, -400, 0});
  ahead_->node.SetPosition({-11, -380, 0});
  SetCurrentWater(water);
  for (TCraftOnWater* craft : {near_.get(), ahead_.get()}) {
    craft->stub->Velocity = {0, kSpeed, 0};
    craft->node.UpdateWorld(true);
    craft->Run(3.0f, kFrameDt);
    ASSERT_GT(craft->Emitor().SectionCount, 40);
  }

  // The chase camera at speed: 10 m behind the craft, at the least height it keeps over the
  // waves (their top plus its near distance), looking along the heading; its lens is the game's.
  const TVec3 craft = near_->node.GetWorldPosition();
  TCamera* camera = root->CreateChild<TCamera>("Camera");
  camera->SetFovY(60);
  camera->SetNearPlane(1.0f);
  camera->SetFarPlane(500);
  camera->SetPosition({craft.x, craft.y - 10.0f, water->MaxLevel + 1.0f});
  camera->SetOrientation({0, 1, 0}, {0, 0, 1});
  camera->UpdateWorld(true);
  engine.SetCamera(camera);

  const TSnapshot shot = Frame(*water);
  shot.WritePng("wakes_chase_at_speed");
  ASSERT_TRUE(water->Projector().Visible);
  const TMat4 worldToMap = Mat4Multiply(water->ViewNoRoll, camera->GetProjectionMatrix());
  const TWakeHeightMap withWakes(*water->WaveHeightTarget, worldToMap, water->Level);
  WaterSurroundings().DrawAllWakes = nullptr;
  Frame(*water);
  const TWakeHeightMap sea(*water->WaveHeightTarget, worldToMap, water->Level);
  WaterSurroundings().DrawAllWakes = &::DrawAllWakes;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The picture: sea and sky, not black; the wake 6 m behind the craft whiter than the sea 4 m
  // beside it.
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.b > 60; }), 0.8);
  TMat4 viewProjection;
  camera->GetViewProjectionMatrix(viewProjection);
  const auto brightness = [&](const TVec3& p) {
    TVec4 clip;
    Vec4Transform({p.x, p.y, water->Level, 1.0f}, viewProjection, clip);
    const int cx = int((clip.x / clip.w * 0.5f + 0.5f) * kChaseWidth);
    const int cy = int((clip.y / clip.w * 0.5f + 0.5f) * kChaseHeight);
    double sum = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        const TSnapshotPixel q = shot.At(std::clamp(x, 0, kChaseWidth - 1), std::clamp(y, 0, kChaseHeight - 1));
        sum += q.r + q.g + q.b;
      }
    return sum / (81 * 3);
  };
  const double wake = brightness({craft.x, craft.y - 6.0f, 0}), beside = brightness({craft.x + 4.0f, craft.y - 6.0f, 0});
  std::printf("picture: wake %.0f, sea beside it %.0f\n", wake, beside);
  EXPECT_GT(wake, beside + 30);

  struct TCase {
    const char* name;
    TCraftOnWater* craft;
    float behind;  // metres behind the craft the line crosses its band
  };
  for (const TCase& c : {TCase{"near craft", near_.get(), 5.0f}, TCase{"craft ahead", ahead_.get(), 8.0f},
                         TCase{"craft ahead, further back", ahead_.get(), 12.0f}}) {
    SCOPED_TRACE(c.name);
    const TVec3 p = c.craft->node.GetWorldPosition();
    // Across the band, 5 cm a step, well past its border on either side.
    std::vector<float> rise;
    for (const TVec3& q : WakeTestLine({p.x - 4.5f, p.y - c.behind, 0}, {p.x + 4.5f, p.y - c.behind, 0}, 181)) {
      const float a = withWakes.At(q), b = sea.At(q);
      ASSERT_FALSE(std::isnan(a) || std::isnan(b)) << "the line leaves the map at " << q.x << ", " << q.y;
      rise.push_back(a - b);
    }
    const float peak = *std::max_element(rise.begin(), rise.end());
    // The band's borders: from each end of the line in to where the wake first reaches a quarter
    // of its height (inside, the churn may rise and fall as it likes).
    const auto half = [&](const auto& begin, const auto& end) {
      return std::find_if(begin, end, [&](float r) { return r >= 0.25f * peak; });
    };
    const size_t left = size_t(half(rise.begin(), rise.end()) - rise.begin());
    const size_t right = rise.size() - 1 - size_t(half(rise.rbegin(), rise.rend()) - rise.rbegin());
    float step = 0;
    for (size_t i = 1; i < rise.size(); ++i)
      if (i <= left || i > right) step = std::max(step, std::fabs(rise[i] - rise[i - 1]));
    std::printf("%s, %.0f m behind: peak %.3f, largest step at the borders %.3f\n", c.name, c.behind, peak, step);
    // The wake is there, and it is open sea at the line's ends.
    EXPECT_GT(peak, 0.03f);
    EXPECT_LT(std::fabs(rise.front()), 0.005f);
    EXPECT_LT(std::fabs(rise.back()), 0.005f);
    // No wall: at the borders, 5 cm further in never adds more than a fifth of the wake's height.
    EXPECT_LT(step, 0.2f * peak);
  }

  // Along the ahead craft's track: the waves under the band keep their relief. The slope of
  // what the wake adds against the sea's own height is how much of the waves it levels.
  const TVec3 p = ahead_->node.GetWorldPosition();
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int n = 0;
  for (const TVec3& q : WakeTestLine({p.x, p.y - 4.0f, 0}, {p.x, p.y - 16.0f, 0}, 121)) {
    const double h = sea.At(q), r = withWakes.At(q) - h;
    if (std::isnan(h) || std::isnan(r)) continue;
    sx += h, sy += r, sxx += h * h, sxy += h * r, ++n;
  }
  ASSERT_GT(n, 110);
  const double variance = sxx / n - (sx / n) * (sx / n);
  ASSERT_GT(variance, 1e-5) << "no waves along the track to keep";
  const double levelled = -(sxy / n - (sx / n) * (sy / n)) / variance;
  std::printf("waves levelled under the band: %.2f\n", levelled);
  EXPECT_LT(levelled, 0.25);
}

}  // namespace

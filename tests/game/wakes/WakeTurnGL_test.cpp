// The wake in a hard turn, as a player sees it: a free ride on the shipped island at 1280 x 720,
// the throttle held until the craft is at speed, then full lock, so the craft circles tightly and
// its wake lies over its own earlier passes. The chase camera's picture goes to
// snapshots/wakes_chase_in_a_turn.png.
//
// Overlapping passes must look like one pass, as on a straight run: churned water that fades into
// the sea. The frame is drawn once with the wakes and once without, at the same wave phase, so
// what the wake does to the picture and to the wave height map can be told apart from the sea:
// - no pale sheet: little of the water behind the craft is pale and flat, and little of the
//   wake's foam in the wave height map is at its full;
// - no crisp or stepped edge: the foam fades over decimetres, never across half its range
//   within a tenth of a metre (the strips' polygon edges and their steps did);
// - the waves go on under the wake instead of being levelled.
// The wave height map goes to snapshots/wakes_chase_in_a_turn_height_map.png (height in red and
// blue, the wakes' foam in green). A third frame without the spray either,
// wakes_chase_in_a_turn_sea_alone.png, tells the spray's part of the picture from the sea's.
// The program folder's wave frames come from a fixed seed, so the ride and its pictures are the
// same on every run.
// Skipped without a GL display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/physics/PowerBoat.h"
#include "engine/scene/Camera.h"
#include "engine/water/BoatWake.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterSurroundings.h"
#include "game/GameSession.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/race/Player.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "tests/engine/wakes/WakeHeightMap.h"
#include "tests/game/manager/GameGLSupport.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kW = 1280, kH = 720;
// Frames as a machine that draws the sea at 1280 x 720 at about ten a second has them: the wake
// takes a step per drawn frame, so its sections lie metres apart along a tight circle.
constexpr double kFrameTime = 0.1;

class WakeTurnTest : public GameGLTest {
protected:
  void WindowSize(int& width, int& height) override { width = kW, height = kH; }
  void TearDown() override {
    WaterSurroundings().DrawAllWakes = &::DrawAllWakes;
    GameGLTest::TearDown();
  }
  // Logic, physics and the frame list (the wakes) for that long, nothing drawn.
  void Seconds(double seconds) { Steps(int(std::lround(seconds / kFrameTime))); }
};

double Luma(const TSnapshotPixel& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

TEST_F(WakeTurnTest, AHardTurnLeavesChurnedWaterThatFadesIntoTheSeaNotAFlatPaleSheet) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  RandSeed = 1;  // the root seeds it from the clock
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  home->StartRide();
  TRideSession* ride = WaitFor<TRideSession>(100);
  ASSERT_NE(ride, nullptr);
  auto* water = dynamic_cast<TProjGridWater*>(CurrentWater());
  ASSERT_NE(water, nullptr);
  auto& craft = ride->Player()->Craft();

  // Throttle held until at speed, then full left lock for some turns of the circle.
  Key(VK_UP, true);
  Seconds(6.0);
  const float straightSpeed = craft.PowerBoat().Speed * 3.6f;
  Key(VK_LEFT, true);
  Seconds(5.0);
  Frames(3);
  // On, until the circle brings the wake's earlier passes into view before the camera.
  auto* water0 = dynamic_cast<TProjGridWater*>(CurrentWater());
  ASSERT_NE(water0, nullptr);
  for (int tries = 0; tries < 30; ++tries) {
    const TWakeHeightMap map(*water0->WaveHeightTarget,
                             Mat4Multiply(water0->ViewNoRoll, ride->Camera()->GetProjectionMatrix()), water0->Level);
    const TVec3 c = craft.Node().GetWorldPosition();
    int seen = 0;
    for (float dy = -35.0f; dy <= 35.0f; dy += 0.5f)
      for (float dx = -35.0f; dx <= 35.0f; dx += 0.5f) seen += map.FoamAt({c.x + dx, c.y + dy, 0}) > 0.05f;
    if (seen > 150) break;
    Seconds(0.2);
    Frames(1);
  }
  const float turnSpeed = craft.PowerBoat().Speed * 3.6f;
  std::printf("speed: %.0f km/h straight, %.0f km/h in the turn\n", straightSpeed, turnSpeed);
  ASSERT_GT(straightSpeed, 50.0f);
  ASSERT_GT(turnSpeed, 30.0f);

  // The same frame with and without the wakes: the waves, craft and camera held still.
  Engine()->physicsPaused = true;
  const double drift = water->Drift;
  const auto phase = water->Phase;
  TGameCamera* camera = ride->Camera();
  ASSERT_NE(camera, nullptr);
  const auto worldToMap = [&] { return Mat4Multiply(water->ViewNoRoll, camera->GetProjectionMatrix()); };
  Frames(1);
  const TSnapshot shot = TSnapshot::Read(kW, kH);
  shot.WritePng("wakes_chase_in_a_turn");
  const TWakeHeightMap withWakes(*water->WaveHeightTarget, worldToMap(), water->Level);
  {
    // The wave height map as it was drawn: the height in red and blue, the wakes' foam in green.
    const int w = water->WaveHeightTarget->GetWidth(), h = water->WaveHeightTarget->GetHeight();
    std::vector<float> texels(size_t(w) * size_t(h) * 4);
    {
      TRenderTargetScope scope(*water->WaveHeightTarget);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
    }
    std::vector<uint8_t> rgba(texels.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float* t = &texels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
        uint8_t* o = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        o[0] = o[2] = byte(t[0]), o[1] = byte(t[1]), o[3] = 255;
      }
    TSnapshot::FromTopDownRgba(w, h, rgba).WritePng("wakes_chase_in_a_turn_height_map");
  }
  WaterSurroundings().DrawAllWakes = nullptr;
  water->Drift = float(drift);
  water->Phase = phase;
  Frames(1);
  const TSnapshot bare = TSnapshot::Read(kW, kH);
  bare.WritePng("wakes_chase_in_a_turn_without_wakes");
  const TWakeHeightMap sea(*water->WaveHeightTarget, worldToMap(), water->Level);
  {
    // The sea alone: neither wakes nor spray.
    auto queue = Engine()->SceneDraw.QueueParticles;
    Engine()->SceneDraw.QueueParticles = [] {};
    water->Drift = float(drift);
    water->Phase = phase;
    Frames(1);
    TSnapshot::Read(kW, kH).WritePng("wakes_chase_in_a_turn_sea_alone");
    Engine()->SceneDraw.QueueParticles = queue;
  }
  WaterSurroundings().DrawAllWakes = &::DrawAllWakes;
  Engine()->physicsPaused = false;

  // The water in front of the camera: the lower part of the picture, up to well below the
  // horizon, without the speed gauge's corner and the craft (its spray is not the wake's).
  TMat4 viewProjection;
  camera->GetViewProjectionMatrix(viewProjection);
  const TVec3 at = craft.Node().GetWorldPosition();
  TVec4 clip;
  Vec4Transform({at.x, at.y, water->Level, 1.0f}, viewProjection, clip);
  const int craftX = int((clip.x / clip.w * 0.5f + 0.5f) * kW), craftY = int((clip.y / clip.w * 0.5f + 0.5f) * kH);
  const auto inWater = [&](int x, int y) {
    if (y >= kH * 45 / 100 || y < 8) return false;
    if (x > kW - 260 && y < 200) return false;      // the speed gauge
    if (x > kW / 2 - 480 && x < kW / 2 + 480 && y < 60) return false;  // the turbo bar
    return std::abs(x - craftX) > 150 || y > craftY + 140 || y < craftY - 60;
  };
  // What the wake adds to the picture's brightness.
  std::vector<float> added(size_t(kW) * kH, 0.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) added[size_t(y) * kW + size_t(x)] = float(Luma(shot.At(x, y)) - Luma(bare.At(x, y)));
  const auto addedAt = [&](int x, int y) { return added[size_t(y) * kW + size_t(x)]; };

  // The wake is there and whitens the water.
  int whitened = 0, water_ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (inWater(x, y)) ++water_, whitened += addedAt(x, y) > 25.0f;
  const double whitenedShare = double(whitened) / water_;

  // Pale sheet: 16-pixel blocks of the water that are pale and even (churned water is streaked).
  int blocks = 0, sheets = 0;
  for (int by = 0; by + 16 <= kH; by += 16)
    for (int bx = 0; bx + 16 <= kW; bx += 16) {
      if (!inWater(bx, by) || !inWater(bx + 15, by + 15) || !inWater(bx, by + 15) || !inWater(bx + 15, by)) continue;
      double sum = 0, sq = 0, wake = 0;
      for (int y = by; y < by + 16; ++y)
        for (int x = bx; x < bx + 16; ++x) {
          const double l = Luma(shot.At(x, y));
          sum += l, sq += l * l, wake += addedAt(x, y);
        }
      const double mean = sum / 256, sd = std::sqrt(std::max(0.0, sq / 256 - mean * mean));
      ++blocks;
      sheets += mean > 165.0 && sd < 7.0 && wake / 256 > 25.0;
    }
  const double sheetShare = double(sheets) / std::max(blocks, 1);


  // The height map over the ground the craft circled: its wake foam, and what the wake adds to
  // the height, against the sea's own height.
  int foamy = 0, saturated = 0, steep = 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int n = 0;
  constexpr float kStep = 0.1f;
  for (float dy = -35.0f; dy <= 35.0f; dy += kStep)
    for (float dx = -35.0f; dx <= 35.0f; dx += kStep) {
      const TVec3 p{at.x + dx, at.y + dy, 0}, q{at.x + dx + kStep, at.y + dy, 0}, r{at.x + dx, at.y + dy + kStep, 0};
      const float f = withWakes.FoamAt(p), fq = withWakes.FoamAt(q), fr = withWakes.FoamAt(r);
      const float h = sea.At(p), rise = withWakes.At(p) - h;
      if (std::isnan(f) || std::isnan(fq) || std::isnan(fr) || std::isnan(h) || std::isnan(rise)) continue;
      // Under the craft's hull the band starts from its bow; the picture does not show it.
      if (f > 0.05f && std::hypot(dx, dy) > 4.0f) {
        ++foamy;
        saturated += f >= 0.98f;
        // A step of a tenth of a metre that crosses half of the whole range of foam.
        steep += std::max(std::fabs(fq - f), std::fabs(fr - f)) > 0.5f;
        sx += h, sy += rise, sxx += h * h, sxy += h * rise, ++n;
      }
    }
  ASSERT_GT(n, 500) << "no wake in the height map around the craft";
  const double variance = sxx / n - (sx / n) * (sx / n);
  const double levelled = variance > 1e-6 ? -(sxy / n - (sx / n) * (sy / n)) / variance : 0.0;
  const double saturatedShare = double(saturated) / foamy, steepShare = double(steep) / foamy;

  std::printf("picture: water whitened %.3f, pale flat blocks %.3f (%d of %d)\n", whitenedShare, sheetShare, sheets,
              blocks);
  std::printf("height map: foamy %d, saturated %.3f, steep %.4f, levelled %.2f\n", foamy, saturatedShare,
              steepShare, levelled);

  EXPECT_GT(whitenedShare, 0.05) << "the wake should be seen behind the craft";
  RecordProperty("PaleFlatBlocks", std::to_string(sheetShare));
  EXPECT_LT(sheetShare, 0.02) << "pale, even sheets lie on the water behind the craft";
  EXPECT_LT(saturatedShare, 0.05) << "the wake's foam saturates";
  EXPECT_LT(steepShare, 0.002) << "the foam ends in crisp or stepped edges";
  EXPECT_LT(levelled, 0.25) << "the waves are levelled under the wake";
}

}  // namespace

/*
 * Tests TWaveGenerator, which keeps integer points on a square grid that wraps at its edges and
 * writes a value per texel from their wrapped distances into Map. PlacePoints draws the points and
 * ComputeMap fills Map. A normalising call on a generator whose MaxValue is still 0 sets MaxValue;
 * later calls divide by that value and clip at 1. AnimatePoints moves the points so that after
 * frameCount steps they are back where they started.
 */
#include <algorithm>
#include <cmath>

#include "WaterTestSupport.h"
#include "platform/Exception.h"
#include "platform/Random.h"

namespace {

// Map is stored row by row, Size texels to a row.
float At(const TWaveGenerator& g, int x, int y) { return g.Map[x + y * g.Size]; }

TEST(WaveGenerator, PlacesIntegerPointsOnTheGrid) {
  RandSeed = 7;
  TWaveGenerator g(16);
  g.PlacePoints(50);
  ASSERT_EQ(g.PointCount, 50);
  ASSERT_EQ(g.Points.size(), 50u);
  EXPECT_EQ(g.MapLength, 256);
  for (const TWavePoint& p : g.Points) {
    EXPECT_TRUE(p.x >= 0 && p.x < 16 && p.x == std::floor(p.x));
    EXPECT_TRUE(p.y >= 0 && p.y < 16 && p.y == std::floor(p.y));
    EXPECT_EQ(p.r, 0.0f);
  }
  // x is drawn before y, point after point.
  RandSeed = 7;
  // Reseeding to 7 and drawing again replays the first point's coordinates.
  EXPECT_EQ(g.Points[0].x, static_cast<float>(Random(16)));
  EXPECT_EQ(g.Points[0].y, static_cast<float>(Random(16)));
}

TEST(WaveGenerator, RawDistancesOnTheTorus) {
  // With MaxValue still 0 the map keeps its raw values.
  TWaveGenerator g(4);
  g.Points = {{0, 0, 0}};
  g.PointCount = 1;
  g.ComputeMap(false);
  const float second = std::sqrt(64.0f);  // no second point: F2 stays N^3
  EXPECT_EQ(At(g, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(At(g, 2, 0), 2.0f * second);  // exactly N/2 away keeps that distance
  EXPECT_FLOAT_EQ(At(g, 3, 0), 1.0f * second);  // 3 away wraps to 1
  // (3, 3) wraps to (1, 1), at distance sqrt 2, while (2, 2) stays at sqrt 8.
  EXPECT_FLOAT_EQ(At(g, 3, 3), std::sqrt(2.0f) * second);
  EXPECT_FLOAT_EQ(At(g, 2, 2), std::sqrt(8.0f) * second);
}

TEST(WaveGenerator, OnePointNormalisesToZeroAtThePointAndOneAtTheFarthest) {
  TWaveGenerator g(8);
  g.Points = {{5, 2, 0}};
  g.PointCount = 1;
  // On an 8 grid no texel is more than 4 away on an axis, so (1, 6), 4 away on both, is the
  // farthest and maps to 1.
  g.ComputeMap(true);
  EXPECT_EQ(At(g, 5, 2), 0.0f);
  EXPECT_EQ(At(g, 1, 6), 1.0f);  // 4 away on both axes
  for (float v : g.Map) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST(WaveGenerator, TwoPointsOnOneTexelGiveZeroThere) {
  TWaveGenerator g(8);
  g.Points = {{3, 3, 0}, {3, 3, 0}, {6, 1, 0}};
  g.PointCount = 3;
  g.ComputeMap(true);
  // Two points on (3, 3) make the nearest distance there 0, so the value there is 0.
  EXPECT_EQ(At(g, 3, 3), 0.0f);
  EXPECT_GT(At(g, 0, 6), 0.0f);
}

TEST(WaveGenerator, AllZeroMapIsNotNormalised) {
  TWaveGenerator g(1);
  g.PlacePoints(1);
  // With one texel every distance is 0, so MaxValue stays 0 and Map is left unscaled.
  g.ComputeMap(true);
  EXPECT_EQ(g.MaxValue, 0.0f);
  EXPECT_EQ(g.Map[0], 0.0f);  // not NaN
}

TEST(WaveGenerator, PointsReturnAfterFrameCountSteps) {
  RandSeed = 99;
  TWaveGenerator g(64);
  g.PlacePoints(9);
  const auto start = g.Points;
  // On a 64 grid with 16 frames each step is 64 / 16 = 4 texels. Odd-indexed points move along x
  // and even ones along y, and 16 steps add 64, which wraps back exactly.
  g.AnimatePoints(0, 16);  // step 4
  for (size_t k = 0; k < start.size(); ++k) {
    const bool alongX = k % 2 == 1;
    EXPECT_EQ(g.Points[k].x, alongX ? std::fmod(start[k].x + 4, 64.0f) : start[k].x);
    EXPECT_EQ(g.Points[k].y, alongX ? start[k].y : std::fmod(start[k].y + 4, 64.0f));
  }
  for (int i = 1; i < 16; ++i) g.AnimatePoints(i, 16);
  for (size_t k = 0; k < start.size(); ++k) {
    EXPECT_EQ(g.Points[k].x, start[k].x);
    EXPECT_EQ(g.Points[k].y, start[k].y);
  }
  EXPECT_THROW(g.AnimatePoints(0, 0), EEngineError);
}

TEST(WaveGenerator, LaterFramesClipAboveTheFirstFramesMaximum) {
  // Frame 0: an even lattice (small distances everywhere). Then a tight cluster that leaves
  // far texels with larger raw values, normalised by frame 0's maximum.
  const std::vector<TWavePoint> close = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}};
  const std::vector<TWavePoint> spread = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
  TWaveGenerator alone(16);
  alone.Points = spread;
  alone.ComputeMap(true);  // spread normalised by its own maximum
  const float spreadMax = alone.MaxValue;

  TWaveGenerator g(16);
  g.Points = close;
  g.ComputeMap(true);
  const float firstMax = g.MaxValue;
  ASSERT_LT(firstMax, spreadMax);
  g.Points = spread;
  g.ComputeMap(false);
  // A call without normalising keeps the first frame's MaxValue.
  EXPECT_EQ(g.MaxValue, firstMax);
  int clipped = 0;
  for (int i = 0; i < g.MapLength; ++i) {
    const float raw = alone.Map[i] * spreadMax;
    ASSERT_LE(g.Map[i], 1.0f);
    // Texels within 0.01 % of the threshold are skipped, so rounding cannot put them on the wrong
    // side.
    if (raw > firstMax * 1.0001f) {
      EXPECT_EQ(g.Map[i], 1.0f);
      ++clipped;
    } else if (raw < firstMax * 0.9999f) {
      EXPECT_NEAR(g.Map[i], raw / firstMax, 1e-5f);
    }
  }
  EXPECT_GT(clipped, 0);
}

TEST(WaveGenerator, RejectsAnEmptyGrid) {
  // Grid sizes of 0 and below are rejected.
  EXPECT_THROW(TWaveGenerator(0), EEngineError);
  EXPECT_THROW(TWaveGenerator(-3), EEngineError);
}

}  // namespace

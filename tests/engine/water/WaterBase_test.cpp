/*
 * Exercises the shared water base through TTestWater, whose Render only calls Animate, so the wave
 * model runs without GL. The fixture builds two 4 x 4 frames by hand. The tests sample them
 * through GetWaveHeight and GetWaveNormal, step the phases with Render and Animate, and check the
 * beach term against a stub ground and the wake term read from the wake image around the global
 * WaterFocusPoint. Initialize must run before the fields are set, because it overwrites the phase
 * and drift speeds.
 */
#include <cmath>
#include <limits>

#include "WaterTestSupport.h"
#include "platform/Exception.h"

namespace {

// Frame 0 holds (x + 4y) / 32, frame 1 the same plus 0.5, on a 4 x 4 grid.
float F0(int x, int y) { return (x + 4 * y) / 32.0f; }
// F1 is F0 plus 0.5 everywhere, so a blend towards frame 1 by a fraction f shows as an offset of
// 0.5 * f.
float F1(int x, int y) { return 0.5f + (x + 4 * y) / 32.0f; }

// Level 10, range 2 (metric = (h - 0.5) * 4); one tile is 4 m, so a texel is 1 m.
class HandBuiltWater : public ::testing::Test {
protected:
  void SetUp() override {
    // Initialize comes first because it resets PhaseSpeed to 12, 20, 3 and DriftSpeed to 0.01,
    // which the animation test counts on.
    water.Initialize(10.0f, 2.0f);
    // An inverse size of 0.25 makes one tile 4 m, so with GridSize 4 a coordinate in metres is a
    // texel index.
    water.WavesInvSize1 = 0.25f;
    water.HeightMult = 1.0f;
    water.GridSize = 4;
    water.FrameCount = 2;
    water.Frames.assign(2, std::vector<float>(16));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        water.Frames[0][x + 4 * y] = F0(x, y);
        water.Frames[1][x + 4 * y] = F1(x, y);
      }
  }
  // WaterFocusPoint is global and the wake test moves it; resetting it keeps one test's focus
  // point out of the next.
  void TearDown() override { WaterFocusPoint = {0.0f, 0.0f, 0.0f}; }

  TTestWater water;
};

struct HeightCase {
  const char* name;
  float x, y;
  float phase;
  float drift;
  float blend, mult;
  bool normalized;
  float expected;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Worked traces: -1000001 = -250001 * 4 + 3 and -1000002 = -250001 * 4 + 2, so the far negative
// point reads texel (3, 2). Ties round half to even, so 1.5 and 2.5 both give column 2, -2.5 gives
// -2, which wraps to 2, and 3.5 rounds to 4, which wraps to 0. A phase of 1.5 reads frame 1
// blended halfway back to frame 0, giving F1 - 0.5 * 0.5. A drift of 0.25 tile is one texel on
// each axis.
const HeightCase kHeightCases[] = {
    {"origin", 0, 0, 0, 0, 0, 1, true, F0(0, 0)},
    {"texel", 1, 2, 0, 0, 0, 1, true, F0(1, 2)},
    {"negative x wraps", -1, 0, 0, 0, 0, 1, true, F0(3, 0)},
    {"negative y wraps", 0, -3, 0, 0, 0, 1, true, F0(0, 1)},
    {"far negative stays in range", -1000001, -1000002, 0, 0, 0, 1, true, F0(3, 2)},
    {"huge coordinate stays in range", 1e30f, 0, 0, 0, 0, 1, true, F0(0, 0)},
    {"tie rounds to even (down)", 2.5f, 0, 0, 0, 0, 1, true, F0(2, 0)},
    {"tie rounds to even (up)", 1.5f, 0, 0, 0, 0, 1, true, F0(2, 0)},
    {"negative tie rounds to even", -2.5f, 0, 0, 0, 0, 1, true, F0(2, 0)},
    {"rounding up to N wraps to 0", 3.5f, 1, 0, 0, 0, 1, true, F0(0, 1)},
    {"phase fraction blends to the ceiling frame", 1, 0, 0.25f, 0, 0, 1, true, F0(1, 0) + 0.5f * 0.25f},
    {"integer phase reads one frame", 1, 0, 1.0f, 0, 0, 1, true, F1(1, 0)},
    {"phase past the last frame blends into frame 0", 1, 0, 1.5f, 0, 0, 1, true, F1(1, 0) - 0.25f},
    {"drift shifts both axes", 0, 0, 0, 0.25f, 0, 1, true, F0(1, 1)},
    {"blend and contrast", 1, 2, 0, 0, 0.5f, 2, true, (F0(1, 2) * 0.5f - 0.5f) * 2 + 0.5f},
    {"metric", 1, 2, 0, 0, 0, 1, false, (F0(1, 2) - 0.5f) * 4},
    {"metric at the level", 0, 0, 1.0f, 0, 0, 1, false, 0.0f},
    {"NaN position gives the level", kNaN, 0, 0, 0, 0, 1, true, 0.5f},
    {"infinite position gives the level", 0, -kInf, 0, 0, 0, 1, false, 0.0f},
    {"NaN phase counts as 0", 1, 2, kNaN, 0, 0, 1, true, F0(1, 2)},
};

// Every case sets all four varied fields, so no case inherits the previous one's phase, drift,
// blend or multiplier; the z of 123 shows the height does not depend on it.
TEST_F(HandBuiltWater, HeightCaseTable) {
  for (const HeightCase& c : kHeightCases) {
    SCOPED_TRACE(c.name);
    water.Phase[0] = c.phase;
    water.Drift = c.drift;
    water.WavesBlend = c.blend;
    water.HeightMult = c.mult;
    EXPECT_FLOAT_EQ(water.GetWaveHeight({c.x, c.y, 123.0f}, c.normalized), c.expected);
  }
}

// A water that was never initialised and has no frames reports the mid value 0.5 normalised and 0
// in metres; Clear returns a loaded water to that state.
TEST_F(HandBuiltWater, WithoutFramesTheSurfaceIsTheLevel) {
  TTestWater empty;
  EXPECT_EQ(empty.GetWaveHeight({1, 2, 0}, true), 0.5f);
  EXPECT_EQ(empty.GetWaveHeight({1, 2, 0}, false), 0.0f);
  water.Clear();
  EXPECT_EQ(water.FrameCount, 0);
  EXPECT_TRUE(water.Frames.empty());
  EXPECT_EQ(water.GetWaveHeight({1, 2, 0}, false), 0.0f);
}

struct BeachCase {
  const char* name;
  bool hasGround;
  float ground;
  float surge;
  float beachPhase;
  float expected;
};

// At (1, 0) with drift 0.25 the first layer reads texel (2, 1) of frame 0: 6/32. The beach layer
// ignores the drift and reads texel (1, 0) of the beach channel's floor frame.
const BeachCase kBeachCases[] = {
    {"no ground source", false, 0, 2, 1, F0(2, 1)},
    {"deep water", true, -3, 2, 1, F0(2, 1)},
    {"at the band's lower edge", true, -2, 2, 1, F0(2, 1)},
    {"half way up the band", true, -1, 2, 1, 45.0f / 128.0f},
    {"at the shore line", true, 0, 2, 1, 49.0f / 64.0f},
    {"on land", true, 5, 2, 1, 49.0f / 64.0f},
    {"floor frame of a fractional phase", true, 5, 2, 1.9f, 49.0f / 64.0f},
    {"surge height 0 switches beach waves off", true, 0, 0, 1, F0(2, 1)},
    {"NaN ground is ignored", true, kNaN, 2, 1, F0(2, 1)},
};

TEST_F(HandBuiltWater, BeachTermAgainstTheGround) {
  TStubGround ground;
  water.Drift = 0.25f;
  water.BeachWavesInvSize = 0.25f;
  water.BeachHeightWeight = 0.5f;
  for (const BeachCase& c : kBeachCases) {
    SCOPED_TRACE(c.name);
    ground.Height = c.ground;
    // The scope is rebuilt for each case, so the first case runs with a null source and the stub
    // is unregistered after each case.
    TGroundScope scope(c.hasGround ? &ground : nullptr);
    water.BeachSurgeHeight = c.surge;
    water.Phase[2] = c.beachPhase;
    EXPECT_FLOAT_EQ(water.GetWaveHeight({1, 0, 0}, true), c.expected);
  }
}

TEST_F(HandBuiltWater, WakeTermAroundTheFocusPoint) {
  // Texel (128, 128) is the one under the focus point; (200, 128) lies 28.125 m east of it.
  water.WakeImage()[(128 + 128 * 256) * 3] = 255;
  // 51 / 255 = 0.2. Column 200 lies 72 texels east of the centre, and 28.125 / 72 gives 0.390625 m
  // a texel, so the 256 columns span 100 m.
  water.WakeImage()[(200 + 128 * 256) * 3] = 51;
  water.WakeImage()[(200 + 128 * 256) * 3 + 1] = 255;  // only the red byte counts
  WaterFocusPoint = {1000.0f, -500.0f, 7.0f};
  const float base = water.GetWaveHeight({0, 0, 0}, true);  // far outside the square
  EXPECT_FLOAT_EQ(water.GetWaveHeight({1000, -500, 0}, true), F0(0, 0) + 1.0f);
  EXPECT_FLOAT_EQ(water.GetWaveHeight({1000 + 28.125f, -500, 0}, true), F0(0, 0) + 0.2f);
  EXPECT_FLOAT_EQ(base, F0(0, 0));
  // 60 m is 153.6 texels east, past column 255, so the wake adds nothing there.
  EXPECT_FLOAT_EQ(water.GetWaveHeight({1060, -500, 0}, true), F0(0, 0));
  // 49.9 m east maps to column 256: just outside the image.
  EXPECT_FLOAT_EQ(water.GetWaveHeight({1049.9f, -500, 0}, true), water.GetWaveHeight({1049.9f, -560, 0}, true));
}

// Render forwards to Animate, which adds speed * time to each phase and to Drift: 0.01 * 0.3 =
// 0.003.
TEST_F(HandBuiltWater, AnimateKeepsOnlyTheFractionPastTheLastFrame) {
  water.Render(0.3);  // channel 0: 3.6 frames, channel 1: 6, channel 2: 0.9
  // Not 1.6: the whole frames are dropped. The fraction is that of the stored single-precision
  // phase 3.6f, not the single nearest to 0.6.
  EXPECT_EQ(water.Phase[0], 3.6f - 3.0f);
  EXPECT_NEAR(water.Phase[1], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(water.Phase[2], 0.9f);
  EXPECT_FLOAT_EQ(water.Drift, 0.003f);

  // 0.6 + 12 * 0.05 = 1.2.
  water.Animate(0.05);
  EXPECT_FLOAT_EQ(water.Phase[0], 1.2f);  // below the frame count: kept as it is

  const auto before = water.Phase;
  const float drift = water.Drift;
  // A NaN frame time leaves both the phases and the drift untouched.
  water.Animate(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(water.Phase, before);
  EXPECT_EQ(water.Drift, drift);

  // Running backwards wraps into [0, FrameCount).
  water.PhaseSpeed[0] = -12.0f;
  water.Phase[0] = 0.6f;
  // 0.6 - 12 * 0.1 = -0.6, and adding FrameCount 2 gives 1.4.
  water.Animate(0.1);
  EXPECT_NEAR(water.Phase[0], 1.4f, 1e-6f);
  // A step just below 0 would round to FrameCount itself when wrapped; it lands on frame 0.
  water.Phase[0] = 0.0f;
  water.PhaseSpeed[0] = -1e-7f;
  water.Animate(0.01);
  EXPECT_EQ(water.Phase[0], 0.0f);

  // Steps of 12 * 0.016 = 0.192 keep every phase in [0, 2) over 1000 frames, channels 1 and 2
  // included at their own speeds.
  water.PhaseSpeed[0] = 12.0f;
  for (int i = 0; i < 1000; ++i) {
    water.Animate(0.016);
    for (float p : water.Phase) ASSERT_TRUE(p >= 0.0f && p < 2.0f) << p;
  }
}

// GetFramePair splits a phase into the ceiling frame wrapped by FrameCount, the floor frame and
// the fraction between them: 1.25 gives ceiling 2, wrapped to 0, floor 1 and fraction 0.25, while
// 1.0 gives 1 for both and fraction 0.
TEST_F(HandBuiltWater, FramePairs) {
  int ceilFrame = -1, floorFrame = -1;
  float fraction = -1;
  water.Phase[0] = 1.25f;
  water.GetFramePair(0, ceilFrame, floorFrame, fraction);
  EXPECT_EQ(ceilFrame, 0);
  EXPECT_EQ(floorFrame, 1);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  water.Phase[2] = 1.0f;
  water.GetFramePair(2, ceilFrame, floorFrame, fraction);
  EXPECT_EQ(ceilFrame, 1);
  EXPECT_EQ(floorFrame, 1);
  EXPECT_EQ(fraction, 0.0f);
  EXPECT_THROW(water.GetFramePair(3, ceilFrame, floorFrame, fraction), EAssertionFailed);
  EXPECT_THROW(water.GetFramePair(-1, ceilFrame, floorFrame, fraction), EAssertionFailed);
}

TEST_F(HandBuiltWater, FlatFramesGiveAnUpwardNormal) {
  for (auto& frame : water.Frames) frame.assign(16, 0.5f);
  TVec3 n;
  for (TVec3 p : {TVec3{0, 0, 0}, TVec3{-3.7f, 12.1f, 0}, TVec3{kNaN, 0, 0}, TVec3{1e30f, 1e30f, 0}}) {
    // Prefilling with 9s shows that GetWaveNormal writes every component, for NaN and huge
    // positions too.
    n = {9, 9, 9};
    water.GetWaveNormal(p, n);
    EXPECT_EQ(n, (TVec3{0, 0, 1}));
  }
}

TEST_F(HandBuiltWater, NormalLeansAwayFromTheRisingSide) {
  // Heights rise with x; 0.2 m is one texel.
  for (auto& frame : water.Frames)
    for (int i = 0; i < 16; ++i) frame[i] = (i % 4) / 8.0f;
  // A tile is now 0.8 m and a texel 0.2 m. At x = 0.4 (texel 2) the neighbours 1 and 3 differ by
  // 0.25 normalised, 1 m after the * 4 metric scale, across 0.4 m.
  water.WavesInvSize1 = 1.25f;
  TVec3 n;
  water.GetWaveNormal({0.4f, 0.0f, 0.0f}, n);
  // Slope of 1 m over 0.4 m: normal along (-0.4, 0, 0.16), normalised.
  const float len = std::sqrt(0.4f * 0.4f + 0.16f * 0.16f);
  EXPECT_NEAR(n.x, -0.4f / len, 1e-5f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_NEAR(n.z, 0.16f / len, 1e-5f);
}

TEST(WaterBase, InitializeSetsLevelsAndSpeeds) {
  TTestWater water;
  water.PhaseSpeed = {1, 1, 1};
  water.DriftSpeed = 5;
  // MinLevel and MaxLevel fall one WaveRange below and above the level, the speeds set above are
  // replaced, and the 256 x 256 RGB wake image starts zeroed.
  water.Initialize(-1.5f, 0.75f);
  EXPECT_EQ(water.Level, -1.5f);
  EXPECT_EQ(water.WaveRange, 0.75f);
  EXPECT_EQ(water.MinLevel, -2.25f);
  EXPECT_EQ(water.MaxLevel, -0.75f);
  EXPECT_EQ(water.PhaseSpeed, (std::array<float, 3>{12, 20, 3}));
  EXPECT_EQ(water.DriftSpeed, 0.01f);
  ASSERT_EQ(water.WakeImage().size(), 256u * 256u * 3u);
  for (uint8_t b : water.WakeImage()) ASSERT_EQ(b, 0);
  EXPECT_EQ(water.WakeTarget(), nullptr);  // no GL here: the wave model goes without
}

TEST(WaterBase, CurrentWaterIsClearedWhenItDies) {
  {
    TTestWater water;
    SetCurrentWater(&water);
    EXPECT_EQ(CurrentWater(), &water);
  }
  EXPECT_EQ(CurrentWater(), nullptr);
}

}  // namespace

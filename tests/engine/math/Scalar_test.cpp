/*
 * Checks the scalar helpers at their edges: half-to-even rounding, truncation and ceiling that map
 * NaN to 0 and saturate past the int32 and int64 ranges, fractional parts, integer powers, a
 * clamped arc cosine and small conversions.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "MathExpect.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// kMax and kMin are the saturated results for inputs beyond int32.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct IntCase {
  float x;
  int32_t expected;
};

TEST(Scalar, RoundHalfToEven) {
  // Neighbours one float step either side of 2.5 round normally; 2147483520 is the largest float
  // below 2^31, so it still fits exactly.
  const IntCase cases[] = {
      {0.5f, 0},   {1.5f, 2},    {2.5f, 2},       {3.5f, 4},       {-0.5f, 0},      {-1.5f, -2},
      {-2.5f, -2}, {2.4999998f, 2}, {2.5000002f, 3}, {-7.7f, -8},  {kNaN, 0},       {kInf, kMax},
      {-kInf, kMin}, {3e9f, kMax}, {-3e9f, kMin},   {2147483520.0f, 2147483520},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundSingle(c.x), c.expected) << c.x;
  EXPECT_EQ(RoundInt64(2.5), 2);
  EXPECT_EQ(RoundInt64(-3.5), -4);
  EXPECT_EQ(RoundInt64(6e9), 6000000000LL);
  // 1e19 is past the int64 maximum of about 9.22e18, so it saturates.
  EXPECT_EQ(RoundInt64(1e19), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundInt64(-1e19), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundInt64(std::nan("")), 0);
}

TEST(Scalar, TruncCeilFrac) {
  // Truncation goes toward zero, so -1.7 gives -1; ceiling goes up, so -0.5 gives 0.
  const IntCase trunc[] = {{1.7f, 1}, {-1.7f, -1}, {-0.2f, 0}, {kNaN, 0}, {1e10f, kMax}, {-kInf, kMin}};
  for (const auto& c : trunc) EXPECT_EQ(TruncSingle(c.x), c.expected) << c.x;
  const IntCase ceil[] = {{-1.5f, -1}, {2.0f, 2}, {2.1f, 3}, {-0.5f, 0}, {kNaN, 0}, {3e9f, kMax}, {-3e9f, kMin}};
  for (const auto& c : ceil) EXPECT_EQ(CeilSingle(c.x), c.expected) << c.x;
  // The fraction keeps the sign of its input, and 1e20f holds no fractional bits, so it gives 0.
  EXPECT_FLOAT_EQ(FracSingle(-1.25f), -0.25f);
  EXPECT_FLOAT_EQ(FracSingle(3.75f), 0.75f);
  EXPECT_EQ(FracSingle(1e20f), 0.0f);
}

TEST(Scalar, IntPower) {
  struct Case { float base; int exp; float expected; };
  // A negative exponent gives the reciprocal, any base to the power 0 gives 1 (NaN included), and
  // the most negative int exponent still gives 2^exp = 0 and 1^exp = 1.
  const Case cases[] = {{2, -2, 0.25f}, {2, 10, 1024}, {-3, 3, -27}, {0, 0, 1}, {kNaN, 0, 1}, {1.5f, 2, 2.25f},
                        {2, std::numeric_limits<int>::min(), 0}, {1, std::numeric_limits<int>::min(), 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(IntPowerSingle(c.base, c.exp), c.expected) << c.base << "^" << c.exp;
}

TEST(Scalar, ArcCosClampsButKeepsNaN) {
  // Inputs just past plus or minus 1 are clamped to 0 and pi instead of giving NaN, while a NaN
  // input stays NaN.
  EXPECT_EQ(ArcCosSingle(1.0000001f), 0.0f);
  EXPECT_FLOAT_EQ(ArcCosSingle(-1.0000001f), std::numbers::pi_v<float>);
  EXPECT_FLOAT_EQ(ArcCosSingle(0.5f), std::numbers::pi_v<float> / 3);
  EXPECT_TRUE(std::isnan(ArcCosSingle(kNaN)));
}

TEST(Scalar, SmallHelpers) {
  EXPECT_EQ(SignSingle(-0.1f), -1);
  EXPECT_EQ(SignSingle(0.0f), 0);
  EXPECT_EQ(SignSingle(2.0f), 1);
  // The bounds may come in either order and both ends count as inside.
  EXPECT_TRUE(FloatIsBetween(2, 3, 1));
  EXPECT_TRUE(FloatIsBetween(3, 3, 1));
  EXPECT_FALSE(FloatIsBetween(0.5f, 3, 1));
  EXPECT_EQ(FloatClamp(5, 0, 1), 1);
  EXPECT_EQ(FloatClamp(-5, 0, 1), 0);
  EXPECT_EQ(FloatClamp(0.5f, 0, 1), 0.5f);
  EXPECT_NEAR(Log10Ext(1000), 3, 1e-12);
  EXPECT_FLOAT_EQ(DegToRadSingle(180), std::numbers::pi_v<float>);
  EXPECT_NEAR(RadToDegExt(std::numbers::pi), 180, 1e-12);
  float s, c;
  SinCosSingle(std::numbers::pi_v<float> / 6, s, c);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_NEAR(CotanExt(std::numbers::pi / 4), 1, 1e-12);
}

}  // namespace

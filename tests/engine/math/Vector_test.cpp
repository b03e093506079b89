#include <cmath>
#include <limits>
#include <numbers>

#include "MathExpect.h"

namespace {

constexpr float kVecPi = std::numbers::pi_v<float>;
const float kVecNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vector, EqualIsBitwise) {
  EXPECT_TRUE(Vec3Equal({1, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(Vec3Equal({0.0f, 0, 0}, {-0.0f, 0, 0}));
  EXPECT_TRUE(Vec3Equal({kVecNaN, 0, 0}, {kVecNaN, 0, 0}));
  EXPECT_FALSE(Vec4Equal({1, 2, 3, 0.0f}, {1, 2, 3, -0.0f}));
  EXPECT_TRUE(Vec3IsNull({-0.0f, 0.0f, -0.0f}));
  EXPECT_FALSE(Vec3IsNull({0, 1e-30f, 0}));
}

TEST(Vector, NormalizeZeroGivesNonFinite) {
  TVec3 v{0, 0, 0};
  Vec3Normalize(v);
  EXPECT_FALSE(std::isfinite(v.x));
  TVec3 u{3, 0, 4};
  Vec3Normalize(u);
  ExpectVec3Near(u, {0.6f, 0, 0.8f}, 1e-7f);
}

TEST(Vector, CrossMayAliasItsInputs) {
  TVec3 a{1, 0, 0};
  Vec3Cross(a, {0, 1, 0}, a);
  EXPECT_EQ(a, (TVec3{0, 0, 1}));
  TVec4 r{9, 9, 9, 9};
  Vec3CrossToVec4({0, 1, 0}, {0, 0, 1}, r);
  EXPECT_EQ(r, (TVec4{1, 0, 0, 0}));
  TVec4 s{9, 9, 9, 7};
  Vec3SubToVec4({3, 3, 3}, {1, 2, 3}, s);
  EXPECT_EQ(s, (TVec4{2, 1, 0, 7}));
}

TEST(Vector, AddScaledReadsTheFactorOnce) {
  // The factor is passed by reference; when it is a component of the target it must be the
  // value before the update for every component.
  TVec3 a{2, 10, 20};
  Vec3AddScaledTo(a, {1, 1, 1}, a.x);
  EXPECT_EQ(a, (TVec3{4, 12, 22}));
  TVec3 b{1, 2, 3};
  Vec3AddScaledTo(b, b, b.y);  // b + b * 2
  EXPECT_EQ(b, (TVec3{3, 6, 9}));
  TVec3 c{1, 1, 1};
  Vec3CrossInto(c, {0, 0, 1}, c);
  EXPECT_EQ(c, (TVec3{1, -1, 0}));
}

TEST(Vector, InsideExtentsIsInclusive) {
  const TVec3 e{1, 2, 3};
  EXPECT_TRUE(Vec3InsideExtents({1, -2, 3}, e));
  EXPECT_TRUE(Vec3InsideExtents({0, 0, 0}, e));
  EXPECT_FALSE(Vec3InsideExtents({0, 0, -3.0001f}, e));
}

TEST(Vector, LengthsAndLerp) {
  EXPECT_FLOAT_EQ(Vec2Length(3, 4), 5);
  EXPECT_FLOAT_EQ(Vec2Distance(TVec2{1, 1}, TVec2{4, 5}), 5);
  const float values[] = {1, 2, 2};
  EXPECT_FLOAT_EQ(FloatArrayNorm(values, 2), 3);
  EXPECT_FLOAT_EQ(Vec3Distance({1, 2, 3}, {1, 2, 5}), 2);
  EXPECT_FLOAT_EQ(FloatLerp(2, 6, 0.25f), 3);
  TVec3 r;
  Vec3Lerp({0, 0, 0}, {4, 8, -4}, r, 0.5f);
  EXPECT_EQ(r, (TVec3{2, 4, -2}));
}

struct HeadingCase {
  TVec3 v;
  float radians;  // NaN: expected NaN
};

TEST(Vector, HeadingFromPlusYTowardPlusX) {
  const HeadingCase cases[] = {
      {{0, 1, 0}, 0},
      {{0, 5, 2}, 0},
      {{1, 0, 0}, kVecPi / 2},
      {{0, -1, 0}, kVecPi},
      {{-1, 0, 0}, 3 * kVecPi / 2},
      {{1, 1, 0}, kVecPi / 4},
      {{-2, 2, 7}, 7 * kVecPi / 4},
      {{0, 0, 5}, kVecNaN},
      {{0, 0, 0}, kVecNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
    const float h = VectorHeading(c.v, false);
    if (std::isnan(c.radians)) {
      EXPECT_TRUE(std::isnan(h));
    } else {
      EXPECT_NEAR(h, c.radians, 1e-5f);
      EXPECT_NEAR(VectorHeading(c.v, true), c.radians * 180 / kVecPi, 1e-3f);
    }
  }
}

TEST(Vector, HeadingStaysBelowAFullTurn) {
  // Just left of +Y the heading rounds up to a full turn; it is reported as 0.
  for (float x : {-1e-3f, -1e-5f, -1e-7f, -1e-10f, -1e-30f}) {
    SCOPED_TRACE(x);
    const float rad = VectorHeading({x, 1, 0}, false);
    const float deg = VectorHeading({x, 1, 0}, true);
    EXPECT_GE(rad, 0.0f);
    EXPECT_LT(rad, float(2 * std::numbers::pi));
    EXPECT_LT(std::fmin(rad, float(2 * std::numbers::pi) - rad), 2e-3f);
    EXPECT_GE(deg, 0.0f);
    EXPECT_LT(deg, 360.0f);
  }
  EXPECT_EQ(VectorHeading({-1e-10f, 1, 0}, false), 0.0f);
  EXPECT_EQ(VectorHeading({-1e-10f, 1, 0}, true), 0.0f);
}

TEST(Vector, HeadingAlongYIsNeverNaN) {
  // The heading of a vector along +-Y is 0 or pi up to the rounding of the normalisation, which
  // the arc cosine near +-1 amplifies; it is never NaN (ArcCosSingle clamps, tested below).
  for (float y = 0.01f; y < 1000.0f; y *= 1.37f) {
    EXPECT_NEAR(VectorHeading({0, y, 0}, false), 0.0f, 1e-3f) << y;
    EXPECT_NEAR(VectorHeading({0, -y, 0}, false), kVecPi, 1e-3f) << y;
  }
}

}  // namespace

/*
 * Checks plane construction, evaluation, normalisation, triangle winding and ray intersection
 * against hand-worked values; a plane {a, b, c, d} evaluates a point as a*x + b*y + c*z + d.
 */
#include <cmath>

#include "MathExpect.h"

namespace {

TEST(Plane, FromPointsAndPointNormal) {
  TPlane p;
  PlaneFromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, p);
  // All three points have z = 2, so the normal is +Z and d = -2; evaluating (5, 5, 7) gives 7 - 2
  // = 5.
  EXPECT_EQ(p, (TPlane{0, 0, 1, -2}));
  EXPECT_FLOAT_EQ(PlaneEvaluatePoint(p, {5, 5, 7}), 5);
  // d = -(0*1 + 1*2 + 0*3) = -2.
  EXPECT_EQ(PlaneFromPointNormal({1, 2, 3}, {0, 1, 0}), (TPlane{0, 1, 0, -2}));
  TVec3 n;
  TriangleNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, n);  // clockwise seen from +Z: normal down
  EXPECT_EQ(n, (TVec3{0, 0, -1}));
}

TEST(Plane, NormalizeLeavesZeroNormalAlone) {
  // The normal (0, 3, 4) has length 5, so d is divided too: 10 / 5 = 2.
  TPlane p{0, 3, 4, 10};
  PlaneNormalize(p);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_FLOAT_EQ(p.c, 0.8f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  // A zero-length normal gives nothing to divide by, so the plane stays as it was.
  TPlane z{0, 0, 0, 5};
  PlaneNormalize(z);
  EXPECT_EQ(z, (TPlane{0, 0, 0, 5}));
}

struct RayCase {
  const char* name;
  TVec3 start, dir;
  int result;
  TVec3 hit;
};

TEST(Plane, RayIntersectionResults) {
  const TPlane ground{0, 0, 1, 0};
  // Results: 1 for a hit, 0 when parallel, -1 when lying in the plane; the slanted ray reaches z =
  // 0 after two steps of (1, 0, -1), at (2, 0, 0).
  const RayCase cases[] = {
      {"down onto it", {1, 1, 5}, {0, 0, -2}, 1, {1, 1, 0}},
      {"slanted", {0, 0, 2}, {1, 0, -1}, 1, {2, 0, 0}},
      {"pointing away: hit behind the start", {0, 0, 1}, {0, 0, 1}, 1, {0, 0, 0}},
      {"parallel above", {0, 0, 1}, {1, 0, 0}, 0, {9, 9, 9}},
      {"lying in the plane", {1, 2, 0}, {1, 1, 0}, -1, {9, 9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel proves that results 0 and -1 leave the output untouched.
    TVec3 hit{9, 9, 9};
    EXPECT_EQ(RayPlaneIntersect(c.start, c.dir, ground, &hit), c.result);
    ExpectVec3Near(hit, c.hit);
    EXPECT_EQ(RayPlaneIntersect(c.start, c.dir, ground, nullptr), c.result);
  }
}

}  // namespace

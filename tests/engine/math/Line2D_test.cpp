/*
 * Checks the 2D line helpers. Lines are built from two points or from a point and a direction, and
 * evaluating a point gives its signed distance, positive on the left. Two lines intersect only
 * when they are not parallel. A point is inside a convex polygon only when the vertices run
 * clockwise with y up and the point is strictly inside.
 */
#include <gtest/gtest.h>

#include "engine/math/Line2D.h"

namespace {

TEST(Line2D, SignedDistancePositiveOnTheLeft) {
  TLine2D l;
  Line2DFromPoints({0, 0}, {4, 0}, l);  // along +x: +y is on the left
  // The direction (4,0) has length 4, yet (1,3) evaluates to 3, so the line is normalised and the
  // result is a true distance, not a multiple of it.
  EXPECT_FLOAT_EQ(Line2DEvaluate(l, {1, 3}), 3);
  EXPECT_FLOAT_EQ(Line2DEvaluate(l, {1, -2}), -2);
  Line2DFromPointDir({1, 1}, {0, 5}, l);  // along +y through x = 1: -x is on the left
  // The point (-1,7) lies 2 units to the -x side of x = 1, so the result is +2, whatever the
  // direction's length of 5.
  EXPECT_FLOAT_EQ(Line2DEvaluateB(l, {-1, 7}), 2);
}

struct IntersectCase {
  const char* name;
  TVec2 p1, d1, p2, d2;
  bool found;
  TVec2 at;
};

TEST(Line2D, IntersectAnyNonParallelPair) {
  // The first two cases swap the same pair of lines, so the result must not depend on argument
  // order.
  const IntersectCase cases[] = {
      {"horizontal first", {0, 2}, {1, 0}, {3, 0}, {0, 1}, true, {3, 2}},
      {"horizontal second", {3, 0}, {0, 1}, {0, 2}, {1, 0}, true, {3, 2}},
      {"both slanted", {0, 0}, {1, 1}, {0, 4}, {1, -1}, true, {2, 2}},
      {"parallel", {0, 0}, {1, 1}, {0, 1}, {2, 2}, false, {9, 9}},
      {"same line", {0, 0}, {1, 0}, {5, 0}, {-1, 0}, false, {9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLine2D l1, l2;
    Line2DFromPointDir(c.p1, c.d1, l1);
    Line2DFromPointDir(c.p2, c.d2, l2);
    // The sentinel (9,9) is also the expected point in the failing cases, so a miss must leave the
    // output untouched.
    TVec2 p{9, 9};
    EXPECT_EQ(Line2DIntersect(l1, l2, p), c.found);
    EXPECT_NEAR(p.x, c.at.x, 1e-5f);
    EXPECT_NEAR(p.y, c.at.y, 1e-5f);
  }
}

TEST(Line2D, PointInConvexPolygonNeedsClockwiseAndExcludesEdges) {
  const TVec2 clockwise[] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};  // y up
  const TVec2 counter[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  struct Case { TVec2 p; bool inside; };
  // Points on an edge, such as (1,0) and (2,1), and on a vertex, such as (0,0), count as outside.
  const Case cases[] = {
      {{1, 1}, true}, {{0.01f, 1.99f}, true}, {{1, 0}, false}, {{2, 1}, false},
      {{0, 0}, false}, {{3, 1}, false}, {{-0.01f, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointInConvexPolygon2D(c.p, clockwise), c.inside) << c.p.x << ", " << c.p.y;
    // The same square wound counter-clockwise rejects every point, even its centre (1,1).
    EXPECT_FALSE(PointInConvexPolygon2D(c.p, counter));
  }
  // A repeated vertex makes a zero-length edge, which constrains nothing.
  const TVec2 repeated[] = {{0, 0}, {0, 2}, {0, 2}, {2, 2}, {2, 0}};
  // The duplicated (0,2) must not reject (1,1), and the real edges must still reject (3,1).
  EXPECT_TRUE(PointInConvexPolygon2D({1, 1}, repeated));
  EXPECT_FALSE(PointInConvexPolygon2D({3, 1}, repeated));
  // Fewer than three vertices enclose nothing, whatever the point.
  const TVec2 single[] = {{0, 0}};
  EXPECT_FALSE(PointInConvexPolygon2D({5, 5}, single));
  const TVec2 degenerate[] = {{0, 0}, {2, 0}};
  EXPECT_FALSE(PointInConvexPolygon2D({1, 0}, degenerate));
  // An empty span is checked alongside the one- and two-vertex cases.
  EXPECT_FALSE(PointInConvexPolygon2D({1, 0}, std::span<const TVec2>{}));
}

}  // namespace

#pragma once
// 2D lines and the convex-polygon test.
#include <span>

#include "engine/math/Vector.h"

// The points (x, y) with a*x + b*y + c = 0. Lines built here are normalised (length(a, b) = 1),
// so Line2DEvaluate is the signed distance, positive on the left of the line's direction.
struct TLine2D {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  friend bool operator==(const TLine2D&, const TLine2D&) = default;
};

// Line through P in direction D: a := -D.y / |D|, b := D.x / |D|, c := -(a*P.x + b*P.y).
// A zero direction gives a non-finite line.
void Line2DFromPointDir(const TVec2& P, const TVec2& D, TLine2D& L);
void Line2DFromPointDirB(const TVec2& P, const TVec2& D, TLine2D& L);
// Line through P toward Q.
void Line2DFromPoints(const TVec2& P, const TVec2& Q, TLine2D& L);
// a*P.x + b*P.y + c, rounded to single.
float Line2DEvaluate(const TLine2D& L, const TVec2& P);
float Line2DEvaluateB(const TLine2D& L, const TVec2& P);
// Intersection of two lines; false when they are parallel (or the result is not finite).
bool Line2DIntersect(const TLine2D& L1, const TLine2D& L2, TVec2& P);

// True when P lies strictly on the right-hand (negative) side of every edge, vertex i to i + 1
// and the last back to vertex 0: the vertices are listed clockwise with y up (counter-clockwise
// on a y-down screen). A point on an edge is outside; fewer than three vertices contain nothing.
bool PointInConvexPolygon2D(const TVec2& P, std::span<const TVec2> vertices);

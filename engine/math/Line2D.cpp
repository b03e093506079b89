/*
 * Builds 2D lines as a*x + b*y + c = 0 with (a, b) a unit normal, so evaluating a point gives its
 * signed distance; these lines are used for intersection and for convex-polygon containment.
 */
#include "engine/math/Line2D.h"

#include <cmath>

void Line2DFromPointDir(const TVec2& P, const TVec2& D, TLine2D& L) {
  const float len = Vec2Length(D);
  // Example: P (0, 0) and D (2, 0) give a 0, b 1, c 0; the point (3, 5) then evaluates to 5,
  // positive on the left of the direction.
  L.a = -D.y / len;
  L.b = D.x / len;
  L.c = -(L.a * P.x + L.b * P.y);
}

void Line2DFromPointDirB(const TVec2& P, const TVec2& D, TLine2D& L) { Line2DFromPointDir(P, D, L); }

void Line2DFromPoints(const TVec2& P, const TVec2& Q, TLine2D& L) { Line2DFromPointDir(P, Vec2Sub(Q, P), L); }

float Line2DEvaluate(const TLine2D& L, const TVec2& P) { return float(double(L.a) * P.x + double(L.b) * P.y + L.c); }

float Line2DEvaluateB(const TLine2D& L, const TVec2& P) { return Line2DEvaluate(L, P); }

bool Line2DIntersect(const TLine2D& L1, const TLine2D& L2, TVec2& P) {
  // Cramer's rule on a1*x + b1*y = -c1, a2*x + b2*y = -c2: works for any pair of
  // non-parallel lines, horizontal and vertical ones included.
  const double det = double(L1.a) * L2.b - double(L2.a) * L1.b;
  if (det == 0.0 || !std::isfinite(det)) return false;
  // Example: x = 1 (a 1, b 0, c -1) and y = 2 (a 0, b 1, c -2) give det 1, x 1, y 2.
  const double x = (double(L1.b) * L2.c - double(L2.b) * L1.c) / det;
  const double y = (double(L2.a) * L1.c - double(L1.a) * L2.c) / det;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  P = {float(x), float(y)};
  return true;
}

bool PointInConvexPolygon2D(const TVec2& P, std::span<const TVec2> vertices) {
  const size_t n = vertices.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    const TVec2& from = vertices[i];
    const TVec2& to = vertices[(i + 1) % n];
    TLine2D edge;
    Line2DFromPointDir(from, Vec2Sub(to, from), edge);
    // A point on an edge (value 0) or to its left counts as outside. The vertices must therefore
    // run with the inside to the right of each edge, which is clockwise with y pointing up.
    if (Line2DEvaluate(edge, P) >= 0.0f) return false;
  }
  return true;
}

/*
 * Builds planes from triangles or from a point and a normal, normalises them, intersects rays with
 * them, and measures a vector's heading in the XY plane.
 */
#include "engine/math/Plane.h"

#include <cmath>
#include <numbers>

#include "engine/math/Scalar.h"

void TriangleNormal(const TVec3& p1, const TVec3& p2, const TVec3& p3, TVec3& n) {
  // The cross product of the two edges from p1 points toward the side from which p1, p2, p3 appear
  // counter-clockwise, so the winding order picks the normal's side.
  Vec3Cross(Vec3Sub(p2, p1), Vec3Sub(p3, p1), n);
  Vec3Normalize(n);
}

void TriangleNormalToPlane(const TVec3& p1, const TVec3& p2, const TVec3& p3, TPlane& plane) {
  TVec3 n;
  TriangleNormal(p1, p2, p3, n);
  plane.a = n.x;
  plane.b = n.y;
  plane.c = n.z;
}

void PlaneFromPoints(const TVec3& p1, const TVec3& p2, const TVec3& p3, TPlane& plane) {
  TVec3 n;
  TriangleNormal(p1, p2, p3, n);
  // Setting d = -(p1 . n) makes PlaneEvaluatePoint zero at p1.
  plane = {n.x, n.y, n.z, -Vec3Dot(p1, n)};
}

void PlaneFromPointNormal(const TVec3& p, const TVec3& n, TPlane& plane) {
  plane = {n.x, n.y, n.z, -Vec3Dot(p, n)};
}

void PlaneNormalize(TPlane& plane) {
  const float len = Vec3Length(plane.Normal());
  if (len == 0.0f) return;
  plane.a /= len;
  plane.b /= len;
  plane.c /= len;
  plane.d /= len;
}

int RayPlaneIntersect(const TVec3& start, const TVec3& dir, const TPlane& plane, TVec3* hit) {
  const float denominator = PlaneDotNormal(plane, dir);
  const float value = PlaneEvaluatePoint(plane, start);
  if (denominator == 0.0f) return value == 0.0f ? -1 : 0;
  if (hit) {
    *hit = start;
    // For plane (0, 0, 1, 0), start (0, 0, 5) and dir (0, 0, -1): denominator -1, value 5, step -5
    // / -1 = 5, so the hit is (0, 0, 0).
    Vec3AddScaledTo(*hit, dir, -value / denominator);
  }
  return 1;
}

float VectorHeading(const TVec3& v, bool inDegrees) {
  TVec3 flat{v.x, v.y, 0.0f};
  Vec3Normalize(flat);
  float angle = ArcCosSingle(Vec3Dot(flat, Vec3YAxis));
  // For v = (-1, 0, 0), arccos gives pi/2; x < 0 mirrors this to 3*pi/2 (270 degrees).
  if (Vec3Dot(flat, Vec3XAxis) < 0.0f) angle = float(2.0 * std::numbers::pi) - angle;
  float result = inDegrees ? RadToDegSingle(angle) : angle;
  // Just left of +Y the subtraction rounds to the single nearest 2*pi (or the conversion to
  // 360), which lies on or above a full turn; that direction is heading 0.
  const float fullTurn = inDegrees ? 360.0f : float(2.0 * std::numbers::pi);
  if (result >= fullTurn) result = 0.0f;
  return result;
}

#pragma once
// Planes and triangles.
#include "engine/math/Vector.h"

// The points p with a*p.x + b*p.y + c*p.z + d = 0. Normalised when length(a, b, c) = 1; then
// a*p.x + b*p.y + c*p.z + d is the signed distance of p.
struct TPlane {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

  TVec3 Normal() const { return {a, b, c}; }
  friend bool operator==(const TPlane&, const TPlane&) = default;
};

// a*v.x + b*v.y + c*v.z (d ignored).
inline float PlaneDotNormal(const TPlane& p, const TVec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z; }
inline float PlaneEvaluatePoint(const TPlane& p, const TVec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// n := normalize((p2 - p1) x (p3 - p1)); no zero test (a degenerate triangle gives NaN).
void TriangleNormal(const TVec3& p1, const TVec3& p2, const TVec3& p3, TVec3& n);
// The same into the plane's a, b, c (d unchanged).
void TriangleNormalToPlane(const TVec3& p1, const TVec3& p2, const TVec3& p3, TPlane& plane);
// Normal from TriangleNormal, d := -(p1 . n).
void PlaneFromPoints(const TVec3& p1, const TVec3& p2, const TVec3& p3, TPlane& plane);
// (n, -(p . n)).
void PlaneFromPointNormal(const TVec3& p, const TVec3& n, TPlane& plane);
inline TPlane PlaneFromPointNormal(const TVec3& p, const TVec3& n) { TPlane r; PlaneFromPointNormal(p, n, r); return r; }
// Divides a, b, c and d by length(a, b, c); a zero-length normal leaves the plane unchanged.
void PlaneNormalize(TPlane& plane);

// Intersection of the ray start + t*dir with the plane, for any t (a hit behind the start is
// reported too). Returns 1 on a hit (written to *hit when hit is not null), 0 when the ray is
// parallel to the plane and off it, -1 when it lies in the plane.
int RayPlaneIntersect(const TVec3& start, const TVec3& dir, const TPlane& plane, TVec3* hit);

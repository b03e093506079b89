#pragma once
// The view frustum as six planes, for culling spheres and boxes against a camera's view.
#include "engine/math/Math.h"

class TFrustum {
public:
  // Plane order.
  enum : int { PlaneRight = 0, PlaneLeft, PlaneBottom, PlaneTop, PlaneFar, PlaneNear, PlaneCount };

  // From a view and a projection matrix (row-vector layout): C := view * projection; with
  // column k of C written ck, right := c3 - c0, left := c3 + c0, bottom := c3 + c1,
  // top := c3 - c1, far := c3 - c2, near := c3 + c2, each normalised. A point is inside a
  // plane when PlaneEvaluatePoint is positive.
  void ExtractPlanes(const TMat4& view, const TMat4& projection);

  // False as soon as one plane puts the centre at or beyond -radius (a sphere touching a
  // plane from outside is culled).
  bool IsSphereVisible(const TVec3& centre, float radius) const;
  // False as soon as all eight corners centre +/- (halfX, halfY, halfZ) are at or outside one
  // plane (values <= 0). Conservative: a box may pass while outside the frustum's corners.
  bool IsBoxVisible(const TVec3& centre, float halfX, float halfY, float halfZ) const;
  // The same with halfX = halfY = halfXY (quadtree cells).
  bool IsColumnBoxVisible(const TVec3& centre, float halfXY, float halfZ) const {
    return IsBoxVisible(centre, halfXY, halfXY, halfZ);
  }

  const TPlane& GetPlane(int index) const { return planes_[index]; }

private:
  TPlane planes_[PlaneCount];
};

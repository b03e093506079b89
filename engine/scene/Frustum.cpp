/*
 * Builds the six clip planes of a camera from the product of its view and projection matrices,
 * then tests spheres and boxes against them. ExtractPlanes must run before either test, because
 * both tests only read planes_. A shape is culled as soon as one plane has it wholly outside.
 */
#include "engine/scene/Frustum.h"

namespace {

// Each coefficient i is c[i][3] + sign * c[i][column], so the plane is column 3 of c plus or minus
// the chosen column.
TPlane Combine(const TMat4& c, int column, float sign) {
  return {c[0][3] + sign * c[0][column], c[1][3] + sign * c[1][column], c[2][3] + sign * c[2][column],
          c[3][3] + sign * c[3][column]};
}

}  // namespace

void TFrustum::ExtractPlanes(const TMat4& view, const TMat4& projection) {
  TMat4 c;
  Mat4Multiply(view, projection, c);
  planes_[PlaneRight] = Combine(c, 0, -1.0f);
  planes_[PlaneLeft] = Combine(c, 0, 1.0f);
  planes_[PlaneBottom] = Combine(c, 1, 1.0f);
  planes_[PlaneTop] = Combine(c, 1, -1.0f);
  planes_[PlaneFar] = Combine(c, 2, -1.0f);
  planes_[PlaneNear] = Combine(c, 2, 1.0f);
  // IsSphereVisible compares plane values with -radius, so the planes are normalised first for
  // those values to be distances.
  for (TPlane& plane : planes_) PlaneNormalize(plane);
}

bool TFrustum::IsSphereVisible(const TVec3& centre, float radius) const {
  // Written so that a NaN centre or radius is never visible: such an object (a body whose
  // state went bad) would only feed the rasteriser garbage.
  for (const TPlane& plane : planes_)
    if (!(PlaneEvaluatePoint(plane, centre) > -radius)) return false;
  return true;
}

bool TFrustum::IsBoxVisible(const TVec3& centre, float halfX, float halfY, float halfZ) const {
  for (const TPlane& plane : planes_) {
    bool anyInside = false;
    // Bits 0, 1 and 2 of corner pick the sign of the x, y and z offsets. For example, corner 5
    // (binary 101) is centre + (halfX, -halfY, halfZ).
    for (int corner = 0; corner < 8 && !anyInside; ++corner) {
      const TVec3 p{centre.x + ((corner & 1) ? halfX : -halfX), centre.y + ((corner & 2) ? halfY : -halfY),
                    centre.z + ((corner & 4) ? halfZ : -halfZ)};
      anyInside = PlaneEvaluatePoint(plane, p) > 0.0f;
    }
    if (!anyInside) return false;
  }
  return true;
}

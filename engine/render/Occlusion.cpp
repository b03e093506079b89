#include "engine/render/Occlusion.h"

void TOccluder::BuildPlanes() {
  const size_t count = vertices_.size();
  if (count < 3) return;
  PlaneFromPoints(vertices_[0], vertices_[1], vertices_[2], front_);
  PlaneFromPoints(vertices_[2], vertices_[1], vertices_[0], back_);
  planes_.assign(count + 1, TPlane{});
  const TVec3 normal = front_.Normal();
  for (size_t i = 0; i < count; ++i) {
    const TVec3& a = vertices_[i];
    const TVec3 edge = vertices_[(i + 1) % count] - a;
    TVec3 inward = Vec3Cross(normal, edge);
    const float length = Vec3Length(inward);
    // A repeated vertex has no edge direction: its plane stays zero and fails every sphere
    // of positive radius, which errs on the side of drawing.
    if (!(length > 0.0f)) continue;
    inward *= 1.0f / length;
    planes_[i] = PlaneFromPointNormal(a, inward);
  }
  planes_[count] = back_;
}

bool TOccluder::ContainsSphere(const TVec3& centre, float radius) const {
  if (planes_.empty()) return false;
  for (const TPlane& p : planes_)
    if (!(PlaneEvaluatePoint(p, centre) >= radius)) return false;
  return true;
}

void TOcclusionSystem::UpdateOccluders() {
  for (auto& o : occluders_) o->BuildPlanes();
}

bool TOcclusionSystem::IsOccluded(const TVec3& centre, float radius) const {
  for (const auto& o : occluders_)
    if (o->ContainsSphere(centre, radius)) return true;
  return false;
}

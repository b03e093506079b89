/*
 * Keeps an oriented box bound to its scene node and answers clamp and contains queries in the
 * box's rotated frame. WorldChanged must run after every world update. It refreshes the inverse
 * world matrix that SetSize, ClampPoint and Contains all read.
 */
#include "engine/scene/Envelope.h"

TBoxEnvelope::TBoxEnvelope(const TVec3& size) : TSceneNode(std::string()) { SetSize(size); }

void TBoxEnvelope::SetSize(const TVec3& size) {
  size_ = size;
  TVec3 centre;
  // The centre is the world position turned into the box's axes with no translation, the frame the
  // bounds use.
  Vec3TransformNormal(GetWorldPosition(), invWorld_, centre);
  const TVec3 half = Vec3Scale(size, 0.5f);
  boxMin_ = Vec3Sub(centre, half);
  boxMax_ = Vec3Add(centre, half);
}

void TBoxEnvelope::WorldChanged() {
  // The inverse is refreshed before SetSize so the bounds are rebuilt with the new rotation.
  invWorld_ = GetWorldMatrixRef();
  Mat4Invert(invWorld_);
  SetSize(size_);
}

void TBoxEnvelope::ClampPoint(TVec3& p) const {
  TVec3 q;
  Vec3TransformNormal(p, invWorld_, q);
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    if (q[i] > boxMax_[i]) {
      q[i] = boxMax_[i];
      changed = true;
    } else if (q[i] < boxMin_[i]) {
      q[i] = boxMin_[i];
      changed = true;
    }
  }
  // A point inside is left exactly as given, with no round trip through the matrices.
  if (changed) Vec3TransformNormal(q, GetWorldMatrixRef(), p);
}

bool TBoxEnvelope::Contains(const TVec3& p) const {
  TVec3 q;
  Vec3TransformNormal(p, invWorld_, q);
  for (int i = 0; i < 3; ++i)
    if (!(boxMin_[i] <= q[i] && q[i] <= boxMax_[i])) return false;
  return true;
}

void TBoxEnvelope::DrawEnvelope(IEnvelopeDrawer& drawer) const {
  drawer.PushMatrix(GetWorldMatrixRef());
  drawer.DrawBox(size_.x, size_.y, size_.z);
  drawer.PopMatrix();
}

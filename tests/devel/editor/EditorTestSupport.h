#pragma once
// Cameras and cursor points for the editor's picking and gizmo tests: plain maths, no GL.
#include <cmath>

#include "devel/Manipulator.h"
#include "engine/scene/Camera.h"

namespace editor_test {

inline constexpr int kWidth = 320, kHeight = 240;

// A camera at position looking at target, upright, after its Apply (no GL needed).
inline void Aim(TCamera& camera, const TVec3& position, const TVec3& target) {
  TVec3 direction = target - position;
  Vec3Normalize(direction);
  TVec3 right = Vec3Cross(direction, Vec3Make(0, 0, 1));
  if (Vec3Length(right) < 1e-6f) right = Vec3Make(1, 0, 0);
  Vec3Normalize(right);
  camera.SetPosition(position);
  camera.SetOrientation(direction, Vec3Cross(right, direction));
  camera.SetFovY(60.0f);
  camera.SetAspect(float(kWidth) / float(kHeight));
  camera.SetNearPlane(0.1f);
  camera.SetFarPlane(1000.0f);
  camera.UpdateWorld(true);
  camera.Apply();
}

// The client point at which a world point is seen.
inline void CursorAt(const TPickView& view, const TVec3& point, int& x, int& y) {
  const TVec2 ndc = ProjectToNdc(view, point);
  x = view.x + int(std::lround((ndc.x * 0.5f + 0.5f) * float(view.width)));
  y = view.y + int(std::lround((0.5f - ndc.y * 0.5f) * float(view.height)));
}

}  // namespace editor_test

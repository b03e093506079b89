#pragma once
// Shared by the shadow tests: a camera aimed at a point.
#include "engine/math/Math.h"
#include "engine/scene/Camera.h"

// Places the camera at eye looking at target (z up) and applies it, so its view matrix and
// frustum are current.
inline void AimCamera(TCamera& camera, const TVec3& eye, const TVec3& target) {
  const TVec3 d = Vec3Normalized(Vec3Sub(target, eye));
  const TVec3 up = Vec3Normalized(Vec3Sub(Vec3ZAxis, Vec3Scale(d, d.z)));
  camera.SetOrientation(d, up);
  camera.SetPosition(eye);
  camera.UpdateWorld(true);
  camera.Apply();
}

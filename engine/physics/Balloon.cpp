/*
 * Balloon forces for one solver step: quadratic drag on each buoy's hull box from the body
 * velocity, spin drag, gravity, then lift from each whole hull's displaced air.
 */
#include "engine/physics/Balloon.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;
}

void TBalloon::ComputeForces() {
  UpVector = WorldToLocalDir(Vec3ZAxis);

  const TVec3 v = WorldToLocalDir(Velocity);
  for (const auto& buoy : Buoys) {
    if (!Vec3IsNull(v)) {
      TVec3 f;
      for (int i = 0; i < 3; ++i)
        f[i] = std::fabs(v[i]) * (buoy->HullFaceAreas[i] * 0.25f * kPi * 0.3f * 0.6f * (-v[i]));
      AddForceAtPoint(buoy->HullBoxCentre, f);
    }
    for (int i = 0; i < 3; ++i) {
      const int n = (i + 1) % 3;
      const float d = buoy->HullBoxSize[n] / 4.0f + buoy->HullBoxCentre[n];
      const float w = d * AngularVelocity[i];
      const float e = w * std::fabs(w) * buoy->HullBoxSize[i] * buoy->HullBoxSize[n] * 0.6f;
      Torque[i] -= d * e;
      Force[i] -= e;
    }
  }

  AddForce(UpVector * (-Mass * PhysicsGravity));
  // Uses the whole HullVolume, never a clipped part, so the lift does not depend on any water.
  for (const auto& buoy : Buoys) AddForceAtPoint(buoy->HullCentroid, UpVector * (buoy->HullVolume * AirDensity * PhysicsGravity));
}

#include "game/race/PWCDriving.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"

namespace {

// How far one axis tips out of the horizontal: 0 flat, 1 from 45 degrees on.
float AxisTilt(const TVec3& Axis) {
  const float h = std::sqrt(Axis.x * Axis.x + Axis.y * Axis.y);
  return h != 0.0f ? std::min(1.0f, std::fabs(Axis.z) / h) : 0.0f;
}

}  // namespace

float TPWCDriving::SteeringRate(float Speed) {
  return 2.0f * std::max(0.3f, 1.0f - std::min(Speed / 27.0f, 1.0f));
}

float TPWCDriving::Lean(const TVec3& AxisX, const TVec3& AxisY) {
  return std::max(AxisTilt(AxisX), AxisTilt(AxisY));
}

void TPWCDriving::SteerLeft(float dt) {
  Craft().SetSteering(Craft().GetSteering() - dt * SteeringRate(Craft().PowerBoat().Speed));
}

void TPWCDriving::SteerRight(float dt) {
  Craft().SetSteering(Craft().GetSteering() + dt * SteeringRate(Craft().PowerBoat().Speed));
}

void TPWCDriving::Accelerate(float dt) {
  TSceneNode& node = Craft().Node();
  TPowerBoat& boat = Craft().PowerBoat();
  const float lean = Lean(node.GetLocalAxisX(), node.GetLocalAxisY());
  // On a steep wave or in a tilt the throttle is held back instead of rising.
  if (1.0f - lean >= boat.Throttle)
    boat.SetThrottle(boat.Throttle + dt);
  else
    boat.SetThrottle(boat.Throttle * 0.92f);
  Power = std::min(1.0f, Power + dt);
}

void TPWCDriving::Coast(float dt) {
  (void)dt;
  TPowerBoat& boat = Craft().PowerBoat();
  boat.SetThrottle(boat.Throttle * 0.91f);
  Power *= 0.91f;
}

#include "game/race/AIRacer.h"

#include <algorithm>

#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "game/race/Course.h"
#include "game/race/PWCDriving.h"
#include "game/race/Player.h"

void TAIRacer::Drive(float dt) {
  Player().Driving()->Accelerate(dt);
  if (!course_) return;
  IPlayerCraft& craft = Player().Craft();
  const TSceneNode& node = craft.Node();
  TVec3 position = node.GetPosition();
  position.z = 0.0f;
  const TVec3 forward = node.GetLocalAxisX();
  // The lane beside the craft, then kLookAhead on along the course from there (the course
  // direction points backwards). Taken from where the craft is rather than from where it
  // points, the target stays ahead on the lane however the craft faces: knocked round by
  // another racer it turns back onto its lane, where a target taken along its own heading
  // flips from ahead to behind as it turns and sends it round in wide loops.
  TVec3 beside, back;
  course_->LanePointOnCourse(position, lane_, beside, back);
  TVec3 target, direction;
  course_->LanePointOnCourse(beside - back * kLookAhead, lane_, target, direction);
  TVec3 toTarget = target - position;
  toTarget.z = 0.0f;
  const float distance = Vec3Length(toTarget);
  if (!(distance > 0.0f)) return;
  toTarget = toTarget * (1.0f / distance);
  const float side = Vec3Dot(node.GetLocalAxisY(), toTarget);
  // The sideways share alone fades to nothing for a target straight behind, where a racer
  // facing away from its lane would keep going: a target behind gets the full lock toward
  // its side.
  const float wanted = Vec3Dot(forward, toTarget) >= 0.0f ? -side : (side >= 0.0f ? -1.0f : 1.0f);
  // The rudder moves at a human's steering rate, slower with speed (by half as fast again):
  // thrown to full lock at racing speed the craft spins out and stops.
  const float current = craft.GetSteering();
  const float step = kSteeringRateShare * TPWCDriving::SteeringRate(craft.PowerBoat().Speed) * dt;
  craft.SetSteering(std::clamp(wanted, current - step, current + step));
}

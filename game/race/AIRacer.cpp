#include "game/race/AIRacer.h"

#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "game/race/Course.h"
#include "game/race/Player.h"

void TAIRacer::Drive(float dt) {
  Player().Driving()->Accelerate(dt);
  if (!course_) return;
  IPlayerCraft& craft = Player().Craft();
  const TSceneNode& node = craft.Node();
  const TVec3 position = node.GetPosition();
  const TVec3 forward = node.GetLocalAxisX();
  TVec3 target, direction;
  course_->LanePointOnCourse(position + forward * kLookAhead, lane_, target, direction);
  // The course direction points backwards: a positive product means the craft faces against
  // the course, so aim behind it and it turns round.
  if (Vec3Dot(direction, forward) > 0.0f)
    course_->LanePointOnCourse(position - forward * kLookAhead, lane_, target, direction);
  TVec3 toTarget = target - position;
  const float distance = Vec3Length(toTarget);
  if (!(distance > 0.0f)) return;
  toTarget = toTarget * (1.0f / distance);
  const float side = Vec3Dot(node.GetLocalAxisY(), toTarget);
  // The sideways share alone fades to nothing for a target straight behind, where a racer
  // facing away from its lane would keep going: a target behind gets the full lock toward
  // its side.
  const float steering = Vec3Dot(forward, toTarget) >= 0.0f ? -side : (side >= 0.0f ? -1.0f : 1.0f);
  craft.PowerBoat().SetSteering(steering);
}

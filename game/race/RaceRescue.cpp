#include "game/race/RaceRescue.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/GroundCollision.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/WaterBase.h"
#include "game/race/Course.h"
#include "game/craft/PWCPlayerCraft.h"
#include "game/race/RaceRules.h"

namespace RaceRescue {

namespace {

TPersonalWaterCraft* JetSki(IPlayerCraft& craft) {
  auto* pwc = dynamic_cast<TPWCPlayerCraft*>(&craft);
  return pwc ? &pwc->Craft() : nullptr;
}

void StandAt(TSceneNode& node, TBuoyObject& body, const TVec3& position) {
  node.SetPosition(position);
  body.PlaceOnWater();
  node.UpdateWorld(true);
}

// Water too shallow to float in: the ground lies less than the depth margin below a hardpoint
// (a wave trough later would ground the craft, and it would sit there pinned but afloat).
bool Shallow(TCollisionApprox& shape) {
  const IGroundCollision* ground = GroundCollisionSource();
  if (!ground || shape.Hardpoints.empty()) return false;
  const float margin = RescueDepthMargin();
  const TSceneNode* node = shape.GetNode();
  for (const TCollisionHardpoint& h : shape.Hardpoints) {
    const TVec3 w = node ? node->LocalPointToWorld(h.Point) : h.Point;
    bool below = false;
    ground->IsBelowGround(w - Vec3ZAxis * margin, below);
    if (below) return true;
  }
  return false;
}

bool Touches(TCollisionApprox& shape, TCollisionLayer* layer) {
  TVec3 point, normal;
  float depth = 0.0f;
  if (shape.TestGroundContact(false, point, normal, depth)) return true;
  if (Shallow(shape)) return true;
  return layer && layer->TestShape(&shape, point, normal, depth);
}

// Turns the node to face along a horizontal direction, upright.
void Face(TSceneNode& node, const TVec3& heading) {
  node.SetOrientation(Vec3Cross(Vec3ZAxis, heading), Vec3ZAxis);
  node.UpdateWorld(true);
}

// From a free spot: clear water straight ahead for kClearance units. The end of the stretch is
// not tested itself: reaching it is enough.
bool ClearAhead(TSceneNode& node, TBuoyObject& body, TCollisionApprox& shape, TCollisionLayer* layer, float step) {
  const TVec3 start = node.GetPosition();
  TVec3 ahead = node.GetLocalAxisX();
  ahead.z = 0.0f;
  ahead = Vec3IsNull(ahead) ? Vec3XAxis : Vec3Normalized(ahead);
  for (float covered = step;; covered += step) {
    StandAt(node, body, start + ahead * covered);
    if (covered >= kClearance) return true;
    if (Touches(shape, layer)) return false;
  }
}

}  // namespace

TFootprint CraftFootprint(IPlayerCraft& craft) {
  TFootprint f;
  if (TPersonalWaterCraft* jetSki = JetSki(craft); jetSki && jetSki->GetModel()) {
    TSolidObjectAbstract& model = *jetSki->GetModel();
    const TVec3 lo = model.GetLocalBoundsMin(), hi = model.GetLocalBoundsMax();
    f.width = hi.y - lo.y;
    f.length = hi.x - lo.x;
    f.front = hi.x;
    f.rear = lo.x;
  } else if (TCollisionApprox* shape = CraftShape(craft); shape && shape->BoundRadius > 0.0f) {
    f.width = f.length = 2.0f * shape->BoundRadius;
    f.front = shape->BoundCentre.x + shape->BoundRadius;
    f.rear = shape->BoundCentre.x - shape->BoundRadius;
  }
  return f;
}

TCollisionApprox* CraftShape(IPlayerCraft& craft) { return craft.Collision(); }

float RescueDepthMargin() {
  const TWaterBase* water = CurrentWater();
  return kDepthClearance + (water ? 2.0f * std::max(water->WaveRange, 0.0f) : 0.0f);
}

bool FindFreeSpot(TSceneNode& node, TBuoyObject& body, TCollisionApprox& shape, TCollisionLayer* layer, float width,
                  float length, float minDistance) {
  // A degenerate hull must not stall the walk.
  const float walkStep = std::isfinite(width) ? std::max(width, kMinStep) : kMinStep;
  const float clearStep = std::isfinite(length) ? std::max(length, kMinStep) : kMinStep;
  const float firstStep = std::isfinite(minDistance) ? std::clamp(minDistance, 0.0f, kSearchRadius) : 0.0f;
  const TVec3 start = node.GetPosition();
  TVec3 heading = node.GetLocalAxisX();
  heading.z = 0.0f;
  heading = Vec3IsNull(heading) ? Vec3XAxis : Vec3Normalized(heading);

  bool found = false;
  float bestDistance = kSearchRadius;
  TVec3 best = start, bestHeading = heading;
  for (int k = 0; k < kDirections; ++k) {
    const float angle = float(k) * 2.0f * float(M_PI) / 16.0f;
    const TVec3 direction = k == 0 ? heading : Vec3Make(std::cos(angle), std::sin(angle), 0.0f);
    Face(node, heading);
    bool free = false;
    for (float d = firstStep; d < kSearchRadius; d += walkStep) {
      StandAt(node, body, start + direction * d);
      if (!Touches(shape, layer)) {
        free = true;
        break;
      }
    }
    if (!free) continue;
    const TVec3 spot = node.GetPosition();
    const float distance = std::hypot(spot.x - start.x, spot.y - start.y);
    if (distance >= bestDistance) continue;
    // Room ahead on the craft's own heading; else facing on along the way out, which led away
    // from what it was stuck on (a beached craft faces the land).
    const TVec3 facings[2] = {heading, direction};
    for (int f = 0; f < 2; ++f) {
      const TVec3& facing = facings[f];
      if (f == 1 && Vec3Dot(facing, heading) > 0.9999f) break;  // tried already
      Face(node, facing);
      StandAt(node, body, spot);
      if (ClearAhead(node, body, shape, layer, clearStep)) {
        bestDistance = distance;
        best = spot;
        bestHeading = facing;
        found = true;
        break;
      }
    }
  }
  Face(node, found ? bestHeading : heading);
  StandAt(node, body, best);
  return found;
}

bool FindFreeSpot(IPlayerCraft& craft, float minDistance) {
  TCollisionApprox* shape = CraftShape(craft);
  if (!shape) return false;
  const TFootprint f = CraftFootprint(craft);
  TPhysicsSolver* solver = GetPhysicsSolver();
  return FindFreeSpot(craft.Node(), craft.PowerBoat(), *shape, solver ? solver->GetCollisionLayer(0) : nullptr,
                      f.width, f.length, minDistance);
}

bool RescueOntoCourse(IPlayerCraft& craft, const TCourse& course) {
  TSceneNode& node = craft.Node();
  const TVec3 position = node.GetPosition();
  TVec3 lanePoint, direction;
  course.LanePointOnCourse(position, course.NearestLane(position), lanePoint, direction);
  if (TPersonalWaterCraft* jetSki = JetSki(craft)) {
    jetSki->ResetMotion();
  } else {
    TPowerBoat& boat = craft.PowerBoat();
    boat.SetThrottle(0.0f);
    boat.PlaceOnWater();
  }
  direction.z = 0.0f;
  if (Vec3IsNull(direction)) return false;
  direction = Vec3Normalized(direction);
  lanePoint.z = position.z;
  node.SetPosition(lanePoint);
  // The course direction points backwards: crossed with up it gives the craft's Y axis, and
  // the X axis (forward) comes out along the course.
  node.SetOrientation(Vec3Cross(direction, Vec3ZAxis), Vec3ZAxis);
  craft.PowerBoat().PlaceOnWater();
  node.UpdateWorld(true);
  FindFreeSpot(craft);
  craft.PowerBoat().SetVelocity(direction * -RaceRules::kRescueSpeed);
  return true;
}

}  // namespace RaceRescue

#pragma once
// One entry of the solver's contact buffer: found by collision detection at the end of a step
// and resolved (penetration correction, then an impulse) at the start of the next one.
#include "engine/math/Math.h"

class TCollisionApprox;

struct TContact {
  TCollisionApprox* ShapeA = nullptr;  // always a shape with a rigid body
  TCollisionApprox* ShapeB = nullptr;  // a static or dynamic shape, or null for the ground
  float Depth = 0.0f;                  // penetration in metres, normally positive
  TVec3 Normal;                        // unit, from B towards A: moving A along it separates them
  TVec3 Point;                         // world contact point; (0, 0, 0) means a central impulse
};

#pragma once
// The collision system's view of the island ground: whether a point lies at or below it and
// the ground normal there. The ground-collision height field implements it and registers
// itself; without a registered ground no hardpoint ever touches anything.
#include "engine/math/Math.h"

class IGroundCollision {
public:
  virtual ~IGroundCollision() = default;
  // The ground height under P when P is at or below the ground (Below := true); otherwise -1
  // and Below := false.
  virtual float IsBelowGround(const TVec3& P, bool& Below) const = 0;
  // The upward ground normal at (x, y) from height samples Delta metres either side.
  virtual void GetGroundNormal(TVec3& N, float Delta, float x, float y) const = 0;
};

// The registered ground, or nullptr. Not owned: the ground unregisters itself
// (SetGroundCollisionSource(nullptr)) before it dies.
IGroundCollision* GroundCollisionSource();
void SetGroundCollisionSource(IGroundCollision* Ground);

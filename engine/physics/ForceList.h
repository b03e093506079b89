#pragma once
// Timed or permanent pushes on one rigid body (the craft's turbo boost uses it).
#include "engine/math/Math.h"
#include "engine/physics/PhysicalParticipant.h"

#include <vector>

class TRigidBody;

struct TForceEntry {
  float Remaining = 0.0f;   // seconds left (timed entries)
  bool WorldSpace = false;  // Force is in world axes (else body axes)
  bool Timed = false;       // the entry expires; permanent entries stay until Clear
  TVec3 Force;              // newtons
};

class TForceList : public TPhysicalParticipant {
public:
  // Body is not owned and may be null (then the list applies nothing).
  explicit TForceList(TRigidBody* Body);
  ~TForceList() override;

  // Duration >= 0: the force acts in the steps until Duration has run out (a duration of 0 acts
  // exactly once); a negative Duration makes it permanent. Returns the entry's index.
  int AddForce(const TVec3& Force, bool WorldSpace, float Duration);
  void Clear();
  int GetCount() const { return int(Forces.size()); }
  const TForceEntry& GetForce(int Index) const { return Forces.at(size_t(Index)); }

  // Adds every entry's force to the body at its centre of mass, then counts the timed entries
  // down by dt and drops the expired ones. Nothing without a body or while Suspended.
  void ApplyForces(double dt) override;

  TRigidBody* Body = nullptr;
  // Set by the list's owner: while true nothing is applied and timed entries keep their time.
  bool Suspended = false;

private:
  std::vector<TForceEntry> Forces;
};

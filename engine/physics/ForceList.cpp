/*
 * Holds one body's force entries; each step it adds them to the body and counts the timed ones
 * down.
 */
#include "engine/physics/ForceList.h"

#include "engine/physics/RigidBody.h"

TForceList::TForceList(TRigidBody* Body) : Body(Body) {}

TForceList::~TForceList() { Clear(); }

int TForceList::AddForce(const TVec3& Force, bool WorldSpace, float Duration) {
  TForceEntry e;
  e.Remaining = Duration;
  e.WorldSpace = WorldSpace;
  e.Timed = Duration >= 0.0f;
  e.Force = Force;
  Forces.push_back(e);
  return int(Forces.size()) - 1;
}

void TForceList::Clear() { Forces.clear(); }

void TForceList::ApplyForces(double dt) {
  if (!Body || Suspended) return;
  size_t i = 0;
  while (i < Forces.size()) {
    TForceEntry& e = Forces[i];
    Body->AddForce(e.WorldSpace ? Body->WorldToLocalDir(e.Force) : e.Force);
    if (e.Timed) {
      e.Remaining = float(e.Remaining - dt);
      // Also drops an entry whose time is NaN. With dt 0.02, a duration of 0 becomes -0.02 and is
      // dropped after its first step.
      if (!(e.Remaining > 0.0f)) {
        Forces.erase(Forces.begin() + std::ptrdiff_t(i));
        continue;
      }
    }
    ++i;
  }
}

#include "engine/physics/PhysicalParticipant.h"

#include "engine/physics/PhysicsSolver.h"

TPhysicalParticipant::TPhysicalParticipant() {
  if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->AddParticipant(this);
}

// The solver may have been cleared or destroyed first; leaving is then a no-op.
TPhysicalParticipant::~TPhysicalParticipant() {
  if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->RemoveParticipant(this);
}

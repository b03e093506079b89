#pragma once
// Anything besides a rigid body that adds forces in every solver step. A participant joins the
// engine's solver when created and leaves it when destroyed; the solver calls ApplyForces once
// per step, after the bodies' own forces and before integration.

class TPhysicalParticipant {
public:
  TPhysicalParticipant();
  virtual ~TPhysicalParticipant();
  TPhysicalParticipant(const TPhysicalParticipant&) = delete;
  TPhysicalParticipant& operator=(const TPhysicalParticipant&) = delete;

  // dt: the step in seconds.
  virtual void ApplyForces(double dt) = 0;
};

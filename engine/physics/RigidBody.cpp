/*
 * Ties a rigid body to a top-level scene node and to the running solver, and holds its mass
 * properties, force and torque accumulators and velocities. Construction checks the node, caches
 * Position and the inverse rotation, and registers with the solver; destruction or losing the node
 * unregisters it. Velocity is in world axes, while AngularVelocity and InvInertia are in body
 * axes.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsSolver.h"
#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"

namespace {

TSceneNode* RequireTopLevel(TSceneNode* Node) {
  if (!Node || (Node->GetParent() && !Node->GetParent()->IsScene()))
    throw EEngineError("Physical object may be placed only on Top-Level SceneNode");
  return Node;
}

}  // namespace

TRigidBody::TRigidBody(TSceneNode* Node) {
  TSceneObject::SetNode(RequireTopLevel(Node));
  // Direct calls: a derived class is not built yet, and its overrides only pass through here.
  TRigidBody::NodeTransformChanged();
  TRigidBody::Activate();
}

// The solver keeps raw pointers, so the body leaves its list before it is freed.
TRigidBody::~TRigidBody() { TRigidBody::Deactivate(); }

void TRigidBody::SetNode(TSceneNode* node) {
  TSceneObject::SetNode(node);
  // A body without a node has nothing to move: it leaves the solver.
  if (!node) TRigidBody::Deactivate();
}

void TRigidBody::NodeTransformChanged() {
  const TSceneNode* node = GetNode();
  if (!node) return;
  const TMat4& m = node->GetLocalMatrixRef();
  Position = m.Translation();
  // The transpose inverts the rotation when the matrix has no scale; WorldToLocalPoint subtracts
  // Position for the translation.
  InvMatrix = m;
  Mat4Transpose(InvMatrix);
}

void TRigidBody::Deactivate() {
  if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->RemoveBody(this);
}

void TRigidBody::Activate() {
  if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->AddBody(this);
}

// Mass properties only; Assign also copies state and velocities, but not the node.
void TRigidBody::AssignParams(const TRigidBody& Source) {
  Mass = Source.Mass;
  InvMass = Source.InvMass;
  Inertia = Source.Inertia;
  InvInertia = Source.InvInertia;
}

void TRigidBody::Assign(const TRigidBody& Source) {
  DampingEnabled = Source.DampingEnabled;
  SleepCounter = Source.SleepCounter;
  SleepMode = Source.SleepMode;
  WakeByFocus = Source.WakeByFocus;
  Asleep = Source.Asleep;
  InvMatrix = Source.InvMatrix;
  LastDt = Source.LastDt;
  Speed = Source.Speed;
  InvMass = Source.InvMass;
  Mass = Source.Mass;
  Inertia = Source.Inertia;
  InvInertia = Source.InvInertia;
  WorldInvInertia = Source.WorldInvInertia;
  Force = Source.Force;
  Torque = Source.Torque;
  Position = Source.Position;
  Acceleration = Source.Acceleration;
  AngularAcceleration = Source.AngularAcceleration;
  Velocity = Source.Velocity;
  AngularVelocity = Source.AngularVelocity;
}

bool TRigidBody::IsSimulated() const {
  const TPhysicsSolver* solver = GetPhysicsSolver();
  return solver && solver->HasBody(this);
}

void TRigidBody::SetSimulated(bool Value) {
  if (Value)
    Activate();
  else
    Deactivate();
}

void TRigidBody::SetMass(const TMat3& Inertia, float Mass) {
  this->Inertia = Inertia;
  this->Mass = Mass;
  InvMass = 1.0f / Mass;
  InvInertia = Inertia;
  Mat3Invert(InvInertia);
}

void TRigidBody::SetVelocity(const TVec3& V) {
  Velocity = V;
  Speed = Vec3Length(V);
}

void TRigidBody::SetSleeping(bool Value) {
  Asleep = Value;
  if (!Value) SleepCounter = 0;
}

TVec3 TRigidBody::WorldToLocalDir(const TVec3& V) const { return Vec3TransformNormal(V, InvMatrix); }

TVec3 TRigidBody::WorldToLocalPoint(const TVec3& P) const { return Vec3TransformNormal(P - Position, InvMatrix); }

TVec3 TRigidBody::LocalToWorldDir(const TVec3& V) const {
  const TSceneNode* node = GetNode();
  return node ? node->LocalDirToParent(V) : V;
}

TVec3 TRigidBody::LocalToWorldPoint(const TVec3& P) const { return LocalToWorldDir(P) + Position; }

void TRigidBody::AddForce(const TVec3& F) { Force += F; }

void TRigidBody::AddForceAtPoint(const TVec3& Point, const TVec3& F) {
  Force += F;
  Torque += Vec3Cross(Point, F);
}

void TRigidBody::ApplyImpulse(const TVec3& P, const TVec3& Point) {
  Velocity += P * InvMass;
  // A zero point means no contact point is known: only the linear velocity changes.
  if (Vec3IsNull(Point)) return;
  const TSceneNode* node = GetNode();
  const TVec3 origin = node ? node->GetPosition() : Position;
  TVec3 dw;
  // The lever is taken from the node origin in world axes, and the torque impulse is turned into
  // body axes. P = (0, 100, 0) one metre along X gives (0, 0, 100).
  Vec3MulMat3(WorldToLocalDir(Vec3Cross(Point - origin, P)), InvInertia, dw);
  AngularVelocity += dw;
}

TVec3 TRigidBody::GetPointVelocity(const TVec3& Point) const {
  // Point is in body axes; the spin part is turned to world axes and added to Velocity.
  return Velocity + LocalToWorldDir(Vec3Cross(AngularVelocity, Point));
}

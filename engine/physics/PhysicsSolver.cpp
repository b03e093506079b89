#include "engine/physics/PhysicsSolver.h"

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/PhysicalParticipant.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneNode.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cmath>

namespace {

TPhysicsSolver* gSolver = nullptr;

constexpr float kClosingSpeed = -0.01f;  // contacts separating or closing slower get no impulse
constexpr float kDampingSpeed = 0.5f;
constexpr float kDampingFactor = 0.997f;
constexpr float kQuietLimit = 0.1f;
constexpr int kSleepPasses = 5;


// Every component's magnitude strictly below limit (false for NaN).
bool AllBelow(const TVec3& v, float limit) {
  return std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}


// v += J / m; unless the impulse is central, w += ((r x J) in body axes) * I^-1.
void ApplyContactImpulse(TRigidBody& body, const TVec3& J, const TVec3& r, bool central) {
  body.Velocity += TVec3{J.x / body.Mass, J.y / body.Mass, J.z / body.Mass};
  if (central) return;
  body.AngularVelocity += Vec3MulMat3(body.WorldToLocalDir(Vec3Cross(r, J)), body.InvInertia);
}

// The sand holds a hull that lies in it: besides the friction the normal impulse buys, a
// ground contact takes a share of its point's sliding velocity every step. On a gentle beach
// the normal impulse is small and friction alone lets a fast craft slide far up the slope; this
// ploughs it to a stop within a few of its lengths.
void ApplyGroundDrag(TRigidBody& body, const TVec3& u, const TVec3& n, const TVec3& r, bool central) {
  const TVec3 slide = u - n * Vec3Dot(u, n);
  const float speed = Vec3Length(slide);
  if (!(speed > 0.0f)) return;
  const TVec3 t = slide * (1.0f / speed);
  float k = 1.0f / body.Mass;
  if (!central) k += Vec3Dot(t, Vec3Cross(Vec3MulMat3(Vec3Cross(r, t), body.WorldInvInertia), r));
  const float share = std::min(1.0f, TPhysicsSolver::kGroundDrag * body.LastDt);
  if (!(k > 0.0f) || !(share > 0.0f)) return;
  ApplyContactImpulse(body, t * (-speed * share / k), r, central);
}

}  // namespace

TPhysicsSolver* GetPhysicsSolver() { return gSolver; }

TPhysicsSolver::TPhysicsSolver() {
  Layers.push_back(std::make_unique<TCollisionLayer>(true));
  gSolver = this;
}

TPhysicsSolver::~TPhysicsSolver() {
  if (gSolver == this) gSolver = nullptr;
}

void TPhysicsSolver::Clear() {
  Layers.clear();
  ContactCount = 0;
  Bodies.clear();
  Participants.clear();
}

// ---- Layers ----------------------------------------------------------------------------------

TCollisionLayer* TPhysicsSolver::GetCollisionLayer(int Index) const {
  if (Index < 0 || Index >= int(Layers.size())) return nullptr;
  return Layers[size_t(Index)].get();
}

void TPhysicsSolver::AddToCollisionLayer(TCollisionApprox* Shape, int LayerID) {
  if (LayerID < 0 || LayerID >= kMaxLayers) throw EEngineError("TPhysicsSolver.AddToCollisionLayer: invalid LayerID");
  while (int(Layers.size()) <= LayerID) Layers.push_back(std::make_unique<TCollisionLayer>(Layers.empty()));
  Layers[size_t(LayerID)]->AddShape(Shape);
}

void TPhysicsSolver::RemoveFromCollisionLayer(TCollisionApprox* Shape, int LayerID) {
  if (LayerID < 0 || LayerID >= int(Layers.size())) return;
  Layers[size_t(LayerID)]->RemoveShape(Shape);
  RemoveContactsOf(Shape);
  while (!Layers.empty() && !Layers.back()->HasShapes()) Layers.pop_back();
}

// ---- Contacts --------------------------------------------------------------------------------

void TPhysicsSolver::AddContact(TCollisionApprox* ShapeA, TCollisionApprox* ShapeB, const TVec3& Point,
                                const TVec3& Normal, float Depth) {
  ENGINE_ASSERT(ShapeA != nullptr && ShapeA->Body != nullptr);
  if (ContactCount >= kMaxContacts) return;
  // A non-finite contact would poison the bodies' positions through the correction.
  if (!std::isfinite(Depth) || !Vec3IsFinite(Normal) || !Vec3IsFinite(Point)) return;
  TContact& c = Contacts[size_t(ContactCount++)];
  c.ShapeA = ShapeA;
  c.ShapeB = ShapeB;
  c.Depth = Depth;
  c.Normal = Normal;
  c.Point = Point;
}

void TPhysicsSolver::RemoveContactsOf(const TCollisionApprox* Shape) {
  int kept = 0;
  for (int i = 0; i < ContactCount; ++i) {
    const TContact& c = Contacts[size_t(i)];
    if (c.ShapeA == Shape || c.ShapeB == Shape) continue;
    if (kept != i) Contacts[size_t(kept)] = c;
    ++kept;
  }
  ContactCount = kept;
}

// ---- Registries ------------------------------------------------------------------------------

void TPhysicsSolver::AddBody(TRigidBody* Body) {
  if (!HasBody(Body)) Bodies.push_back(Body);
}

void TPhysicsSolver::RemoveBody(TRigidBody* Body) { std::erase(Bodies, Body); }

bool TPhysicsSolver::HasBody(const TRigidBody* Body) const {
  return std::find(Bodies.begin(), Bodies.end(), Body) != Bodies.end();
}

void TPhysicsSolver::AddParticipant(TPhysicalParticipant* Participant) { Participants.push_back(Participant); }

void TPhysicsSolver::RemoveParticipant(TPhysicalParticipant* Participant) {
  auto it = std::find(Participants.begin(), Participants.end(), Participant);
  if (it != Participants.end()) Participants.erase(it);
}

// ---- Step ------------------------------------------------------------------------------------

void TPhysicsSolver::Step(double dt) {
  // Handlers are called through a copy: one may replace itself (a session switch) while running.
  if (OnBeforeStep) {
    auto handler = OnBeforeStep;
    handler(dt);
  }
  CorrectPenetrations(kContactFactor);
  PrepareBodies(dt);
  ApplyParticipantForces(dt);
  ResolveContacts();
  IntegrateBodies(dt);
  CheckSleeping();
  ContactCount = 0;
  if (!Layers.empty()) Layers.front()->DetectCollisions();
  if (OnAfterStep) {
    auto handler = OnAfterStep;
    handler(dt);
  }
}

// The shape's body when the solver moves it: a body taken out of the solver (a prop template,
// a removed gate) stands still like scenery, in the correction and in the impulses.
TRigidBody* TPhysicsSolver::SimulatedBody(const TCollisionApprox* Shape) const {
  TRigidBody* body = Shape ? Shape->Body : nullptr;
  return body && body->GetNode() && HasBody(body) ? body : nullptr;
}

void TPhysicsSolver::CorrectPenetrations(float Factor) {
  for (int i = 0; i < ContactCount; ++i) {
    const TContact& c = Contacts[size_t(i)];
    const float d = c.Depth * Factor;
    const TVec3& n = c.Normal;
    TRigidBody* a = SimulatedBody(c.ShapeA);
    TRigidBody* b = SimulatedBody(c.ShapeB);
    if (!a && !b) continue;
    // Against something that stands still the moving side takes the whole correction.
    if (!b) {
      a->GetNode()->TranslateBy(n * d);
      continue;
    }
    if (!a) {
      b->GetNode()->TranslateBy(n * -d);
      continue;
    }
    TSceneNode* nodeA = a->GetNode();
    TSceneNode* nodeB = b->GetNode();
    const float mA = a->Mass;
    const float mB = b->Mass;
    float shareA, shareB;  // the heavier body moves less; with equal masses only B moves
    if (mA > mB) {
      const float q = mB / mA;
      shareA = q;
      shareB = -(1.0f - q);
    } else {
      const float q = mA / mB;
      shareA = 1.0f - q;
      shareB = -q;
    }
    // Zero or invalid masses give no meaningful split: leave both nodes rather than move them
    // to a non-finite place.
    if (!std::isfinite(shareA) || !std::isfinite(shareB)) continue;
    nodeA->TranslateBy(n * (shareA * d));
    nodeB->TranslateBy(n * (shareB * d));
  }
}

void TPhysicsSolver::PrepareBodies(double dt) {
  const TSceneNode* camera = nullptr;
  bool cameraRead = false;
  for (size_t i = 0; i < Bodies.size(); ++i) {
    TRigidBody& b = *Bodies[i];
    TSceneNode* node = b.GetNode();
    if (!node) continue;
    if (b.Asleep) {
      if (!b.WakeByFocus) continue;
      if (!cameraRead) {
        camera = CurrentCamera();
        cameraRead = true;
      }
      if (!camera || !(Vec3DistanceSq(camera->GetWorldPosition(), node->GetWorldPosition()) < b.SleepDistanceSq))
        continue;
      b.Asleep = false;
      b.SleepCounter = 0;
    }

    b.Force = Vec3Zero;
    b.Torque = Vec3Zero;
    b.LastDt = float(dt);
    const TMat4& local = node->GetLocalMatrixRef();
    // Row vectors: a world vector turns into body axes by R^T, the body's inverse inertia
    // acts there, and R turns the result back, so x * (R^T * I^-1 * R) is the world answer.
    TMat3 R, Rt;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        R[r][c] = local[r][c];
        Rt[c][r] = local[r][c];
      }
    TMat3 tmp;
    Mat3Multiply(Rt, b.InvInertia, tmp);
    Mat3Multiply(tmp, R, b.WorldInvInertia);

    b.ComputeForces();

    if (b.DampingEnabled && b.SleepMode == 1 && AllBelow(b.Velocity, kDampingSpeed) &&
        AllBelow(b.AngularVelocity, kDampingSpeed)) {
      b.Velocity *= kDampingFactor;
      b.AngularVelocity *= kDampingFactor;
    }
  }
}

void TPhysicsSolver::ApplyParticipantForces(double dt) {
  for (size_t i = 0; i < Participants.size(); ++i) Participants[i]->ApplyForces(dt);
}

void TPhysicsSolver::ResolveContacts() {
  for (int i = 0; i < ContactCount; ++i) {
    const TContact& c = Contacts[size_t(i)];
    TRigidBody* a = SimulatedBody(c.ShapeA);
    TRigidBody* b = SimulatedBody(c.ShapeB);
    if (!a && !b) continue;
    const TVec3& P = c.Point;
    const TVec3& n = c.Normal;
    // A point of exactly (0, 0, 0) means "no contact point known" (a box pair whose overlap gave
    // no estimate): the impulse is central, so no lever arm enters the point velocity or the
    // denominator either; measuring one to the world origin would invent a spin and a mass.
    const bool central = Vec3IsNull(P);

    // A side that stands still has no velocity and adds nothing to the denominator.
    TVec3 u, rA, rB;
    if (a) {
      rA = central ? Vec3Zero : P - a->GetNode()->GetPosition();
      u = a->Velocity + Vec3Cross(a->LocalToWorldDir(a->AngularVelocity), rA);
    }
    if (b) {
      rB = central ? Vec3Zero : P - b->GetNode()->GetPosition();
      u -= b->Velocity + Vec3Cross(b->LocalToWorldDir(b->AngularVelocity), rB);
    }
    // The sand's hold acts on every ground contact, sliding or pressing; the impulse below then
    // sees what is left of the point's velocity.
    if (a && !c.ShapeB) {
      ApplyGroundDrag(*a, u, n, rA, central);
      u = a->Velocity + Vec3Cross(a->LocalToWorldDir(a->AngularVelocity), rA);
    }
    const float vn = Vec3Dot(u, n);
    if (!(vn < kClosingSpeed)) continue;

    float e, f;
    if (c.ShapeB) {
      e = (c.ShapeA->Restitution + c.ShapeB->Restitution) * 0.5f;
      f = (c.ShapeA->Friction + c.ShapeB->Friction) * 0.5f;
    } else {
      // The ground counts as restitution 1 and friction 1.
      e = (c.ShapeA->Restitution + 1.0f) * 0.5f;
      f = (c.ShapeA->Friction + 1.0f) * 0.5f;
    }

    float k = 0.0f;
    if (a) k += 1.0f / a->Mass + Vec3Dot(n, Vec3Cross(Vec3MulMat3(Vec3Cross(rA, n), a->WorldInvInertia), rA));
    if (b) k += 1.0f / b->Mass + Vec3Dot(n, Vec3Cross(Vec3MulMat3(Vec3Cross(rB, n), b->WorldInvInertia), rB));

    float j = -(1.0f + e) * vn / k;
    // Only a negative mass or inertia, or a restitution below -1, can make it negative; NaN passes.
    ENGINE_ASSERT(!(j <= -0.001f));
    j *= kContactFactor;

    TVec3 J = n * j;
    // t = n x (n x u^): against the tangential part of u, with the sine of the angle as length.
    const TVec3 t = Vec3Cross(n, Vec3Cross(n, Vec3Normalized(u)));
    if (std::fabs(Vec3Dot(u, t)) > 0.0f) J += t * (f * j);

    if (a) ApplyContactImpulse(*a, J, rA, central);
    if (b) ApplyContactImpulse(*b, -J, rB, central);
  }
}

void TPhysicsSolver::ClampVector(TVec3& V, float Limit) {
  for (int i = 0; i < 3; ++i) {
    float& x = V[i];
    if (std::isnan(x))
      x = 0.0f;
    else if (std::isinf(x))
      x = Limit;
    else if (x > Limit)
      x = Limit;
    else if (x < -Limit)
      x = -Limit;
  }
}

void TPhysicsSolver::IntegrateBodies(double dt) {
  const float h = float(dt);
  for (size_t i = 0; i < Bodies.size(); ++i) {
    TRigidBody& b = *Bodies[i];
    TSceneNode* node = b.GetNode();
    if (b.Asleep || !node) continue;

    const TVec3 worldForce = b.LocalToWorldDir(b.Force);
    b.Acceleration = {worldForce.x / b.Mass, worldForce.y / b.Mass, worldForce.z / b.Mass};
    b.Velocity += b.Acceleration * h;

    const TVec3& w = b.AngularVelocity;
    const TVec3 gyro = Vec3Cross(w, Vec3MulMat3(w, b.Inertia));
    b.AngularAcceleration = Vec3MulMat3(b.Torque - gyro, b.InvInertia);
    b.AngularVelocity += b.AngularAcceleration * h;

    ClampVector(b.Velocity, kMaxVelocity);
    ClampVector(b.AngularVelocity, kMaxAngularVelocity);
    b.Speed = Vec3Length(b.Velocity);

    node->TranslateBy(b.Velocity * h);
    node->RotateLocalX(-b.AngularVelocity.x * h);
    node->RotateLocalY(-b.AngularVelocity.y * h);
    node->RotateLocalZ(-b.AngularVelocity.z * h);
    node->UpdateWorld(true);
  }
}

bool TPhysicsSolver::SleepTestPasses(const TRigidBody& Body) const {
  switch (Body.SleepMode) {
    case 0:
      return false;
    case 1:
      return AllBelow(Body.Acceleration, kQuietLimit) && AllBelow(Body.AngularAcceleration, kQuietLimit) &&
             AllBelow(Body.Velocity, kQuietLimit) && AllBelow(Body.AngularVelocity, kQuietLimit);
    case 2: {
      const TSceneNode* camera = CurrentCamera();
      if (!camera) return true;
      const TSceneNode* node = Body.GetNode();
      return node && Vec3DistanceSq(camera->GetWorldPosition(), node->GetWorldPosition()) > Body.SleepDistanceSq;
    }
    default:
      return false;
  }
}

void TPhysicsSolver::CheckSleeping() {
  const int n = int(Bodies.size());
  if (n == 0) return;
  const int tests = n / 80 + 1;
  for (int i = 0; i < tests; ++i) {
    SleepCheckIndex = (SleepCheckIndex + 1) % n;
    TRigidBody& b = *Bodies[size_t(SleepCheckIndex)];
    if (b.Asleep || !SleepTestPasses(b)) continue;
    if (++b.SleepCounter >= kSleepPasses) {
      b.Asleep = true;
      b.SleepCounter = 0;
    }
  }
}

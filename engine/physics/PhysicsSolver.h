#pragma once
// The engine's rigid-body solver. The engine owns exactly one and calls Step from its physics
// loop with fixed steps (0.0125 s times the time scale). One step runs, in this order:
//   1. OnBeforeStep(dt), when set;
//   2. CorrectPenetrations: the contacts found by the previous step push their nodes apart;
//      a body that is not in the body list (SetSimulated(false)) stands still like a static
//      shape, here and in step 5;
//   3. PrepareBodies: per awake body, clear the accumulators, rebuild the world inverse inertia
//      (R^T * I^-1 * R for row vectors, R the rotation of the node's local matrix),
//      call TRigidBody::ComputeForces, damp slow bodies;
//   4. ApplyParticipantForces: every TPhysicalParticipant::ApplyForces;
//   5. ResolveContacts: one sequential impulse pass over the previous step's contacts (a contact
//      point of exactly (0, 0, 0) means none is known: the impulse is then central); a contact
//      with the ground first takes kGroundDrag * dt of its point's sliding velocity away (the
//      sand a grounded hull ploughs through);
//   6. IntegrateBodies: explicit Euler step of every awake body, velocities clamped to 540 m/s
//      and 50 rad/s (NaN becomes 0), node moved and its world matrix refreshed;
//   7. CheckSleeping: N div 80 + 1 bodies per step, round robin;
//   8. the contact buffer is emptied and layer 0 detects the contacts the next step resolves;
//   9. OnAfterStep(dt), when set (the running session's per-step handler).
// So a contact detected in step k is corrected and resolved in step k + 1, forces are rebuilt
// from zero every step, and a sleeping body keeps its node and costs only the focus test.
//
// Registries: bodies and participants register themselves (TRigidBody, TPhysicalParticipant)
// with the solver returned by GetPhysicsSolver(); the solver does not own them. It owns its
// collision layers (LayerID = index, 0..15; only layer 0 is simulated and detected).
// Main thread only; the events run synchronously inside Step.
#include "engine/math/Math.h"
#include "engine/physics/Contact.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TCollisionApprox;
class TCollisionLayer;
class TPhysicalParticipant;
class TRigidBody;
class TSceneNode;

class TPhysicsSolver {
public:
  static constexpr int kMaxContacts = 128;
  static constexpr int kMaxLayers = 16;
  // Scales both the penetration correction and every contact impulse.
  static constexpr float kContactFactor = 0.2f;
  static constexpr float kMaxVelocity = 540.0f;        // m/s, per component
  static constexpr float kMaxAngularVelocity = 50.0f;  // rad/s, per component
  // Share of a ground contact point's sliding velocity the ground takes per second (per contact).
  static constexpr float kGroundDrag = 4.0f;

  // Starts with layer 0 (simulated) and empty registries, and becomes the solver that
  // GetPhysicsSolver() returns until it is destroyed.
  TPhysicsSolver();
  ~TPhysicsSolver();
  TPhysicsSolver(const TPhysicsSolver&) = delete;
  TPhysicsSolver& operator=(const TPhysicsSolver&) = delete;

  // Frees all layers (none remain until a shape is added again), empties the contact buffer and
  // forgets every body and participant without freeing them.
  void Clear();

  // One step of dt seconds (see above).
  void Step(double dt);

  // ---- Layers ------------------------------------------------------------------------------
  // Null for an index outside the list.
  TCollisionLayer* GetCollisionLayer(int Index) const;
  int GetCollisionLayerCount() const { return int(Layers.size()); }
  // LayerID outside 0..15: EEngineError "TPhysicsSolver.AddToCollisionLayer: invalid LayerID"
  // and nothing changes. Missing layers are appended first; only the list's first is simulated.
  void AddToCollisionLayer(TCollisionApprox* Shape, int LayerID);
  // Nothing for a LayerID outside the list. The shape leaves the layer, its buffered contacts
  // are dropped, and empty layers at the end of the list are freed.
  void RemoveFromCollisionLayer(TCollisionApprox* Shape, int LayerID);

  // ---- Contact buffer ----------------------------------------------------------------------
  // Appends a contact; ShapeA must have a body. Dropped silently when the buffer is full or when
  // the depth, normal or point is not finite.
  void AddContact(TCollisionApprox* ShapeA, TCollisionApprox* ShapeB, const TVec3& Point, const TVec3& Normal,
                  float Depth);
  // Drops every buffered contact of Shape; the rest keep their order.
  void RemoveContactsOf(const TCollisionApprox* Shape);
  int GetContactCount() const { return ContactCount; }
  const TContact& GetContact(int Index) const { return Contacts.at(size_t(Index)); }

  // ---- Registries (used by TRigidBody and TPhysicalParticipant) ----------------------------
  void AddBody(TRigidBody* Body);  // no-op when already listed
  void RemoveBody(TRigidBody* Body);
  bool HasBody(const TRigidBody* Body) const;
  const std::vector<TRigidBody*>& GetBodies() const { return Bodies; }
  void AddParticipant(TPhysicalParticipant* Participant);
  // A participant that is not listed (the solver was cleared first) is ignored.
  void RemoveParticipant(TPhysicalParticipant* Participant);
  const std::vector<TPhysicalParticipant*>& GetParticipants() const { return Participants; }

  // ---- Events and the engine's camera ------------------------------------------------------
  std::function<void(double dt)> OnBeforeStep;
  std::function<void(double dt)> OnAfterStep;
  // The engine's current camera node (null when none), for the focus wake-up and sleep mode 2.
  // The engine installs it; without it there is no camera.
  std::function<const TSceneNode*()> CameraSource;

  // ---- The phases of Step, public for the engine's tools and for tests ----------------------
  void CorrectPenetrations(float Factor);
  void PrepareBodies(double dt);
  void ApplyParticipantForces(double dt);
  void ResolveContacts();
  void IntegrateBodies(double dt);
  void CheckSleeping();

  // Per component: an infinite value becomes +Limit (whatever its sign), a finite one beyond
  // the limit becomes the limit with its sign, NaN becomes 0.
  static void ClampVector(TVec3& V, float Limit);

  int SleepCheckIndex = 0;  // round-robin position of the sleep tests

  // Developer-tool drawing switches: collision shapes drawn each frame, and every buoy
  // anchor's rope added as a debug line on each step.
  bool ShowCollisions = false;
  bool ShowAnchors = false;

private:
  const TSceneNode* CurrentCamera() const { return CameraSource ? CameraSource() : nullptr; }
  TRigidBody* SimulatedBody(const TCollisionApprox* Shape) const;
  bool SleepTestPasses(const TRigidBody& Body) const;

  int ContactCount = 0;
  std::array<TContact, kMaxContacts> Contacts{};
  std::vector<TPhysicalParticipant*> Participants;  // not owned
  std::vector<TRigidBody*> Bodies;                  // not owned
  std::vector<std::unique_ptr<TCollisionLayer>> Layers;
};

// The engine's solver, or null while none exists.
TPhysicsSolver* GetPhysicsSolver();

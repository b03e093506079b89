#pragma once
// The physical state of one top-level scene node: mass, inertia, velocities, the force and
// torque accumulators of the current step and the sleep state. The engine's solver prepares,
// integrates and puts to sleep every simulated body; a subclass adds its forces in
// ComputeForces, which the solver calls once per step after clearing the accumulators.
//
// Axes: "body axes" are the node's own axes. Forces, torques, angular velocity and angular
// acceleration are in body axes; position, velocity and acceleration in world axes. The node
// is top-level, so its local matrix is its world matrix. Units: metres, kilograms, seconds.
//
// Lifecycle: the constructor attaches the body to its node (TSceneObject::SetNode; the creator
// keeps ownership unless it hands the body to the node with TSceneNode::AddObject) and joins the
// solver. The destructor leaves the solver. A body whose node goes away (detached with no node)
// leaves the solver too. Main thread only.
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>
#include <memory>

class TSceneNode;

class TRigidBody : public TSceneObject {
public:
  // Node must be a top-level node (its parent is null or a TScene), else EEngineError
  // "Physical object may be placed only on Top-Level SceneNode" and nothing is attached.
  explicit TRigidBody(TSceneNode* Node);
  ~TRigidBody() override;

  void SetNode(TSceneNode* node) override;
  // Refreshes Position and InvMatrix from the node's local matrix.
  void NodeTransformChanged() override;
  // The virtual constructor: a new body of this body's own class on Node (top-level, else the
  // error above), with that class's defaults, in the solver. A prop is cloned from its library
  // template this way; AssignParams then copies the template's values.
  virtual std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const = 0;
  // Adds this step's forces and torques (AddForce, AddForceAtPoint, or Force/Torque directly).
  virtual void ComputeForces() = 0;
  // Leaves / joins the solver's body list (joining twice keeps one entry).
  virtual void Deactivate();
  virtual void Activate();
  // Copies Mass, InvMass, Inertia and InvInertia.
  virtual void AssignParams(const TRigidBody& Source);
  // Copies the sleep settings and state, InvMatrix, LastDt, Speed, the mass values, the three
  // inertia matrices and the seven state vectors (Force .. AngularVelocity).
  virtual void Assign(const TRigidBody& Source);

  bool IsSimulated() const;
  void SetSimulated(bool Value);
  // InvMass := 1 / Mass and InvInertia := Inertia inverted. A zero mass gives an infinite
  // InvMass; the solver's clamps keep the velocities finite.
  void SetMass(const TMat3& Inertia, float Mass);
  void SetVelocity(const TVec3& V);  // world axes; refreshes Speed
  // Setting false also resets SleepCounter.
  void SetSleeping(bool Value);

  TVec3 WorldToLocalDir(const TVec3& V) const;     // V * InvMatrix (3x3)
  TVec3 WorldToLocalPoint(const TVec3& P) const;   // (P - Position) * InvMatrix (3x3)
  TVec3 LocalToWorldDir(const TVec3& V) const;     // V turned by the node's local rotation
  TVec3 LocalToWorldPoint(const TVec3& P) const;   // LocalToWorldDir(P) + Position

  // F in body axes, at the centre of mass.
  void AddForce(const TVec3& F);
  // Point and F in body axes: Force += F, Torque += Point x F.
  void AddForceAtPoint(const TVec3& Point, const TVec3& F);
  // P in world axes at the world point Point: Velocity += P * InvMass and, unless Point is
  // exactly (0, 0, 0) (a central impulse), AngularVelocity += ((Point - node position) x P in
  // body axes) * InvInertia.
  void ApplyImpulse(const TVec3& P, const TVec3& Point);
  // World velocity of the body point Point (body axes).
  TVec3 GetPointVelocity(const TVec3& Point) const;

  // ---- State (read and written by the solver and by subclasses) ----------------------------
  float SleepDistanceSq = 40000.0f;  // m^2: focus wake-up and sleep mode 2
  bool DampingEnabled = true;        // low-speed damping (needs SleepMode 1)
  int SleepCounter = 0;              // passing sleep tests since the body last woke
  // 0 never sleeps, 1 sleeps when quiet, 2 sleeps when far from the engine's camera.
  uint8_t SleepMode = 1;
  bool WakeByFocus = true;  // an asleep body wakes when the camera comes within the sleep distance
  bool Asleep = false;
  TMat4 InvMatrix = Mat4Identity;  // transpose of the node's local matrix (world -> body axes)
  float LastDt = 0.0f;             // dt of the current step
  float Speed = 0.0f;              // |Velocity|
  float InvMass = 0.0f;
  float Mass = 0.0f;
  TMat3 Inertia = Mat3Zero;
  TMat3 InvInertia = Mat3Zero;
  TMat3 WorldInvInertia = Mat3Zero;  // R^T * InvInertia * R (row vectors), rebuilt every step
  TVec3 Force;                // body axes
  TVec3 Torque;               // body axes
  TVec3 Position;             // the node's translation (world)
  TVec3 Acceleration;         // world
  TVec3 AngularAcceleration;  // body axes
  TVec3 Velocity;             // world, m/s
  TVec3 AngularVelocity;      // body axes, rad/s
};

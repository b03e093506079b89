#pragma once
// A collision shape: the solid form of one scene node approximated by spheres and oriented
// boxes (node axes), plus optional ground hardpoints (points with normals tested against the
// island's ground). Shapes with a rigid body are dynamic, shapes without one static scenery.
//
// Every shape belongs to at most one collision layer of the engine's solver (LayerID 0..15,
// -1 = none). Only the solver's first layer is simulated: its per-step pass (TCollisionLayer)
// tests hardpoints against the ground and shape pairs against each other and records the
// contacts that the next solver step resolves.
//
// Lifecycle: the constructor attaches the shape to its node (the creator keeps ownership unless
// it hands the shape to the node with TSceneNode::AddObject) and joins its layer; the
// destructor leaves the layer, which also drops the shape's buffered contacts. The body is not
// owned and must outlive the shape. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/CollisionPrimitive.h"
#include "engine/scene/SceneObject.h"

class TCollisionApprox;
class TCollisionCluster;
class TRigidBody;
class TSceneNode;

// Other is null for the ground. Normal points from Other towards Sender.
using TShapeContactEvent = std::function<void(TCollisionApprox* Sender, TCollisionApprox* Other, const TVec3& Point,
                                              const TVec3& Normal, float Depth)>;

struct TCollisionHardpoint {
  TVec3 Point;   // node axes
  TVec3 Normal;  // node axes, unit
};

class TCollisionApprox : public TSceneObject {
public:
  // Attaches to Node and joins layer LayerID of the engine's solver when LayerID >= 0 (an id
  // above 15 raises EEngineError "TPhysicsSolver.AddToCollisionLayer: invalid LayerID" and
  // nothing is left attached). Body may be null: a static shape.
  TCollisionApprox(TSceneNode* Node, TRigidBody* Body, int LayerID);
  ~TCollisionApprox() override;

  // Box world matrices are recomputed lazily after the node moved.
  void NodeTransformChanged() override;

  // Leaves the old layer (if any) and joins the new one when Value >= 0.
  void SetLayerID(int Value);
  int GetLayerID() const { return LayerID; }
  bool IsStatic() const { return Static; }

  // Matrix: rotation rows and the box centre as translation (node axes); Dimensions: full
  // sizes. Returns the primitive index.
  int AddBox(const TMat4& Matrix, const TVec3& Dimensions);
  int AddSphere(const TVec3& Centre, float Radius);
  void AddHardpoint(const TVec3& Point, const TVec3& Normal);
  int GetPrimitiveCount() const { return int(Primitives.size()); }
  TCollisionPrimitive& GetPrimitive(int Index) const { return *Primitives.at(size_t(Index)); }
  int GetHardpointCount() const { return int(Hardpoints.size()); }

  // Hardpoints are tested against the ground. A dynamic shape in a layer joins or leaves the
  // layer's ground list.
  void SetGroundCollision(bool Value);
  bool GetGroundCollision() const { return GroundCollision; }

  // Bounding sphere of the primitives (hardpoints do not count), node axes.
  void ComputeBoundingSphere();
  // WorldBoundCentre := BoundCentre in world axes.
  void UpdateWorldBounds();
  // Appends copies of Source's primitives and hardpoints and takes its bounds, ground switch
  // and surface coefficients. Existing primitives are kept.
  void Assign(const TCollisionApprox& Source);

  // Tests every hardpoint against the ground. On a touch: Point on the ground, Normal the
  // ground's, Depth (h - z) * Normal.z, and the shape's OnContact fires. With Record the
  // contact goes to the solver (dynamic shapes only) and every hardpoint is tested (the outputs
  // hold the last touching one); without, the first touch returns.
  bool TestGroundContact(bool Record, TVec3& Point, TVec3& Normal, float& Depth);

  TCollisionCluster* Cluster = nullptr;  // the broad-phase cluster holding the shape, or null
  TRigidBody* Body = nullptr;            // not owned; null for a static shape
  std::vector<std::unique_ptr<TCollisionPrimitive>> Primitives;
  std::vector<TCollisionHardpoint> Hardpoints;
  std::vector<TVec3> HardpointWorld;  // refreshed by each ground test
  TShapeContactEvent OnContact;
  float Restitution = 0.1f;
  float Friction = 0.5f;
  float BoundRadius = 0.0f;
  TVec3 BoundCentre;       // node axes
  TVec3 WorldBoundCentre;  // world

  // Points every primitive at the node's world matrix (before any narrow-phase routine).
  void PointPrimitivesAtNode();

private:
  int LayerID = -1;
  bool Static = true;
  bool GroundCollision = false;
};

// Tests every primitive of A against every primitive of B (after a bounding-sphere test).
// Point, Normal and Depth are those of the deepest touching pair; the normal points from B
// towards A. With Record (the pair test of a simulated layer) every touching primitive pair
// becomes a contact in the solver and the bodies wake; shapes of one body never collide then.
// On a hit, A's and then B's OnContact fire once, with the deepest values.
bool CollideShapes(TCollisionApprox* A, TCollisionApprox* B, bool Record, TVec3& Point, TVec3& Normal, float& Depth);

// Reads a "CollisionApproximation" file (FileName as given; callers resolve search paths) and
// creates the shape on Node, in layer LayerID; -1 keeps it in no layer (a prop template that
// must collide with nothing). A missing or bad value raises the XML layer's EEngineError and
// nothing is created. Box rotations in the file are degrees.
std::unique_ptr<TCollisionApprox> LoadCollisionApprox(TSceneNode* Node, int LayerID, TRigidBody* Body,
                                                     const std::string& FileName);
// The same in layer 0.
std::unique_ptr<TCollisionApprox> LoadCollisionApprox(TSceneNode* Node, TRigidBody* Body, const std::string& FileName);

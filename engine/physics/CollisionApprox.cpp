/*
 * Builds collision shapes out of spheres and boxes on a scene node, keeps their layer and
 * ground-list membership in step with the physics solver, and runs their ground and shape-pair
 * tests. The constructor and SetLayerID keep LayerID equal to the solver layer that holds the
 * shape, with -1 while it is outside every layer. The loader reads every file value first. It then
 * builds the shape, adds primitives and hardpoints, and computes the bounding sphere from them
 * before it sets ground collision and world bounds. CollideShapes reads WorldBoundCentre as it
 * stands, so UpdateWorldBounds must run after the node moves, and CollideShapes points the
 * primitives at the node matrices before any primitive test.
 */
#include "engine/physics/CollisionApprox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/CollisionFunctions.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/GroundCollision.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneNode.h"
#include "platform/Assert.h"
#include "platform/Xml.h"

namespace {

// Passed unchanged as the delta argument of every GetGroundNormal call in TestGroundContact.
constexpr float kGroundNormalDelta = 0.2f;

// Null when there is no solver or the id is negative; otherwise whatever the solver returns for
// that id.
TCollisionLayer* LayerOf(int LayerID) {
  TPhysicsSolver* solver = GetPhysicsSolver();
  return solver && LayerID >= 0 ? solver->GetCollisionLayer(LayerID) : nullptr;
}

void RecordContact(TCollisionApprox* A, TCollisionApprox* B, const TVec3& Point, const TVec3& Normal, float Depth) {
  // Recording happens only in pair tests, whose first shape always comes from a dynamic cluster.
  ENGINE_ASSERT(A->Body != nullptr);
  // Both bodies are woken before the contact is stored; B may be null (ground) or a static shape
  // without a body.
  A->Body->SetSleeping(false);
  if (B && B->Body) B->Body->SetSleeping(false);
  if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->AddContact(A, B, Point, Normal, Depth);
}

}  // namespace

// ---- TCollisionApprox ------------------------------------------------------------------------

TCollisionApprox::TCollisionApprox(TSceneNode* Node, TRigidBody* Body, int LayerID)
    : Body(Body), Static(Body == nullptr) {
  SetNode(Node);
  SetLayerID(LayerID);  // raises for an invalid id; the base destructor then detaches
  if (Node) Node->UpdateWorld(true);
}

TCollisionApprox::~TCollisionApprox() {
  if (LayerID >= 0)
    if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->RemoveFromCollisionLayer(this, LayerID);
  // A layer that is already gone cleared the link; one that is not ours never had it.
  Cluster = nullptr;
}

void TCollisionApprox::NodeTransformChanged() {
  for (auto& p : Primitives)
    if (p->Kind == kBoxPrimitive) static_cast<TCollisionBox&>(*p).WorldDirty = true;
}

void TCollisionApprox::SetLayerID(int Value) {
  // Setting the current id again is a no-op, so the solver never sees a remove followed by a
  // re-add of the same layer.
  if (Value == LayerID) return;
  TPhysicsSolver* solver = GetPhysicsSolver();
  if (LayerID >= 0 && solver) solver->RemoveFromCollisionLayer(this, LayerID);
  // Cleared before joining, so if AddToCollisionLayer raises, the shape reads as outside every
  // layer and the destructor does not try to remove it.
  LayerID = -1;
  // Without a solver the shape stays at -1 even for a valid id.
  if (Value >= 0 && solver) {
    solver->AddToCollisionLayer(this, Value);  // raises for an invalid id; the shape stays out
    LayerID = Value;
  }
}

int TCollisionApprox::AddBox(const TMat4& Matrix, const TVec3& Dimensions) {
  auto box = std::make_unique<TCollisionBox>();
  box->LocalMatrix = Matrix;
  // Dimensions are full sizes and are stored halved, so (2, 4, 6) gives half extents (1, 2, 3);
  // Assign doubles them back.
  box->HalfExtents = Dimensions * 0.5f;
  // Makes the box build its world matrix on first use.
  box->WorldDirty = true;
  Primitives.push_back(std::move(box));
  // The index is the new primitive's position in Primitives, for example 0 for the first one
  // added.
  return int(Primitives.size()) - 1;
}

int TCollisionApprox::AddSphere(const TVec3& Centre, float Radius) {
  auto sphere = std::make_unique<TCollisionSphere>();
  sphere->Centre = Centre;
  sphere->Radius = Radius;
  Primitives.push_back(std::move(sphere));
  return int(Primitives.size()) - 1;
}

void TCollisionApprox::AddHardpoint(const TVec3& Point, const TVec3& Normal) {
  Hardpoints.push_back({Point, Normal});
  // HardpointWorld stays the same length as Hardpoints, because TestGroundContact indexes both
  // with one counter; it holds the node-axes point until the first ground test.
  HardpointWorld.push_back(Point);
}

void TCollisionApprox::SetGroundCollision(bool Value) {
  if (Value == GroundCollision) return;
  GroundCollision = Value;
  // Static shapes and shapes outside every layer only store the flag; no ground list is changed
  // for them.
  if (Static || LayerID < 0) return;
  if (TCollisionLayer* layer = LayerOf(LayerID)) {
    if (Value)
      layer->AddGroundShape(this);
    else
      layer->RemoveGroundShape(this);
  }
}

// Two candidate centres are tried: the mean of the representative points and the middle of their
// axis-aligned extremes. Each radius is the largest distance plus point radius, and the smaller
// one wins. Take a sphere at the origin with r 3 and one at (4,0,0) with r 1. The mean (2,0,0)
// gives radius 5. The x extremes -3 and 5 give the middle (1,0,0) and radius 4, so the middle is
// kept.
void TCollisionApprox::ComputeBoundingSphere() {
  if (Primitives.empty()) {
    BoundCentre = Vec3Zero;
    BoundRadius = 0.0f;
    return;
  }
  // Points that stand for the shape: sphere centres (with their radius) and box corners.
  struct TPoint {
    TVec3 P;
    float R;
  };
  std::vector<TPoint> points;
  TVec3 lo, hi;
  bool first = true;
  // The first call seeds lo and hi with the point itself; each call then widens them by r on every
  // axis.
  auto grow = [&](const TVec3& p, float r) {
    if (first) {
      lo = hi = p;
      first = false;
    }
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i] - r);
      hi[i] = std::max(hi[i], p[i] + r);
    }
  };
  for (const auto& prim : Primitives) {
    if (prim->Kind == kSpherePrimitive) {
      const auto& s = static_cast<const TCollisionSphere&>(*prim);
      points.push_back({s.Centre, s.Radius});
      grow(s.Centre, s.Radius);
    } else {
      const auto& b = static_cast<const TCollisionBox&>(*prim);
      const TVec3 c = b.LocalMatrix.Translation();
      if (first) grow(c, 0.0f);  // a first box starts the extremes at its centre
      // The matrix rows are the box axes scaled to half extents; bits 0, 1 and 2 of k pick the
      // signs, so k = 5 is the corner +X -Y +Z.
      const TVec3 X = b.LocalMatrix.Row(0) * b.HalfExtents.x;
      const TVec3 Y = b.LocalMatrix.Row(1) * b.HalfExtents.y;
      const TVec3 Z = b.LocalMatrix.Row(2) * b.HalfExtents.z;
      for (int k = 0; k < 8; ++k) {
        const TVec3 corner = c + X * ((k & 1) ? 1.0f : -1.0f) + Y * ((k & 2) ? 1.0f : -1.0f) +
                             Z * ((k & 4) ? 1.0f : -1.0f);
        points.push_back({corner, 0.0f});
        grow(corner, 0.0f);
      }
    }
  }
  TVec3 sum;
  for (const auto& p : points) sum += p.P;
  // Primitives is not empty here and each primitive adds at least one point, so the divisor is
  // never zero.
  const TVec3 mean = sum * (1.0f / float(points.size()));
  const TVec3 mid = (lo + hi) * 0.5f;
  auto radiusFrom = [&](const TVec3& c) {
    float r = 0.0f;
    for (const auto& p : points) r = std::max(r, Vec3Distance(c, p.P) + p.R);
    return r;
  };
  const float r1 = radiusFrom(mean);
  const float r2 = radiusFrom(mid);
  // On a tie the extremes' middle is kept.
  if (r1 < r2) {
    BoundCentre = mean;
    BoundRadius = r1;
  } else {
    BoundCentre = mid;
    BoundRadius = r2;
  }
}

void TCollisionApprox::UpdateWorldBounds() {
  const TSceneNode* node = GetNode();
  // With no node, the node-axes centre is used as the world centre.
  WorldBoundCentre = node ? node->LocalPointToWorld(BoundCentre) : BoundCentre;
}

void TCollisionApprox::PointPrimitivesAtNode() {
  const TSceneNode* node = GetNode();
  // Stores the address of the node's world matrix rather than a copy, or of the identity when
  // there is no node.
  const TMat4* m = node ? &node->GetWorldMatrixRef() : &Mat4Identity;
  for (auto& p : Primitives) p->OwnerMatrix = m;
}

void TCollisionApprox::Assign(const TCollisionApprox& Source) {
  // Bounds are copied, not recomputed from the combined primitives.
  BoundRadius = Source.BoundRadius;
  BoundCentre = Source.BoundCentre;
  // Goes through the setter so the layer's ground list follows the switch.
  SetGroundCollision(Source.GroundCollision);
  for (const auto& prim : Source.Primitives) {
    if (prim->Kind == kBoxPrimitive) {
      const auto& b = static_cast<const TCollisionBox&>(*prim);
      // Half extents are doubled because AddBox halves its dimensions.
      AddBox(b.LocalMatrix, b.HalfExtents * 2.0f);
    } else {
      const auto& s = static_cast<const TCollisionSphere&>(*prim);
      AddSphere(s.Centre, s.Radius);
    }
  }
  for (const auto& h : Source.Hardpoints) AddHardpoint(h.Point, h.Normal);
  Restitution = Source.Restitution;
  Friction = Source.Friction;
}

bool TCollisionApprox::TestGroundContact(bool Record, TVec3& Point, TVec3& Normal, float& Depth) {
  const TSceneNode* node = GetNode();
  const IGroundCollision* ground = GroundCollisionSource();
  bool hit = false;
  for (size_t i = 0; i < Hardpoints.size(); ++i) {
    // Each hardpoint's world position is refreshed before the ground checks, even when there is no
    // ground source.
    const TVec3 w = node ? node->LocalPointToWorld(Hardpoints[i].Point) : Hardpoints[i].Point;
    HardpointWorld[i] = w;
    if (!ground) continue;
    bool below = false;
    const float h = ground->IsBelowGround(w, below);
    if (!below) continue;
    TVec3 n;
    ground->GetGroundNormal(n, kGroundNormalDelta, w.x, w.y);
    Normal = n;
    // Example: a hardpoint at z 9.8 over ground height 10 with normal z 0.8 gives depth 0.2 * 0.8
    // = 0.16.
    Depth = (h - w.z) * n.z;
    Point = {w.x, w.y, h};
    hit = true;
    if (OnContact) OnContact(this, nullptr, Point, Normal, Depth);
    // Without Record the first touch returns, and later hardpoints keep last step's world
    // positions.
    if (!Record) return true;
    // A static shape still fires OnContact but adds nothing to the solver.
    if (Body) {
      Body->SetSleeping(false);
      if (TPhysicsSolver* solver = GetPhysicsSolver()) solver->AddContact(this, nullptr, Point, Normal, Depth);
    }
  }
  return hit;
}

// ---- Narrow phase over two shapes --------------------------------------------------------------

bool CollideShapes(TCollisionApprox* A, TCollisionApprox* B, bool Record, TVec3& Point, TVec3& Normal, float& Depth) {
  // Two static shapes both have a null Body, so with Record they never collide either.
  if (Record && A->Body == B->Body) return false;
  const float reach = A->BoundRadius + B->BoundRadius;
  // The negated comparison makes a NaN distance or radius count as a miss; radii 1 and 2 at
  // squared distance 9 still pass as touching.
  if (!(reach * reach >= Vec3DistanceSq(A->WorldBoundCentre, B->WorldBoundCentre))) return false;

  // Primitive routines read OwnerMatrix, so both shapes must point at their current node matrices
  // first.
  A->PointPrimitivesAtNode();
  B->PointPrimitivesAtNode();
  bool hit = false;
  float bestDepth = -1.0f;
  TVec3 bestPoint, bestNormal;
  for (auto& pa : A->Primitives) {
    for (auto& pb : B->Primitives) {
      TVec3 p, n;
      float d = 0.0f;
      if (!CollidePrimitives(*pa, *pb, p, n, d)) continue;
      // Only a strictly deeper pair replaces the best one, so on a tie the earlier pair is kept.
      if (!hit || d > bestDepth) {
        bestDepth = d;
        bestPoint = p;
        bestNormal = n;
      }
      hit = true;
      // Every touching primitive pair is recorded, not only the deepest.
      if (Record) RecordContact(A, B, p, n, d);
    }
  }
  if (!hit) return false;
  Point = bestPoint;
  Normal = bestNormal;
  Depth = bestDepth;
  // Handlers get copies: one may change the shapes' events.
  if (A->OnContact) {
    auto handler = A->OnContact;
    handler(A, B, Point, Normal, Depth);
  }
  if (B->OnContact) {
    auto handler = B->OnContact;
    handler(B, A, Point, Normal, Depth);
  }
  return true;
}

// ---- Loading -----------------------------------------------------------------------------------

std::unique_ptr<TCollisionApprox> LoadCollisionApprox(TSceneNode* Node, int LayerID, TRigidBody* Body,
                                                     const std::string& FileName) {
  // Every value is read before the shape exists, so a bad file leaves nothing behind.
  TXmlDocument doc;
  doc.LoadFromFile(FileName);
  const TCollisionApproximationFile file(doc.RequiredDocumentElement("CollisionApproximation"));
  const float restitution = file.ReflectionFactor();
  const float friction = file.FrictionFactor();

  struct TBoxValues {
    TMat4 Matrix;
    TVec3 Dimensions;
  };
  std::vector<TBoxValues> boxes;
  for (const TCollisionBoxElement& e : file.Boxes()) {
    const TVec4 rot = e.Rotation();
    const TVec3 axis{rot.x, rot.y, rot.z};
    TBoxValues b;
    // File angles are degrees, so they are converted to radians and negated; 90 becomes -pi/2. A
    // zero axis gives no rotation whatever the angle.
    b.Matrix = Vec3IsNull(axis) ? Mat4Identity : Mat4CreateRotation(axis, -rot.w * std::numbers::pi_v<float> / 180.0f);
    b.Matrix.SetTranslation(e.Position());
    b.Dimensions = e.Dimensions();
    // Negative sizes in the file are made positive.
    Vec3Abs(b.Dimensions);
    boxes.push_back(b);
  }
  std::vector<std::pair<TVec3, float>> spheres;
  for (const TCollisionSphereElement& e : file.Spheres()) spheres.emplace_back(e.Position(), e.Radius());
  std::vector<TCollisionHardpoint> hardpoints;
  for (const TCollisionHardpointElement& e : file.Hardpoints()) {
    TVec3 n = e.Normal();
    if (!Vec3IsNull(n)) Vec3Normalize(n);  // a zero normal stays zero rather than NaN
    hardpoints.push_back({e.Point(), n});
  }
  // Ground collision is only switched on when at least one hardpoint exists.
  const bool groundCollision = !hardpoints.empty() && file.GroundCollision();

  // The constructor raises for an invalid layer id before any primitive is added.
  auto shape = std::make_unique<TCollisionApprox>(Node, Body, LayerID);
  shape->Restitution = restitution;
  shape->Friction = friction;
  for (const auto& b : boxes) shape->AddBox(b.Matrix, b.Dimensions);
  for (const auto& s : spheres) shape->AddSphere(s.first, s.second);
  for (const auto& h : hardpoints) shape->AddHardpoint(h.Point, h.Normal);
  shape->ComputeBoundingSphere();
  // Set only after construction, so a dynamic shape is already in its layer when it joins the
  // ground list.
  shape->SetGroundCollision(groundCollision);
  // Needs BoundCentre, so it runs after ComputeBoundingSphere.
  shape->UpdateWorldBounds();
  return shape;
}

std::unique_ptr<TCollisionApprox> LoadCollisionApprox(TSceneNode* Node, TRigidBody* Body, const std::string& FileName) {
  return LoadCollisionApprox(Node, 0, Body, FileName);
}

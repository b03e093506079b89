/*
 * Keeps the layer's shapes in static, dynamic and ground lists and runs the broad phase over its
 * clusters. Static shapes enter clusters only in RebuildStaticClusters, and dynamic ones only in
 * ReassignDynamicShapes; both go through PutInCheapest. DetectCollisions runs the ground tests,
 * the static rebuild, the round robin and the pair tests in that order, and hands every hit to
 * OnContact. TestShape queries the same clusters for one shape and stops at its first hit.
 */
#include "engine/physics/CollisionLayer.h"

#include <algorithm>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionCluster.h"
#include "engine/physics/RigidBody.h"

namespace {

// A shape with no body, such as scenery, counts as awake.
bool BodyAsleep(const TCollisionApprox* shape) { return shape->Body && shape->Body->Asleep; }

// Moves shape into the cluster of lowest cost (the earlier on ties). Its world bounds must be
// current.
template <size_t N>
void PutInCheapest(TCollisionApprox* shape, const std::array<std::unique_ptr<TCollisionCluster>, N>& clusters, int avg) {
  // Cluster 0 starts as the best, and only a strictly lower cost replaces it, so costs 3, 2, 2
  // pick cluster 1.
  TCollisionCluster* best = clusters.front().get();
  float bestCost = best->Cost(shape->WorldBoundCentre.x, shape->WorldBoundCentre.y, shape->BoundRadius, avg);
  for (size_t i = 1; i < N; ++i) {
    const float c = clusters[i]->Cost(shape->WorldBoundCentre.x, shape->WorldBoundCentre.y, shape->BoundRadius, avg);
    if (c < bestCost) {
      bestCost = c;
      best = clusters[i].get();
    }
  }
  if (shape->Cluster == best) return;
  if (shape->Cluster) shape->Cluster->RemoveMember(shape);
  best->AddMember(shape);
}

}  // namespace

TCollisionLayer::TCollisionLayer(bool Simulated) : Simulated(Simulated) {
  for (auto& c : StaticClusters) c = std::make_unique<TCollisionCluster>();
  for (auto& c : DynamicClusters) c = std::make_unique<TCollisionCluster>();
}

TCollisionLayer::~TCollisionLayer() = default;

// A shape's Cluster link may point into another layer's clusters; RemoveShape only detaches it
// from one of these 20.
bool TCollisionLayer::OwnsCluster(const TCollisionCluster* Cluster) const {
  for (const auto& c : StaticClusters)
    if (c.get() == Cluster) return true;
  for (const auto& c : DynamicClusters)
    if (c.get() == Cluster) return true;
  return false;
}

void TCollisionLayer::AddShape(TCollisionApprox* Shape) {
  if (Simulated && Shape->IsStatic()) {
    StaticShapes.push_back(Shape);
    StaticDirty = true;
  } else {
    DynamicShapes.push_back(Shape);
  }
  if (Shape->GetGroundCollision()) AddGroundShape(Shape);
  // AddShape places the shape in no cluster: a static one waits for the rebuild, and a dynamic one
  // waits for the round robin.
  Shape->UpdateWorldBounds();
}

void TCollisionLayer::RemoveShape(TCollisionApprox* Shape) {
  if (Shape->Cluster && OwnsCluster(Shape->Cluster)) Shape->Cluster->RemoveMember(Shape);
  RemoveGroundShape(Shape);
  // std::erase returns how many it removed, so the rebuild is flagged only when the shape was
  // static scenery.
  if (std::erase(StaticShapes, Shape) > 0) StaticDirty = true;
  std::erase(DynamicShapes, Shape);
}

void TCollisionLayer::AddGroundShape(TCollisionApprox* Shape) {
  if (std::find(GroundShapes.begin(), GroundShapes.end(), Shape) == GroundShapes.end()) GroundShapes.push_back(Shape);
}

void TCollisionLayer::RemoveGroundShape(TCollisionApprox* Shape) { std::erase(GroundShapes, Shape); }

void TCollisionLayer::DetectCollisions() {
  // 1. Hardpoints against the ground.
  for (size_t i = 0; i < GroundShapes.size(); ++i) {
    TCollisionApprox* shape = GroundShapes[i];
    TVec3 point, normal;
    float depth = 0.0f;
    if (shape->TestGroundContact(Simulated, point, normal, depth) && OnContact)
      OnContact(this, shape, nullptr, point, normal, depth);
  }
  // 2. Static clusters.
  if (StaticDirty) RebuildStaticClusters();
  // 3. Dynamic clusters, round robin.
  ReassignDynamicShapes();
  // 4. Pairs.
  PairTests();
}

// The flag is cleared first so that the empty-cluster check below can set it again and repeat the
// rebuild next step.
void TCollisionLayer::RebuildStaticClusters() {
  StaticDirty = false;
  // avg is the even share per cluster, at least 1: 30 static shapes give 2, and 5 give 0 and so 1.
  const int avg = std::max(1, int(StaticShapes.size()) / kStaticClusters);
  for (TCollisionApprox* shape : StaticShapes) {
    shape->UpdateWorldBounds();
    PutInCheapest(shape, StaticClusters, avg);
  }
  for (auto& c : StaticClusters) {
    c->UpdateBounds();
    if (c->Members.empty()) StaticDirty = true;
  }
}

void TCollisionLayer::ReassignDynamicShapes() {
  // Without dynamic shapes the clusters are left as they are: empty clusters never pair.
  const int n = int(DynamicShapes.size());
  if (n == 0) return;
  const int avg = std::max(1, n / kDynamicClusters);
  // count never exceeds n, so no shape moves twice in one step: 79 shapes give 1, 80 give 2, 200
  // give 3.
  const int count = n / 80 + 1;
  for (int i = 0; i < count; ++i) {
    // The index is advanced before use, and the modulo brings it back into range after shapes were
    // removed.
    DynamicIndex = (DynamicIndex + 1) % n;
    TCollisionApprox* shape = DynamicShapes[size_t(DynamicIndex)];
    shape->UpdateWorldBounds();
    PutInCheapest(shape, DynamicClusters, avg);
  }
  for (auto& c : DynamicClusters) c->UpdateBounds();
}

// Only dynamic clusters lead, so static clusters are never tested against each other; q > p visits
// each pair of dynamic clusters once.
void TCollisionLayer::PairTests() {
  for (int p = 0; p < kDynamicClusters; ++p) {
    TCollisionCluster& P = *DynamicClusters[size_t(p)];
    // Pairs inside the cluster. Indices, not iterators: an event handler may not change the
    // membership, but the vector is re-read on every turn anyway.
    for (size_t i = 0; i < P.Members.size(); ++i) {
      TCollisionApprox* a = P.Members[i];
      a->UpdateWorldBounds();
      for (size_t j = i + 1; j < P.Members.size(); ++j) TestPair(a, P.Members[j]);
    }
    for (int q = p + 1; q < kDynamicClusters; ++q) {
      TCollisionCluster& Q = *DynamicClusters[size_t(q)];
      if (P.Overlaps(Q)) TestClusterPair(P, Q);
    }
    for (auto& Q : StaticClusters)
      if (P.Overlaps(*Q)) TestClusterPair(P, *Q);
  }
}

void TCollisionLayer::TestClusterPair(TCollisionCluster& P, TCollisionCluster& Q) {
  for (size_t i = 0; i < P.Members.size(); ++i) {
    TCollisionApprox* a = P.Members[i];
    a->UpdateWorldBounds();
    // A member whose bounding circle Q.HoldsCircle rejects skips the whole inner loop over Q.
    if (!Q.HoldsCircle(a->WorldBoundCentre.x, a->WorldBoundCentre.y, a->BoundRadius)) continue;
    for (size_t j = 0; j < Q.Members.size(); ++j) TestPair(a, Q.Members[j]);
  }
}

void TCollisionLayer::TestPair(TCollisionApprox* A, TCollisionApprox* B) {
  // Sleeping pairs, and sleeping bodies against scenery, cannot start touching.
  const bool bStatic = B->IsStatic();
  // A shape without a body never counts as asleep, so a bodiless dynamic B keeps the pair tested
  // even when A sleeps.
  if (bStatic) {
    if (BodyAsleep(A)) return;
  } else if (BodyAsleep(A) && BodyAsleep(B)) {
    return;
  }
  if (!bStatic) B->UpdateWorldBounds();  // static scenery keeps the bounds of the last rebuild
  TVec3 point, normal;
  float depth = 0.0f;
  if (CollideShapes(A, B, Simulated, point, normal, depth) && OnContact) OnContact(this, A, B, point, normal, depth);
}

// Passes false instead of Simulated to every test. The ground comes first, then dynamic clusters,
// then static ones, and the first hit fills the outputs. A dynamic shape the round robin has not
// placed yet is in no cluster and is not found.
bool TCollisionLayer::TestShape(TCollisionApprox* Shape, TVec3& Point, TVec3& Normal, float& Depth) {
  Shape->UpdateWorldBounds();
  if (Shape->GetGroundCollision() && Shape->TestGroundContact(false, Point, Normal, Depth)) return true;
  const float x = Shape->WorldBoundCentre.x, y = Shape->WorldBoundCentre.y, r = Shape->BoundRadius;
  for (auto& c : DynamicClusters) {
    if (!c->HoldsCircle(x, y, r)) continue;
    for (size_t i = 0; i < c->Members.size(); ++i) {
      TCollisionApprox* other = c->Members[i];
      if (other == Shape) continue;
      other->UpdateWorldBounds();
      if (CollideShapes(Shape, other, false, Point, Normal, Depth)) return true;
    }
  }
  for (auto& c : StaticClusters) {
    if (!c->HoldsCircle(x, y, r)) continue;
    for (size_t i = 0; i < c->Members.size(); ++i) {
      TCollisionApprox* other = c->Members[i];
      if (other == Shape) continue;
      if (CollideShapes(Shape, other, false, Point, Normal, Depth)) return true;
    }
  }
  return false;
}

#pragma once
// A collision layer of the solver: the shapes that may touch each other, kept in a two-level
// broad phase of 12 static and 8 dynamic clusters (XY rectangles). The solver owns its layers;
// the index in its list is the LayerID. Only a simulated layer records contacts.
//
// Per solver step the simulated layer (DetectCollisions):
//   1. tests the hardpoints of its ground shapes against the ground;
//   2. rebuilds the static clusters when flagged (a layer with an empty static cluster, that
//      is fewer than 12 static shapes, rebuilds every step);
//   3. re-clusters n div 80 + 1 dynamic shapes round robin (a new dynamic shape takes part in
//      pair tests once the round robin has placed it);
//   4. tests the shape pairs whose clusters overlap; pairs of sleeping bodies, and sleeping
//      bodies against static scenery, are skipped.
// Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

class TCollisionApprox;
class TCollisionCluster;
class TCollisionLayer;

// Other is null for the ground.
using TLayerContactEvent = std::function<void(TCollisionLayer* Layer, TCollisionApprox* Shape, TCollisionApprox* Other,
                                              const TVec3& Point, const TVec3& Normal, float Depth)>;

class TCollisionLayer {
public:
  static constexpr int kStaticClusters = 12;
  static constexpr int kDynamicClusters = 8;

  explicit TCollisionLayer(bool Simulated);
  // Clears the Cluster link of every member; shapes are not freed.
  ~TCollisionLayer();
  TCollisionLayer(const TCollisionLayer&) = delete;
  TCollisionLayer& operator=(const TCollisionLayer&) = delete;

  // A static shape of a simulated layer is static scenery (and flags the static rebuild); any
  // other shape is tested as dynamic. A shape with ground collision also joins the ground list.
  void AddShape(TCollisionApprox* Shape);
  // Leaves its cluster, the ground list and its shape list.
  void RemoveShape(TCollisionApprox* Shape);
  bool HasShapes() const { return !DynamicShapes.empty() || !StaticShapes.empty(); }
  // Ground-list membership, used by TCollisionApprox::SetGroundCollision.
  void AddGroundShape(TCollisionApprox* Shape);
  void RemoveGroundShape(TCollisionApprox* Shape);

  // The per-step pass (see above); records contacts when Simulated.
  void DetectCollisions();
  // Does Shape touch the ground or any other shape of the layer? Records nothing and stops at
  // the first hit (the shapes' OnContact events still fire). Used to place craft.
  bool TestShape(TCollisionApprox* Shape, TVec3& Point, TVec3& Normal, float& Depth);

  TCollisionCluster& GetStaticCluster(int Index) const { return *StaticClusters.at(size_t(Index)); }
  TCollisionCluster& GetDynamicCluster(int Index) const { return *DynamicClusters.at(size_t(Index)); }

  TLayerContactEvent OnContact;
  bool StaticDirty = false;
  int DynamicIndex = 0;
  std::array<std::unique_ptr<TCollisionCluster>, kStaticClusters> StaticClusters;
  std::array<std::unique_ptr<TCollisionCluster>, kDynamicClusters> DynamicClusters;
  std::vector<TCollisionApprox*> GroundShapes;   // not owned
  std::vector<TCollisionApprox*> DynamicShapes;  // not owned
  std::vector<TCollisionApprox*> StaticShapes;   // not owned
  bool Simulated;

private:
  bool OwnsCluster(const TCollisionCluster* Cluster) const;
  void RebuildStaticClusters();
  void ReassignDynamicShapes();
  void PairTests();
  void TestClusterPair(TCollisionCluster& P, TCollisionCluster& Q);
  void TestPair(TCollisionApprox* A, TCollisionApprox* B);
};

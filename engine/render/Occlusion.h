#pragma once
// Occlusion culling: convex world-space polygons that hide the bounding spheres lying wholly in
// the region behind them. The quadtree owns one system and consults it during a selection only
// when its caller asks (no caller does today; the machinery is kept ready).
#include <memory>
#include <vector>

#include "engine/math/Math.h"

class TOccluder {
public:
  // Appends a vertex (world space, polygon order).
  void AddVertex(const TVec3& v) { vertices_.push_back(v); }
  int GetVertexCount() const { return int(vertices_.size()); }
  const TVec3& GetVertex(int index) const { return vertices_.at(size_t(index)); }

  // Nothing with fewer than three vertices. Otherwise the front plane runs through vertices
  // 0, 1, 2 and the back plane through 2, 1, 0, and the test planes are rebuilt: one per edge,
  // standing on the polygon and facing its inside, then the back plane. Their intersection is
  // the prism behind the polygon (on the side its front normal points away from), clipped to
  // the polygon's outline.
  void BuildPlanes();

  int GetPlaneCount() const { return int(planes_.size()); }
  const TPlane& GetPlane(int index) const { return planes_.at(size_t(index)); }
  const TPlane& GetFrontPlane() const { return front_; }
  const TPlane& GetBackPlane() const { return back_; }

  // True when n . centre + d >= radius for every test plane. An occluder whose planes were
  // never built has no region and contains nothing.
  bool ContainsSphere(const TVec3& centre, float radius) const;

private:
  std::vector<TVec3> vertices_;
  std::vector<TPlane> planes_;
  TPlane back_;
  TPlane front_;
};

class TOcclusionSystem {
public:
  // Takes ownership.
  void AddOccluder(std::unique_ptr<TOccluder> occluder) { occluders_.push_back(std::move(occluder)); }
  int GetOccluderCount() const { return int(occluders_.size()); }
  TOccluder& GetOccluder(int index) const { return *occluders_.at(size_t(index)); }
  // BuildPlanes on every occluder.
  void UpdateOccluders();
  // Frees every occluder.
  void Clear() { occluders_.clear(); }
  // True when an occluder (in list order) contains the sphere; false for an empty system.
  bool IsOccluded(const TVec3& centre, float radius) const;

private:
  std::vector<std::unique_ptr<TOccluder>> occluders_;
};

/*
 * Maintains the broad-phase groups of a collision layer. The shape list and each shape's Cluster
 * link are kept pointing at each other, and each rectangle is rebuilt from the members' world
 * bounding circles. UpdateBounds must run after members' WorldBoundCentre or BoundRadius change,
 * and before Cost, Overlaps or HoldsCircle read the rectangle. An empty cluster gets a random
 * centre within the extent set by SetCollisionSceneExtent.
 */
#include "engine/physics/CollisionCluster.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/CollisionApprox.h"
#include "platform/Assert.h"
#include "platform/Random.h"

namespace {

float gSceneWidth = 0.0f;
float gSceneHeight = 0.0f;

// Random(Trunc(extent)), guarded: a non-finite or out-of-range extent gives 0.
int RandomIn(float extent) {
  // Extents below 1, which include the default 0, give 0; otherwise the fraction is dropped, so
  // 99.7 passes 99 to Random.
  if (!std::isfinite(extent) || extent < 1.0f || extent > 2.0e9f) return 0;
  return Random(int(std::trunc(extent)));
}

}  // namespace

void SetCollisionSceneExtent(float Width, float Height) {
  gSceneWidth = Width;
  gSceneHeight = Height;
}

TCollisionCluster::~TCollisionCluster() {
  // Only links that still point at this cluster are cleared.
  for (TCollisionApprox* shape : Members)
    if (shape->Cluster == this) shape->Cluster = nullptr;
}

void TCollisionCluster::AddMember(TCollisionApprox* Shape) {
  ENGINE_ASSERT(Shape != nullptr && Shape->Cluster == nullptr);
  Members.push_back(Shape);
  Shape->Cluster = this;
}

void TCollisionCluster::RemoveMember(TCollisionApprox* Shape) {
  auto it = std::find(Members.begin(), Members.end(), Shape);
  ENGINE_ASSERT(it != Members.end());
  Members.erase(it);
  Shape->Cluster = nullptr;
}

void TCollisionCluster::UpdateBounds() {
  if (Members.empty()) {
    CentreX = float(RandomIn(gSceneWidth));
    CentreY = float(RandomIn(gSceneHeight));
    // SizeX and SizeY keep their previous values.
    MinX = MinY = MaxX = MaxY = 0.0f;
    return;
  }
  const TCollisionApprox* first = Members.front();
  // Seeded from the first member, so including it again in the loop changes nothing.
  MinX = first->WorldBoundCentre.x - first->BoundRadius;
  MaxX = first->WorldBoundCentre.x + first->BoundRadius;
  MinY = first->WorldBoundCentre.y - first->BoundRadius;
  MaxY = first->WorldBoundCentre.y + first->BoundRadius;
  for (const TCollisionApprox* s : Members) {
    MinX = std::min(MinX, s->WorldBoundCentre.x - s->BoundRadius);
    MaxX = std::max(MaxX, s->WorldBoundCentre.x + s->BoundRadius);
    MinY = std::min(MinY, s->WorldBoundCentre.y - s->BoundRadius);
    MaxY = std::max(MaxY, s->WorldBoundCentre.y + s->BoundRadius);
  }
  SizeX = MaxX - MinX;
  SizeY = MaxY - MinY;
  CentreX = (MinX + MaxX) * 0.5f;
  CentreY = (MinY + MaxY) * 0.5f;
}

float TCollisionCluster::Cost(float x, float y, float r, int avg) const {
  // The Manhattan distance to the centre, minus the diameter, is weighted by membership. For a
  // centre at (0,0), a shape at (3,4) with r 1, 4 members and avg 2, the cost is (7 - 2) * (4 / 2
  // * 0.5 + 1) = 10.
  return (std::fabs(x - CentreX) + std::fabs(y - CentreY) - 2.0f * r) *
         (float(Members.size()) / float(avg) * 0.5f + 1.0f);
}

bool TCollisionCluster::Overlaps(const TCollisionCluster& Other) const {
  // Only this cluster's emptiness is checked, not Other's.
  if (Members.empty()) return false;
  const float spanX = std::max(MaxX, Other.MaxX) - std::min(MinX, Other.MinX);
  const float spanY = std::max(MaxY, Other.MaxY) - std::min(MinY, Other.MinY);
  // Example in x: [0,2] and [1,4] have sizes 2 + 3 = 5, which reaches the span 4, so they overlap
  // in x.
  return SizeX + Other.SizeX >= spanX && SizeY + Other.SizeY >= spanY;
}

bool TCollisionCluster::HoldsCircle(float x, float y, float Radius) const {
  return MinX - Radius <= x && x <= MaxX + Radius && MinY - Radius <= y && y <= MaxY + Radius;
}

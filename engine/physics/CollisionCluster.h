#pragma once
// One rectangle of a collision layer's broad phase: a group of shapes and the axis-aligned
// XY rectangle around their bounding circles. Shapes in clusters whose rectangles do not
// overlap are never tested against each other.
#include <vector>

class TCollisionApprox;

// Size of the playing area (metres, from the origin) in which an empty cluster picks a random
// centre. The engine sets it from its quadtree scene's SceneWidth and SceneHeight when it
// initializes and puts it back to (0, 0), which keeps empty clusters at the origin, when it goes.
void SetCollisionSceneExtent(float Width, float Height);

class TCollisionCluster {
public:
  TCollisionCluster() = default;
  // Members are not freed; their Cluster link is cleared.
  ~TCollisionCluster();
  TCollisionCluster(const TCollisionCluster&) = delete;
  TCollisionCluster& operator=(const TCollisionCluster&) = delete;

  // The shape must not be in a cluster (assertion).
  void AddMember(TCollisionApprox* Shape);
  // The shape must be a member (assertion).
  void RemoveMember(TCollisionApprox* Shape);
  // With members: the rectangle spans every member's world bound centre +- its radius in x and
  // y. Empty: a random centre in the scene extent, min and max (0, 0), size kept.
  void UpdateBounds();
  // Cost of adding a shape centred at (x, y) with radius r, given the average membership avg.
  float Cost(float x, float y, float r, int avg) const;
  // In x and in y the two sizes together reach at least the extent both span (touching
  // counts); false when this cluster has no members.
  bool Overlaps(const TCollisionCluster& Other) const;
  // The point lies within the rectangle grown by Radius (edges included).
  bool HoldsCircle(float x, float y, float Radius) const;

  std::vector<TCollisionApprox*> Members;  // not owned
  float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
  float SizeX = 0.0f, SizeY = 0.0f;
  float CentreX = 0.0f, CentreY = 0.0f;
};

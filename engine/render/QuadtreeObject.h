#pragma once
// What the quadtree needs from a thing it indexes: a model part (and, in tests, a stand-in).
// The quadtree never owns these; an implementer calls TQuadtreeScene::UpdateObject whenever
// its world bounds change and TQuadtreeScene::RemoveObject before it dies.
#include "engine/math/Math.h"

class TSceneList;

class IQuadtreeObject {
public:
  // The bounding sphere in world space. A centre that is not finite is simply off the grid.
  virtual TVec3 GetWorldCentre() const = 0;
  virtual float GetRadius() const = 0;
  // A hidden object stays in its segment but is never selected.
  virtual bool IsVisible() const = 0;
  // Adds every drawable of the object (every sub-object of every level of detail, in
  // sub-object order) to the geometry renderer's lists.
  virtual void QueueGeometry() = 0;

  // The segment holding the object; null while it is not placed. Written by the quadtree only:
  // an implementer stores the pointer and hands it back.
  virtual TSceneList* GetQuadtreeSegment() const = 0;
  virtual void SetQuadtreeSegment(TSceneList* segment) = 0;

protected:
  ~IQuadtreeObject() = default;
};

// What a quadtree object offers beyond its bounding sphere, for the water's object tests
// (refraction and the water shadow): its parts with a local box and a world matrix each, and
// a way to queue one part alone. A model part answers with its sub-objects and their boxes; a
// quadtree object without it counts as one part whose box is the cube around its sphere.
class IWaterBoundsObject {
public:
  virtual int WaterPartCount() const = 0;
  virtual void GetWaterPartBox(int part, TVec3& boxMin, TVec3& boxMax, TMat4& world) const = 0;
  virtual void QueueWaterPart(int part) = 0;

protected:
  ~IWaterBoundsObject() = default;
};

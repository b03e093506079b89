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

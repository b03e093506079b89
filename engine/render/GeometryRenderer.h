#pragma once
// The one queue through which everything drawn with a material passes. Callers set the render
// case on the class binder, Clear, Add the items of the pass, then draw. Opaque items are drawn
// front to back, transparent ones back to front; while drawing, groups, classes and object
// types are switched only when they change from one item to the next.
//
// Lifecycle: the engine creates the one instance right after the graphic-class manager (the
// binder) and frees it at shutdown; GeometryRenderer() reaches it. Without a binder nothing is
// queued or drawn. Drawing does not empty the lists, so a list can be drawn again under another
// render case; the lists hold plain pointers, valid until the next Clear, and a pass that has
// drawn must Clear before it queues again (checked in debug builds). Main thread only.
#include "engine/render/RenderList.h"

class IGeometry;
class IGraphicClassBinder;

class TGeometryRenderer {
public:
  // A second instance while one exists is an assertion failure.
  explicit TGeometryRenderer(IGraphicClassBinder* binder = nullptr);
  ~TGeometryRenderer();
  TGeometryRenderer(const TGeometryRenderer&) = delete;
  TGeometryRenderer& operator=(const TGeometryRenderer&) = delete;

  void SetBinder(IGraphicClassBinder* binder) { binder_ = binder; }
  IGraphicClassBinder* Binder() const { return binder_; }

  // Empties both lists and releases their storage.
  void Clear();
  // Queues an item with at least one pass: opaque or transparent by its object type of pass 0
  // under the render case in force now; it stays in that list whatever case draws it later.
  void Add(IGeometry* item);
  int OpaqueCount() const { return opaque_.Count(); }
  int TransparentCount() const { return transparent_.Count(); }
  const TRenderList& OpaqueList() const { return opaque_; }
  const TRenderList& TransparentList() const { return transparent_; }

  void DrawOpaque() { DrawList(opaque_); }
  void DrawTransparent() { DrawList(transparent_); }
  void DrawAll();
  // Clear, Add, DrawAll: whatever was queued before is gone afterwards.
  void DrawSingle(IGeometry* item);

  // Statistics of the frame; the engine resets them once per rendered frame.
  int TriangleCount() const { return triangleCount_; }
  int DrawCallCount() const { return drawCallCount_; }
  void ResetCounters() { triangleCount_ = drawCallCount_ = 0; }

private:
  void DrawList(const TRenderList& list);

  IGraphicClassBinder* binder_;
  TRenderList opaque_{TRenderList::kAscending};
  TRenderList transparent_{TRenderList::kDescending};
  int triangleCount_ = 0;
  int drawCallCount_ = 0;
  // Set by a draw, cleared by Clear: queueing onto drawn lists means a pass forgot to clear.
  bool drawnSinceClear_ = false;
};

// The renderer of the process, or nullptr.
TGeometryRenderer* GeometryRenderer();

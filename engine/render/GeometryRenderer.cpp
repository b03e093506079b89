/*
 * Queues geometry items into an ascending opaque list and a descending transparent list, and
 * registers its one instance globally on construction. Drawing walks each list, switching groups
 * and binder classes only when they differ between consecutive items. For each pass, the item is
 * set as the binder's object around its Draw call, and the draw and triangle counters keep
 * accumulating until ResetCounters.
 */
#include "engine/render/GeometryRenderer.h"

#include "engine/render/Geometry.h"
#include "engine/render/GraphicClassBinder.h"
#include "platform/Assert.h"

namespace {
TGeometryRenderer* gRenderer = nullptr;
}  // namespace

TGeometryRenderer* GeometryRenderer() { return gRenderer; }

TGeometryRenderer::TGeometryRenderer(IGraphicClassBinder* binder) : binder_(binder) {
  ENGINE_ASSERT(gRenderer == nullptr);
  gRenderer = this;
}

TGeometryRenderer::~TGeometryRenderer() {
  if (gRenderer == this) gRenderer = nullptr;
}

void TGeometryRenderer::Clear() {
  opaque_.Clear(true);
  transparent_.Clear(true);
  drawnSinceClear_ = false;
}

void TGeometryRenderer::Add(IGeometry* item) {
#ifndef NDEBUG
  ENGINE_ASSERT(!drawnSinceClear_);
#endif
  // The object type of pass 0 alone decides the list, even for items whose later passes differ.
  if (binder_ == nullptr || item->GetPassCount() == 0) return;
  if (binder_->IsOpaque(binder_->GetRenderCase(), item->GetClassIndex(), item->GetObjectTypeIndex(0)))
    opaque_.Add(item);
  else
    transparent_.Add(item);
}

void TGeometryRenderer::DrawAll() {
  DrawOpaque();
  DrawTransparent();
}

void TGeometryRenderer::DrawSingle(IGeometry* item) {
  Clear();
  Add(item);
  DrawAll();
}

void TGeometryRenderer::DrawList(const TRenderList& list) {
  drawnSinceClear_ = true;
  if (binder_ == nullptr) return;
  IGeometryGroup* group = nullptr;
  int currentClass = -1, currentType = -1;
  auto endClass = [&] {
    if (currentClass < 0) return;
    ENGINE_ASSERT(currentType >= 0);
    binder_->EndClass();
    // Resetting both indices forces the next pass to call BeginClass again.
    currentClass = currentType = -1;
  };
  // A draw that throws must not leave a class bound or a group begun for the next frame.
  struct TUnwind {
    IGraphicClassBinder* binder;
    IGeometryGroup*& group;
    int& currentClass;
    bool done = false;
    ~TUnwind() {
      if (done) return;
      try {
        if (currentClass >= 0) {
          binder->SetObject(nullptr);
          binder->EndClass();
        }
        if (group) group->EndGroup();
      } catch (...) {
      }
    }
  } unwind{binder_, group, currentClass};
  for (const TRenderListItem& entry : list) {
    IGeometry* item = entry.item;
    IGeometryGroup* g = item->GetGroup();
    if (g != group) {
      if (group) group->EndGroup();
      group = nullptr;
      if (g) g->BeginGroup();
      group = g;
    }
    const int passes = item->GetPassCount();
    for (int pass = 0; pass < passes; ++pass) {
      const int c = item->GetClassIndex();
      const int t = item->GetObjectTypeIndex(pass);
      if (c != currentClass || t != currentType) {
        endClass();
        // No case for the render case in force: skipped, and the next item tries again.
        if (!binder_->BeginClass(c, t)) continue;
        currentClass = c;
        currentType = t;
      }
      binder_->SetObject(item);
      item->Draw(pass);
      ++drawCallCount_;
      triangleCount_ += item->GetTriangleCount();
      binder_->SetObject(nullptr);
    }
  }
  // Marked before the normal ending so the destructor does not end the class or group a second
  // time.
  unwind.done = true;
  endClass();
  if (group) group->EndGroup();
}

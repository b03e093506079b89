#pragma once
// Stand-ins for model parts and frustums for the quadtree tests.
#include <string>
#include <vector>

#include "engine/render/QuadtreeScene.h"
#include "engine/scene/Frustum.h"

// A part with settable bounds that records when it is queued.
struct TFakePart : IQuadtreeObject {
  explicit TFakePart(TVec3 centre = {}, float radius = 1.0f, std::string name = {})
      : centre(centre), radius(radius), name(std::move(name)) {}

  TVec3 GetWorldCentre() const override { return centre; }
  float GetRadius() const override { return radius; }
  bool IsVisible() const override { return visible; }
  void QueueGeometry() override {
    ++queued;
    if (trace) trace->push_back("queue " + name);
  }
  TSceneList* GetQuadtreeSegment() const override { return segment; }
  void SetQuadtreeSegment(TSceneList* s) override { segment = s; }

  TVec3 centre;
  float radius;
  std::string name;
  bool visible = true;
  int queued = 0;
  std::vector<std::string>* trace = nullptr;
  TSceneList* segment = nullptr;
};

// A frustum that sees exactly the box [x0, x1] x [y0, y1] x [z0, z1]: an orthographic
// projection with the identity view.
inline TFrustum WindowFrustum(float x0, float x1, float y0, float y1, float z0 = -1e4f, float z1 = 1e4f) {
  TMat4 projection;
  Mat4CreateOrtho(x0, x1, y0, y1, z0, z1, projection);
  TFrustum f;
  f.ExtractPlanes(Mat4Identity, projection);
  return f;
}

// The names of the parts a selection hands to its callback, in order.
inline std::vector<std::string> Selected(TQuadtreeScene& q, const TFrustum& f, bool useOcclusion = false) {
  std::vector<std::string> names;
  q.SelectObjects(
      f, useOcclusion,
      [](void* data, IQuadtreeObject* o) {
        static_cast<std::vector<std::string>*>(data)->push_back(static_cast<TFakePart*>(o)->name);
      },
      &names);
  return names;
}

#pragma once
// A stand-in island for the water's passes: a sand cone rising from the sea bed through the
// water, indexed by the quadtree and drawn in fixed function through a binder that follows the
// water's render cases. In the water-shadow case it marks the whole target with alpha 0.25, so a
// test sees that pass write.
#include <memory>

#include "engine/render/Geometry.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClassBinder.h"
#include "engine/render/QuadtreeObject.h"
#include "engine/render/QuadtreeScene.h"

class TCaseBinder : public IGraphicClassBinder {
public:
  TRenderCase renderCase = rcAboveWater;
  TRenderCase GetRenderCase() const override { return renderCase; }
  void GetClassIndex(const std::string&, const std::string&, int& c, int& t) override { c = t = 0; }
  bool IsOpaque(TRenderCase, int, int) override { return true; }
  bool BeginClass(int, int) override { return true; }
  void EndClass() override {}
  void SetObject(IGeometry*) override {}
};

class TIsland : public IQuadtreeObject, public IGeometry {
public:
  TIsland(TCaseBinder& binder, const TVec3& centre, float radius, float height)
      : binder_(binder), centre_(centre), radius_(radius), height_(height) {}
  TVec3 GetWorldCentre() const override { return {centre_.x, centre_.y, centre_.z + height_ / 2 - 5}; }
  float GetRadius() const override { return radius_; }
  bool IsVisible() const override { return true; }
  void QueueGeometry() override;
  TSceneList* GetQuadtreeSegment() const override { return segment_; }
  void SetQuadtreeSegment(TSceneList* segment) override { segment_ = segment; }

  void SetProgramParams(TRenderCase, TShaderProgramObject*) override {}
  void BindMap(TRenderCase, const std::string&, bool&) override {}
  void SetAsmParams(TRenderCase, TAsmShader*) override {}
  void ResetAsmParams(TRenderCase) override {}
  void Draw(int pass) override;
  int GetTriangleCount() override { return 64; }
  float GetSortKey() override { return 0; }
  IGeometryGroup* GetGroup() override { return nullptr; }
  int GetClassIndex() override { return 0; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return 0; }

  // The cone in the current matrices (the main pass draws it so too).
  void DrawCone() const;
  int Queued = 0;

private:
  TCaseBinder& binder_;
  TVec3 centre_;
  float radius_, height_;
  TSceneList* segment_ = nullptr;
};

// The renderer, the quadtree and the binder the island is drawn through, made current.
struct TIslandScene {
  TIslandScene();
  ~TIslandScene();
  TCaseBinder binder;
  std::unique_ptr<TGeometryRenderer> renderer;
  std::unique_ptr<TQuadtreeScene> quadtree;
  std::unique_ptr<TIsland> island;
};

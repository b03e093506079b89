#pragma once
// Stand-ins for the graphic-class manager and for drawables: the binder records every call in
// one log that the drawables write to as well, so a test reads the whole call order.
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/GraphicClassBinder.h"

using TCallLog = std::vector<std::string>;

class TRecordingBinder : public IGraphicClassBinder {
public:
  explicit TRecordingBinder(TCallLog& log) : log_(log) {}

  TRenderCase renderCase = rcAboveWater;
  // Pairs (class, object type) that are transparent in a case; everything else is opaque.
  std::set<std::tuple<int, int, int>> transparent;
  // Pairs that define no case: BeginClass fails for them.
  std::set<std::tuple<int, int, int>> undefined;

  TRenderCase GetRenderCase() const override { return renderCase; }
  void GetClassIndex(const std::string& className, const std::string& typeName, int& c, int& t) override {
    log_.push_back("Lookup " + className + "/" + typeName);
    c = int(className.size());
    t = int(typeName.size());
  }
  bool IsOpaque(TRenderCase rc, int c, int t) override { return !transparent.count({rc, c, t}); }
  bool BeginClass(int c, int t) override {
    log_.push_back("Begin " + std::to_string(c) + "," + std::to_string(t));
    return !undefined.count({renderCase, c, t});
  }
  void EndClass() override { log_.push_back("End"); }
  void SetObject(IGeometry* item) override;

private:
  TCallLog& log_;
};

class TFakeGroup : public IGeometryGroup {
public:
  TFakeGroup(TCallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  void BeginGroup() override { log_.push_back("BeginGroup " + name_); }
  void EndGroup() override { log_.push_back("EndGroup " + name_); }

private:
  TCallLog& log_;
  std::string name_;
};

class TFakeItem : public IGeometry {
public:
  TFakeItem(TCallLog& log, std::string name, float key, int classIndex = 0, std::vector<int> types = {0})
      : name(std::move(name)), key(key), classIndex(classIndex), types(std::move(types)), log_(log) {}

  std::string name;
  float key;
  int classIndex;
  std::vector<int> types;  // object type per pass; the size is the pass count
  IGeometryGroup* group = nullptr;
  int triangles = 10;
  bool throwOnDraw = false;

  void SetProgramParams(TRenderCase, TShaderProgramObject*) override {}
  void BindMap(TRenderCase, const std::string&, bool&) override {}
  void SetAsmParams(TRenderCase, TAsmShader*) override {}
  void ResetAsmParams(TRenderCase) override {}
  void Draw(int pass) override {
    if (throwOnDraw) throw std::runtime_error("draw failed");
    log_.push_back("Draw " + name + (pass ? " " + std::to_string(pass) : std::string()));
  }
  int GetTriangleCount() override { return triangles; }
  float GetSortKey() override { return key; }
  IGeometryGroup* GetGroup() override { return group; }
  int GetClassIndex() override { return classIndex; }
  int GetPassCount() override { return int(types.size()); }
  int GetObjectTypeIndex(int pass) override { return types.at(size_t(pass)); }

private:
  TCallLog& log_;
};

inline void TRecordingBinder::SetObject(IGeometry* item) {
  if (!item)
    log_.push_back("Set nil");
  else if (auto* fake = dynamic_cast<TFakeItem*>(item))
    log_.push_back("Set " + fake->name);
  else
    log_.push_back("Set item");
}

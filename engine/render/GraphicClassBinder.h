#pragma once
// What the geometry renderer needs from the materials while it draws: the classification of an
// item and the binding of one (class, object type) pair at a time for the render case in force.
// The graphic-class manager implements it; tests put a recorder in its place.
#include <string>

#include "engine/render/RenderCase.h"

class IGeometry;

class IGraphicClassBinder {
public:
  virtual TRenderCase GetRenderCase() const = 0;
  // Both names without regard to letter case; an unknown class or object type raises
  // EEngineError. Drawables look their indices up once and keep them.
  virtual void GetClassIndex(const std::string& className, const std::string& objectTypeName,
                             int& classIndex, int& objectTypeIndex) = 0;
  // Opaque: the object type defines no case renderCase, or that case has neither blending nor
  // an alpha test.
  virtual bool IsOpaque(TRenderCase renderCase, int classIndex, int objectTypeIndex) = 0;
  // Binds the pair for the case in force; false (nothing bound) when the object type defines
  // no such case.
  virtual bool BeginClass(int classIndex, int objectTypeIndex) = 0;
  virtual void EndClass() = 0;
  // Binds the item's uniforms and maps; null releases the current item's maps.
  virtual void SetObject(IGeometry* item) = 0;

protected:
  ~IGraphicClassBinder() = default;
};

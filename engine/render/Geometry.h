#pragma once
// What the geometry renderer draws: model sub-meshes, spray burst pools and particle systems
// implement IGeometry; IGeometryGroup is the state that consecutive items share (a model part:
// its matrix and its bound mesh).
//
// The renderer's lists hold plain pointers without counting, until the next clear; implementers
// are owned and freed by their owners (scene objects, particle systems) and must not die while
// queued.
#include <string>

#include "engine/render/RenderCase.h"

class TShaderProgramObject;
class TAsmShader;

class IGeometryGroup {
public:
  // For a model part: push the modelview matrix, multiply by the part's world matrix, prepare
  // the shared mesh. EndGroup undoes it.
  virtual void BeginGroup() = 0;
  virtual void EndGroup() = 0;

protected:
  ~IGeometryGroup() = default;
};

class IGeometry {
public:
  // Called while the item's GLSL program is in use, after the engine uniforms of the case: the
  // item sets its own uniforms (material values, its matrix, bones).
  virtual void SetProgramParams(TRenderCase renderCase, TShaderProgramObject* program) = 0;
  // Called with the map's texture unit active. With enable true on entry the item binds its
  // texture for that map of the case, or sets enable false when it has none; with enable false
  // on entry nothing is asked (the call made on the item being replaced).
  virtual void BindMap(TRenderCase renderCase, const std::string& mapName, bool& enable) = 0;
  // The ARB counterparts; program may be null.
  virtual void SetAsmParams(TRenderCase renderCase, TAsmShader* program) = 0;
  virtual void ResetAsmParams(TRenderCase renderCase) = 0;
  // Issues the draw call of one pass.
  virtual void Draw(int pass) = 0;
  // Triangles one Draw produces (statistics).
  virtual int GetTriangleCount() = 0;
  // Distance from the camera by which the lists sort.
  virtual float GetSortKey() = 0;
  // The state shared with neighbouring items, or null; compared by identity.
  virtual IGeometryGroup* GetGroup() = 0;
  // Index of the item's graphic class in the manager's name-sorted class list.
  virtual int GetClassIndex() = 0;
  // Number of passes; 0 keeps the item out of the lists.
  virtual int GetPassCount() = 0;
  // Index of the object type within the class for that pass.
  virtual int GetObjectTypeIndex(int pass) = 0;

protected:
  ~IGeometry() = default;
};

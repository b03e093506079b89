#pragma once
// The model description file (".sob", root "NerevistaModel"): a model's node tree with each
// node's transform and bounds, an optional bone tree, and its sub-meshes (index ranges of the
// KVB mesh of the same base name) grouped by level of detail, each with a material.
//
// ReadModelFile parses the whole document straight into the plain structs below; the solid
// objects build nodes, parts, bones and sub-objects from them. Numbers and Booleans go through
// the locale-free conversions ("." decimal point whatever the process locale).
//
// Missing data:
//  - a string attribute that is absent reads as "" (no "NodeName": the top node; no
//    "Filename": no texture);
//  - an absent number or Boolean that is not optional, and an absent element that holds such
//    numbers ("TopNode", "BoundingObjects", "Mins", "Maxs", "Translation", "Rotation",
//    "IndexBufferInterval"), raise EEngineError naming file and element;
//  - no "Bones" and an empty "Bones" give no bones; no "Details" gives no sub-meshes; no
//    "Material" gives class "Default" and object type "Default"; no "Visible" and no
//    "AutoLoad" read true.
// Data errors (EEngineError naming the file): a root other than "NerevistaModel"; a bone ID
// outside 0..KModelMaxBoneId; a negative "SphereRadius"; a "Uniformf"/"Uniformi" without
// components or with both names of one component (R and X, G and Y, B and Z, A and W); a value
// that does not convert.
//
// Elements read but not kept: Version, LodFactor, CastShadow, EditorName.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

class TXmlDocument;

inline constexpr int kModelMaxBoneId = 1023;

// "BoundingObjects": the node's box in its own frame and the radius of the sphere on the box
// centre.
struct TModelBounds {
  float SphereRadius = 0.0f;
  TVec3 Mins, Maxs;
  TVec3 Centre() const { return {(Mins.x + Maxs.x) * 0.5f, (Mins.y + Maxs.y) * 0.5f, (Mins.z + Maxs.z) * 0.5f}; }
};

// "Rotation": Angle degrees about Axis; no rotation at all when the axis is (0, 0, 0).
struct TModelRotation {
  TVec3 Axis;
  float Angle = 0.0f;
  bool Rotates() const { return !(Axis.x == 0.0f && Axis.y == 0.0f && Axis.z == 0.0f); }
};

// "Node": one scene node below its parent.
struct TModelNode {
  std::string Name;
  TModelBounds Bounds;
  TVec3 Translation;
  TModelRotation Rotation;
  std::vector<TModelNode> Children;
};

// "TopNode": the bounds of the model's own node and the nodes below it.
struct TModelTopNode {
  TModelBounds Bounds;
  std::vector<TModelNode> Nodes;
};

// "Bone": a bind pose relative to the parent bone (top-level bones: to nothing).
struct TModelBone {
  std::string Name;
  int32_t ID = 0;  // index in the bone array ("Eng_Bones"), 0..kModelMaxBoneId
  TVec3 Translation;
  TModelRotation Rotation;
  std::vector<TModelBone> Children;
};

// "Map": a texture for a map of the graphic class.
struct TModelMap {
  std::string Name;
  std::string Filename;  // "": no texture
  bool AutoLoad = true;  // false: the file is not loaded; the program fills the map
};

// "Uniformf" / "Uniformi": Count components (1-4, the highest one given); components not
// given are 0.
struct TModelUniform {
  std::string Name;
  bool IsFloat = true;
  int Count = 0;
  float Floats[4] = {0, 0, 0, 0};   // when IsFloat
  int32_t Ints[4] = {0, 0, 0, 0};   // otherwise
};

// "RenderCase": settings of one render case, named as the file names it (the render-case look-up
// ignores letter case). A material may name one case twice; the builder merges them.
struct TModelRenderCase {
  std::string Name;
  bool Visible = true;
  std::vector<TModelMap> Maps;
  // The "Uniformf" entries in order, then the "Uniformi" entries.
  std::vector<TModelUniform> Uniforms;
};

struct TModelMaterial {
  std::string ClassName = "Default";
  std::string ObjTypeName = "Default";
  std::vector<TModelRenderCase> RenderCases;
};

// "SubMesh": the range Start .. Stop - 1 of the mesh's indices (vertices when it has none).
struct TModelSubMesh {
  std::string Name;
  std::string NodeName;  // "": the model's top node
  TVec3 Mins, Maxs;      // the sub-mesh's box in the top node's frame
  int32_t Start = 0, Stop = 0;
  bool HasMaterial = false;
  TModelMaterial Material;
};

// "Lod": the sub-meshes of one level of detail.
struct TModelLod {
  std::vector<TModelSubMesh> SubMeshes;
};

struct TModelFile {
  std::string FileName;  // as given to the reader
  TModelTopNode TopNode;
  bool HasBones = false;  // a "Bones" element exists (it may be empty)
  std::vector<TModelBone> Bones;
  std::vector<TModelLod> Lods;  // level 0, 1, ... in document order
};

// Reads and parses a description; fileName is used as given. A missing file raises Exception
// ("File not found: ..."), malformed XML EEngineError naming file, line and column.
TModelFile ReadModelFile(const std::string& fileName);
// Parses a loaded document. Nodes or bones nested more than kMaxXmlNesting deep raise
// EXmlNestingError.
TModelFile ParseModelDocument(const TXmlDocument& document);
// Parses text as if read from fileName (used only in messages).
TModelFile ParseModelText(const std::string& text, const std::string& fileName);

// The KVB mesh that goes with a description: its name with the extension replaced by ".kvb".
std::string ModelMeshFileName(const std::string& modelFileName);

// Checks every sub-mesh range against the mesh it draws from (elementCount: the index count,
// or the vertex count of a mesh without indices): 0 <= Start <= Stop <= elementCount. A bad
// range raises EEngineError naming the file and the sub-mesh, before anything draws it.
void CheckModelSubMeshRanges(const TModelFile& model, int elementCount);

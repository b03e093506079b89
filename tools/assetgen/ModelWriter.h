#pragma once
// Writes a generated model: its KVB mesh and the model description of the same base name,
// in the form the engine's model reader takes.
#include <string>
#include <vector>

#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/MeshBuilder.h"

// The render cases a solid model is drawn in; the sky leaves out the shadow passes.
extern const std::vector<std::string> kSolidCases;

struct TGenMaterial {
  std::string ObjType = "Diffuse";  // object type of the "Default" graphic class
  std::string Texture;              // "DiffuseMap" file, as the search paths find it
  std::string NormalTexture;        // "NormalAndSpecularMap" file; "" for none
  bool AutoLoad = true;             // false: the program fills the maps (craft skins)
  std::vector<std::string> Cases = kSolidCases;
};

struct TGenSubMesh {
  std::string Range;     // range of the model's mesh, also the sub-mesh's name
  std::string NodeName;  // "": the top node
  TGenMaterial Material;
};

// A node below the top node; translations only, so a node's frame is the top frame moved. The
// sub-meshes on a node are built in the node's frame.
struct TGenNode {
  std::string Name;
  TVec3 Translation;  // relative to the parent
  std::vector<TGenNode> Children;
};

struct TGenBone {
  std::string Name;
  int ID = 0;
  TVec3 Translation;  // bind pose relative to the parent bone, in the parent's frame
  TVec3 Axis;         // rotation relative to the parent; none while the axis is null
  float AngleDegrees = 0.0f;
  std::vector<TGenBone> Children;
};

struct TGenModel {
  std::string Path;  // data-relative, without extension: "models/dock/dock"
  TMeshBuilder Mesh;
  TVertexType VertexType = vtT2N3V3;
  std::vector<TGenNode> Nodes;
  std::vector<TGenBone> Bones;
  std::vector<std::vector<TGenSubMesh>> Lods{1};
};

// The description's XML text.
std::string ModelDescriptionText(const TGenModel& model);
// Writes <Path>.kvb and <Path>.sob.
void WriteModel(const TAssetOutput& out, const TGenModel& model);

/*
 * Turns a loaded XML model description into TModelFile structs, with one small reader per element
 * kind. Each reader checks its own values and raises errors through the XML node, so the errors
 * name the file and the element. ParseModelDocument is the single entry point; ReadModelFile and
 * ParseModelText first load the document from a file or from text. Node and bone trees are read
 * recursively, with a depth count passed to CheckNesting. Sub-mesh ranges are checked separately
 * by CheckModelSubMeshRanges, once the caller knows the mesh's element count.
 */
#include "engine/resources/ModelFile.h"

#include <filesystem>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Xml.h"

namespace {

TVec3 ReadVector(const TXmlNode& e, const char* x, const char* y, const char* z) {
  return {e.RequiredFloat(x), e.RequiredFloat(y), e.RequiredFloat(z)};
}

TVec3 ReadVectorChild(const TXmlNode& parent, const char* name) {
  return ReadVector(parent.RequiredChild(name), "X", "Y", "Z");
}

TModelBounds ReadBounds(const TXmlNode& owner) {
  const TXmlNode e = owner.RequiredChild("BoundingObjects");
  TModelBounds b;
  // The check below is written as !(r >= 0), so a NaN radius fails along with a negative one.
  b.SphereRadius = e.RequiredFloat("SphereRadius");
  // The radius decides what the frustum and the quadtree keep: a negative one culls the model
  // away wherever it stands.
  if (!(b.SphereRadius >= 0.0f))
    e.RaiseError("SphereRadius", Format("%g must be 0 or more", double(b.SphereRadius)));
  b.Mins = ReadVectorChild(e, "Mins");
  b.Maxs = ReadVectorChild(e, "Maxs");
  return b;
}

void ReadPlacement(const TXmlNode& e, TVec3& translation, TModelRotation& rotation) {
  translation = ReadVectorChild(e, "Translation");
  const TXmlNode r = e.RequiredChild("Rotation");
  // Rotation attributes are named AxisX, AxisY and AxisZ rather than X, Y and Z, which is why
  // ReadVector takes the three names.
  rotation.Axis = ReadVector(r, "AxisX", "AxisY", "AxisZ");
  rotation.Angle = r.RequiredFloat("Angle");
}

// depth: the element's level among nested nodes (or bones), 1 for the outermost.
TModelNode ReadNode(const TXmlNode& e, int depth) {
  // Depth grows by one for each nested Node, so an overly deep tree fails in CheckNesting before
  // the recursion goes further.
  e.CheckNesting(depth, "ParseModelDocument");
  TModelNode n;
  n.Name = e.ReadString("Name");
  ReadPlacement(e, n.Translation, n.Rotation);
  n.Bounds = ReadBounds(e);
  for (const TXmlNode& child : e.Children("Node")) n.Children.push_back(ReadNode(child, depth + 1));
  return n;
}

TModelBone ReadBone(const TXmlNode& e, int depth) {
  e.CheckNesting(depth, "ParseModelDocument");
  TModelBone b;
  b.Name = e.ReadString("Name");
  b.ID = e.RequiredInteger("ID");
  // The ID indexes the bone arrays and the shaders' "Eng_Bones": a wild one would size them.
  if (b.ID < 0 || b.ID > kModelMaxBoneId)
    e.RaiseError("ID", Format("bone ID %d is outside 0..%d", b.ID, kModelMaxBoneId));
  ReadPlacement(e, b.Translation, b.Rotation);
  // Child bones are read after the bone's own fields and are kept in document order, one depth
  // level deeper.
  for (const TXmlNode& child : e.Children("Bone")) b.Children.push_back(ReadBone(child, depth + 1));
  return b;
}

TModelUniform ReadUniform(const TXmlNode& e, bool isFloat) {
  static const char* const kColour[4] = {"R", "G", "B", "A"};
  static const char* const kVector[4] = {"X", "Y", "Z", "W"};
  TModelUniform u;
  u.Name = e.ReadString("Name");
  u.IsFloat = isFloat;
  // Count ends up as the highest component given, not the number of components given: giving only
  // Z yields Count 3, with X and Y left at 0.
  for (int i = 0; i < 4; ++i) {
    const bool colour = e.HasAttribute(kColour[i]);
    const bool vector = e.HasAttribute(kVector[i]);
    if (colour && vector)
      e.RaiseError(kVector[i], Format("component %d given twice (%s and %s)", i + 1, kColour[i], kVector[i]));
    if (!colour && !vector) continue;
    const char* name = colour ? kColour[i] : kVector[i];
    if (isFloat)
      u.Floats[i] = e.RequiredFloat(name);
    else
      u.Ints[i] = e.RequiredInteger(name);
    u.Count = i + 1;
  }
  // A uniform with none of R..A or X..W is rejected.
  if (u.Count == 0) e.RaiseError({}, "no component given (R, G, B, A or X, Y, Z, W)");
  return u;
}

TModelRenderCase ReadRenderCase(const TXmlNode& e) {
  TModelRenderCase c;
  c.Name = e.ReadString("Name");
  c.Visible = e.ReadBool("Visible", true);
  for (const TXmlNode& m : e.Children("Map")) {
    TModelMap map;
    map.Name = m.ReadString("Name");
    map.Filename = m.ReadString("Filename");
    map.AutoLoad = m.ReadBool("AutoLoad", true);
    c.Maps.push_back(std::move(map));
  }
  // All float uniforms come first, then all integer ones, however the two kinds are interleaved in
  // the document.
  for (const TXmlNode& u : e.Children("Uniformf")) c.Uniforms.push_back(ReadUniform(u, true));
  for (const TXmlNode& u : e.Children("Uniformi")) c.Uniforms.push_back(ReadUniform(u, false));
  return c;
}

TModelSubMesh ReadSubMesh(const TXmlNode& e) {
  TModelSubMesh s;
  s.Name = e.ReadString("Name");
  s.NodeName = e.ReadString("NodeName");
  s.Mins = ReadVectorChild(e, "Mins");
  s.Maxs = ReadVectorChild(e, "Maxs");
  const TXmlNode interval = e.RequiredChild("IndexBufferInterval");
  s.Start = interval.RequiredInteger("Start");
  // Start and Stop are not checked here; CheckModelSubMeshRanges needs the mesh's element count to
  // do that.
  s.Stop = interval.RequiredInteger("Stop");
  const TXmlNode material = e.Child("Material");
  // Without a Material element, the defaults of TModelMaterial stay in place.
  s.HasMaterial = static_cast<bool>(material);
  if (material) {
    s.Material.ClassName = material.ReadString("ClassName");
    s.Material.ObjTypeName = material.ReadString("ObjTypeName");
    for (const TXmlNode& c : material.Children("RenderCase")) s.Material.RenderCases.push_back(ReadRenderCase(c));
  }
  return s;
}

}  // namespace

TModelFile ParseModelDocument(const TXmlDocument& document) {
  const TXmlNode root = document.RequiredDocumentElement("NerevistaModel");
  TModelFile model;
  model.FileName = document.FileName();
  // Visited in the order the builder uses them: bones, the node tree, then the details.
  if (const TXmlNode bones = root.Child("Bones")) {
    model.HasBones = true;
    for (const TXmlNode& b : bones.Children("Bone")) model.Bones.push_back(ReadBone(b, 1));
  }
  const TXmlNode top = root.RequiredChild("TopNode");
  model.TopNode.Bounds = ReadBounds(top);
  // Nodes start again at depth 1; they are counted separately from the bones.
  for (const TXmlNode& n : top.Children("Node")) model.TopNode.Nodes.push_back(ReadNode(n, 1));
  if (const TXmlNode details = root.Child("Details"))
    for (const TXmlNode& lod : details.Children("Lod")) {
      TModelLod level;
      for (const TXmlNode& s : lod.Children("SubMesh")) level.SubMeshes.push_back(ReadSubMesh(s));
      // A Lod's position is its level number, and an empty Lod still counts as a level.
      model.Lods.push_back(std::move(level));
    }
  return model;
}

TModelFile ReadModelFile(const std::string& fileName) {
  TXmlDocument document;
  document.LoadFromFile(fileName);
  return ParseModelDocument(document);
}

TModelFile ParseModelText(const std::string& text, const std::string& fileName) {
  TXmlDocument document;
  document.LoadFromString(text, fileName);
  return ParseModelDocument(document);
}

std::string ModelMeshFileName(const std::string& modelFileName) {
  // Only the last extension is replaced: "a/ship.sob" becomes "a/ship.kvb", and a name without an
  // extension gains ".kvb".
  return std::filesystem::path(modelFileName).replace_extension(".kvb").string();
}

void CheckModelSubMeshRanges(const TModelFile& model, int elementCount) {
  // level is the Lod index shown in the message. Start == Stop is allowed as an empty range, and
  // Stop may equal elementCount: with 30 indices, 0..30 passes and 10..31 fails.
  for (size_t level = 0; level < model.Lods.size(); ++level)
    for (const TModelSubMesh& s : model.Lods[level].SubMeshes)
      if (s.Start < 0 || s.Start > s.Stop || s.Stop > elementCount)
        throw EEngineError(Format("%s: sub-mesh \"%s\" of level %zu: range %d..%d is outside the mesh's %d elements",
                                  model.FileName.c_str(), s.Name.c_str(), level, s.Start, s.Stop, elementCount));
}

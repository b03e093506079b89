/*
 * Writes a generated model as a KVB mesh plus an XML model description. The description holds
 * optional bones, a top node with its child nodes, and one Lod element per entry in the model's
 * Lods. Bounds and index intervals come from the named mesh ranges, so every sub-mesh's Range must
 * already exist in Mesh, or Range throws.
 */
#include "tools/assetgen/ModelWriter.h"

#include <stdexcept>

#include "platform/Xml.h"
#include "tools/assetgen/XmlOut.h"

const std::vector<std::string> kSolidCases = {"abovewater", "refraction", "reflection",
                                              "waterclip",  "depthmap",   "shadows"};

namespace {

// An all-zero axis and angle stands for no rotation.
void WriteNoRotation(TXmlNode parent) {
  TXmlNode r = parent.AddChild("Rotation");
  WriteFloatAttr(r, "AxisX", 0);
  WriteFloatAttr(r, "AxisY", 0);
  WriteFloatAttr(r, "AxisZ", 0);
  WriteFloatAttr(r, "Angle", 0);
}

// Bounds of the sub-meshes on one node; their vertices are in that node's frame (they are
// drawn with its matrix). A node without geometry gets a small box at its origin.
void WriteBounds(TXmlNode parent, const TGenModel& model, const std::string& nodeName) {
  // The sub-meshes of every LOD that sit on this node are merged; the top node is looked up by "",
  // the name its sub-meshes carry. Empty ranges are skipped because their boxes are unset.
  TBox3 box;
  for (const auto& lod : model.Lods)
    for (const TGenSubMesh& s : lod)
      if (s.NodeName == nodeName) {
        const TGenRange& r = model.Mesh.Range(s.Range);
        if (r.Stop == r.Start) continue;
        box.Add(r.Mins);
        box.Add(r.Maxs);
      }
  if (box.Empty) {
    // The fallback is a 0.1 m cube, giving a sphere radius of about 0.087.
    box.Add({-0.05f, -0.05f, -0.05f});
    box.Add({0.05f, 0.05f, 0.05f});
  }
  TXmlNode b = parent.AddChild("BoundingObjects");
  WriteFloatAttr(b, "SphereRadius", box.Radius());
  WriteVectorElement(b, "Mins", box.Mins);
  WriteVectorElement(b, "Maxs", box.Maxs);
}

void WriteNode(TXmlNode parent, const TGenModel& model, const TGenNode& node) {
  TXmlNode e = parent.AddChild("Node");
  e.WriteString("Name", node.Name);
  WriteFloatAttr(e, "LodFactor", 1);
  WriteBounds(e, model, node.Name);
  WriteVectorElement(e, "Translation", node.Translation);
  WriteNoRotation(e);
  // Children are written recursively inside their parent's element.
  for (const TGenNode& child : node.Children) WriteNode(e, model, child);
}

void WriteBone(TXmlNode parent, const TGenBone& bone) {
  TXmlNode e = parent.AddChild("Bone");
  e.WriteString("Name", bone.Name);
  e.WriteInteger("ID", bone.ID);
  WriteVectorElement(e, "Translation", bone.Translation);
  // A null axis means the bone has no rotation relative to its parent.
  if (Vec3IsNull(bone.Axis)) {
    WriteNoRotation(e);
  } else {
    TXmlNode r = e.AddChild("Rotation");
    WriteFloatAttr(r, "AxisX", bone.Axis.x);
    WriteFloatAttr(r, "AxisY", bone.Axis.y);
    WriteFloatAttr(r, "AxisZ", bone.Axis.z);
    WriteFloatAttr(r, "Angle", bone.AngleDegrees);
  }
  for (const TGenBone& child : bone.Children) WriteBone(e, child);
}

void WriteSubMesh(TXmlNode lod, const TGenModel& model, const TGenSubMesh& s) {
  const TGenRange& r = model.Mesh.Range(s.Range);
  TXmlNode e = lod.AddChild("SubMesh");
  e.WriteString("Name", s.Range);
  e.WriteString("NodeName", s.NodeName);
  e.WriteBool("CastShadow", true);
  WriteVectorElement(e, "Mins", r.Mins);
  WriteVectorElement(e, "Maxs", r.Maxs);
  TXmlNode interval = e.AddChild("IndexBufferInterval");
  interval.WriteInteger("Start", r.Start);
  interval.WriteInteger("Stop", r.Stop);
  TXmlNode m = e.AddChild("Material");
  m.WriteString("ClassName", "Default");
  m.WriteString("ObjTypeName", s.Material.ObjType);
  for (const std::string& c : s.Material.Cases) {
    TXmlNode rc = m.AddChild("RenderCase");
    rc.WriteString("Name", c);
    rc.WriteBool("Visible", true);
    // A render case without a diffuse texture gets no maps, and the normal-and-specular map is
    // only written after a diffuse map. AutoLoad is written only when it is false.
    if (s.Material.Texture.empty()) continue;
    TXmlNode map = rc.AddChild("Map");
    map.WriteString("Name", "DiffuseMap");
    map.WriteString("Filename", s.Material.Texture);
    if (!s.Material.AutoLoad) map.WriteBool("AutoLoad", false);
    if (s.Material.NormalTexture.empty()) continue;
    TXmlNode normal = rc.AddChild("Map");
    normal.WriteString("Name", "NormalAndSpecularMap");
    normal.WriteString("Filename", s.Material.NormalTexture);
    if (!s.Material.AutoLoad) normal.WriteBool("AutoLoad", false);
  }
}

}  // namespace

std::string ModelDescriptionText(const TGenModel& model) {
  TXmlDocument doc;
  TXmlNode root = doc.Create("NerevistaModel");
  // The root element's order is: the optional bones, the top node with its node tree, and then the
  // details with one Lod per list.
  root.WriteInteger("Version", 1);
  if (!model.Bones.empty()) {
    TXmlNode bones = root.AddChild("Bones");
    for (const TGenBone& b : model.Bones) WriteBone(bones, b);
  }
  TXmlNode top = root.AddChild("TopNode");
  WriteFloatAttr(top, "LodFactor", 1);
  WriteBounds(top, model, "");
  for (const TGenNode& n : model.Nodes) WriteNode(top, model, n);
  TXmlNode details = root.AddChild("Details");
  for (const auto& lod : model.Lods) {
    TXmlNode l = details.AddChild("Lod");
    for (const TGenSubMesh& s : lod) WriteSubMesh(l, model, s);
  }
  return doc.SaveToString();
}

void WriteModel(const TAssetOutput& out, const TGenModel& model) {
  // The mesh and its description share the base path; only the extensions differ.
  out.Write(model.Path + ".kvb", KvbToBytes(model.Mesh.ToKvb(model.VertexType)));
  out.Write(model.Path + ".sob", ModelDescriptionText(model));
}

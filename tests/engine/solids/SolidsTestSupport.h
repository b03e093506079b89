/*
 * Builds test assets on disk: MakeCubeKvb fills a cube mesh, and a TSobDescription lists the
 * nodes, bones and per-LOD submeshes that WriteSobModel turns into XML next to that mesh. Nodes
 * and bones form trees through their Parent names; the writer starts from parent "" and recurses,
 * so each child is nested under the element of the entry it names. Submeshes refer to nodes by
 * NodeName and to the mesh's index list by Start and Stop. WriteSolidTga makes a texture file that
 * a submesh's MapFile can name.
 */
#pragma once
// Generated models for the solid-object tests: a textured cube mesh (".kvb") and a description
// (".sob") written with pugixml from a small description, and a solid-colour texture.
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/resources/ImageWriter.h"
#include "engine/resources/KvbFile.h"

// A cube of half size h centred on the origin: 24 vertices (T2N3V3), 36 indices, two triangles
// per face in the order -z, +z, -y, +y, -x, +x (six indices a face).
inline TKvbData MakeCubeKvb(float h = 1.0f) {
  TKvbData d;
  d.VertexType = vtT2N3V3;
  d.PrimitiveType = ptTriangles;
  d.BoundsMin = {-h, -h, -h};
  d.BoundsMax = {h, h, h};
  struct TFace {
    TVec3 n, u, v;
  };
  // u x v = n, so each face winds counter-clockwise seen from outside.
  const TFace faces[6] = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                          {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                          {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const TFace& f : faces) {
    // Index base for this face's four vertices: face 0 gets 0, face 2 (-y) gets 8, so its indices
    // run 8..11.
    const uint32_t base = uint32_t(d.VertexCount);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      // The corner is n + c0*u + c1*v, scaled by h. For example, corner (1,-1) on the -z face
      // gives (0,0,-1)+(0,1,0)-(1,0,0) = (-1,1,-1)*h.
      const TVec3 p = (f.n + f.u * c[0] + f.v * c[1]) * h;
      // Texture coordinates map the corner's -1..1 to 0..1. The floats follow the T2N3V3 order:
      // UV, then normal, then position.
      const float vertex[8] = {(c[0] + 1) / 2, (c[1] + 1) / 2, f.n.x, f.n.y, f.n.z, p.x, p.y, p.z};
      const size_t at = d.Vertices.size();
      // Vertices is grown by the 32 bytes of the eight floats, and the vertex is copied in
      // bytewise.
      d.Vertices.resize(at + sizeof vertex);
      std::memcpy(d.Vertices.data() + at, vertex, sizeof vertex);
      ++d.VertexCount;
    }
    // Two triangles share the diagonal 0-2: (0,1,2) and (0,2,3).
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.Indices.push_back(base + i);
  }
  return d;
}

// One "Node" of a description; parent "" is the top node.
struct TSobNode {
  std::string Name, Parent;
  TVec3 Translation;
  TVec3 Axis;
  float Angle = 0;
  TVec3 Mins{-1, -1, -1}, Maxs{1, 1, 1};
};

// One "SubMesh"; ClassName "" writes no "Material".
struct TSobSubMesh {
  std::string Name, NodeName;
  // The default 0..36 covers every index of MakeCubeKvb's cube.
  int Start = 0, Stop = 36;
  std::string ClassName = "Default", ObjTypeName = "Diffuse";
  std::string MapFile;  // "": no "Map"
  bool AutoLoad = true;
  TVec3 Mins{-1, -1, -1}, Maxs{1, 1, 1};
  std::string Uniforms;  // extra XML put in each of the cases
  std::vector<std::string> Cases{"abovewater"};  // each with the map and the uniforms; "waterclip" follows
};

inline TSobNode SobNode(std::string name, std::string parent, TVec3 translation = {}, TVec3 axis = {},
                        float angle = 0) {
  TSobNode n;
  n.Name = std::move(name);
  n.Parent = std::move(parent);
  n.Translation = translation;
  n.Axis = axis;
  n.Angle = angle;
  return n;
}

inline TSobSubMesh SobSubMesh(std::string name, std::string nodeName, int start = 0, int stop = 36) {
  TSobSubMesh s;
  s.Name = std::move(name);
  s.NodeName = std::move(nodeName);
  s.Start = start;
  s.Stop = stop;
  return s;
}

struct TSobBone {
  std::string Name, Parent;
  int ID = 0;
  TVec3 Translation;
};

struct TSobDescription {
  std::vector<TSobNode> Nodes;
  std::vector<std::vector<TSobSubMesh>> Lods;
  std::vector<TSobBone> Bones;
  bool WriteBones = false;
  float TopHalfSize = 1;  // the top node's box: a cube of this half size
};

namespace sob_detail {
inline void Vector(pugi::xml_node parent, const char* name, const TVec3& v) {
  pugi::xml_node e = parent.append_child(name);
  e.append_attribute("X") = v.x;
  e.append_attribute("Y") = v.y;
  e.append_attribute("Z") = v.z;
}
inline void Bounds(pugi::xml_node parent, const TVec3& mn, const TVec3& mx) {
  pugi::xml_node b = parent.append_child("BoundingObjects");
  // The radius is half the box diagonal: for -1..1 it is sqrt(12)/2, about 1.73.
  b.append_attribute("SphereRadius") = Vec3Distance(mn, mx) / 2;
  Vector(b, "Mins", mn);
  Vector(b, "Maxs", mx);
}
inline void Rotation(pugi::xml_node parent, const TVec3& axis, float angle) {
  pugi::xml_node r = parent.append_child("Rotation");
  r.append_attribute("AxisX") = axis.x;
  r.append_attribute("AxisY") = axis.y;
  r.append_attribute("AxisZ") = axis.z;
  r.append_attribute("Angle") = angle;
}
// Writes, under parent, each node whose Parent equals parentName, then that node's own children. A
// node whose Parent names no written node is left out.
inline void Nodes(pugi::xml_node parent, const std::string& parentName, const TSobDescription& desc) {
  for (const TSobNode& n : desc.Nodes) {
    if (n.Parent != parentName) continue;
    pugi::xml_node e = parent.append_child("Node");
    e.append_attribute("Name") = n.Name.c_str();
    Bounds(e, n.Mins, n.Maxs);
    Vector(e, "Translation", n.Translation);
    Rotation(e, n.Axis, n.Angle);
    Nodes(e, n.Name, desc);
  }
}
inline void Bones(pugi::xml_node parent, const std::string& parentName, const TSobDescription& desc) {
  for (const TSobBone& b : desc.Bones) {
    if (b.Parent != parentName) continue;
    pugi::xml_node e = parent.append_child("Bone");
    e.append_attribute("Name") = b.Name.c_str();
    e.append_attribute("ID") = b.ID;
    Vector(e, "Translation", b.Translation);
    // Bones always get a zero axis and angle 0.
    Rotation(e, {}, 0);
    Bones(e, b.Name, desc);
  }
}
}  // namespace sob_detail

// Writes <base>.sob and <base>.kvb (a cube); returns the ".sob" path.
inline std::string WriteSobModel(const std::string& base, const TSobDescription& desc, const TKvbData& mesh = MakeCubeKvb()) {
  using namespace sob_detail;
  // The mesh file is written before the XML and does not depend on the description.
  WriteKvb(base + ".kvb", mesh);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("NerevistaModel");
  root.append_attribute("Version") = 1;
  // Bones come before TopNode and are written only when WriteBones is set.
  if (desc.WriteBones) Bones(root.append_child("Bones"), "", desc);
  pugi::xml_node top = root.append_child("TopNode");
  const float h = desc.TopHalfSize;
  Bounds(top, {-h, -h, -h}, {h, h, h});
  // Top-level nodes are those with parent "".
  Nodes(top, "", desc);
  pugi::xml_node details = root.append_child("Details");
  for (const auto& lod : desc.Lods) {
    pugi::xml_node l = details.append_child("Lod");
    for (const TSobSubMesh& s : lod) {
      pugi::xml_node e = l.append_child("SubMesh");
      e.append_attribute("Name") = s.Name.c_str();
      e.append_attribute("NodeName") = s.NodeName.c_str();
      Vector(e, "Mins", s.Mins);
      Vector(e, "Maxs", s.Maxs);
      pugi::xml_node range = e.append_child("IndexBufferInterval");
      range.append_attribute("Start") = s.Start;
      range.append_attribute("Stop") = s.Stop;
      // A submesh with no ClassName gets no Material, so it also gets no render cases, not even
      // "waterclip".
      if (s.ClassName.empty()) continue;
      pugi::xml_node m = e.append_child("Material");
      m.append_attribute("ClassName") = s.ClassName.c_str();
      m.append_attribute("ObjTypeName") = s.ObjTypeName.c_str();
      for (const std::string& name : s.Cases) {
        pugi::xml_node rc = m.append_child("RenderCase");
        rc.append_attribute("Name") = name.c_str();
        if (!s.MapFile.empty()) {
          pugi::xml_node map = rc.append_child("Map");
          map.append_attribute("Name") = "DiffuseMap";
          map.append_attribute("Filename") = s.MapFile.c_str();
          if (!s.AutoLoad) map.append_attribute("AutoLoad") = "false";
        }
        if (!s.Uniforms.empty()) {
          pugi::xml_document extra;
          // The uniform text is parsed as a standalone fragment. Each top-level element is copied
          // into the case, because the temporary document is freed at the end of this block.
          extra.load_string(s.Uniforms.c_str());
          for (pugi::xml_node c : extra.children()) rc.append_copy(c);
        }
      }
      // "waterclip" is appended after the listed cases and gets neither the map nor the uniforms.
      pugi::xml_node clip = m.append_child("RenderCase");
      clip.append_attribute("Name") = "waterclip";
    }
  }
  doc.save_file((base + ".sob").c_str());
  return base + ".sob";
}

// A 4 x 4 TGA of one colour.
inline void WriteSolidTga(const std::string& fileName, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> bgra;
  // TGA pixel bytes are stored as blue, green, red, alpha, with alpha fully opaque: 16 pixels make
  // 64 bytes.
  for (int i = 0; i < 16; ++i) bgra.insert(bgra.end(), {b, g, r, 255});
  WriteTGA(fileName, 4, 4, 32, bgra);
}

/*
 * Collects a model's vertices and triangle indices and turns them into KVB data. Shape helpers
 * (quad, box, prism) add their own unshared vertices, so each face keeps a flat normal and its own
 * texture coordinates. BeginRange and EndRange bracket the indices added between them into one
 * named sub-mesh range, and only one range may be open at a time. ToKvb then packs every vertex
 * into the chosen float layout together with the bounds of all vertices.
 */
#include "tools/assetgen/MeshBuilder.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

// The first point sets both corners, so the box never includes an unset corner.
void TBox3::Add(const TVec3& p) {
  if (Empty) {
    Mins = Maxs = p;
    Empty = false;
    return;
  }
  Mins = {std::min(Mins.x, p.x), std::min(Mins.y, p.y), std::min(Mins.z, p.z)};
  Maxs = {std::max(Maxs.x, p.x), std::max(Maxs.y, p.y), std::max(Maxs.z, p.z)};
}

float TBox3::Radius() const { return Vec3Length(Maxs - Mins) * 0.5f; }

// Returns the new vertex's index, which is what AddTriangle and the ranges refer to.
uint32_t TMeshBuilder::AddVertex(const TGenVertex& v) {
  vertices_.push_back(v);
  return uint32_t(vertices_.size() - 1);
}

uint32_t TMeshBuilder::AddVertex(const TVec3& p, const TVec3& n, const TVec2& t) {
  TGenVertex v;
  v.Position = p;
  v.Normal = n;
  v.Tex = t;
  return AddVertex(v);
}

void TMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
}

void TMeshBuilder::AddQuad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, float u, float v) {
  // The normal comes from the two edges leaving a, so the quad must be flat and counter-clockwise
  // seen from the side it faces. The two triangles share the diagonal a-c.
  TVec3 n = Vec3Cross(b - a, d - a);
  Vec3Normalize(n);
  const uint32_t i0 = AddVertex(a, n, {0, 0});
  const uint32_t i1 = AddVertex(b, n, {u, 0});
  const uint32_t i2 = AddVertex(c, n, {u, v});
  const uint32_t i3 = AddVertex(d, n, {0, v});
  AddTriangle(i0, i1, i2);
  AddTriangle(i0, i2, i3);
}

void TMeshBuilder::AddBox(const TVec3& lo, const TVec3& hi, float texScale) {
  // Texture repeats are the edge lengths divided by texScale. For example, the dock deck (30 by 3
  // by 0.25 m, texScale 2) gets 15 by 1.5 repeats on its top.
  const TVec3 s = (hi - lo) * (1.0f / texScale);
  const TVec3 p000 = lo, p111 = hi;
  const TVec3 p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p001{lo.x, lo.y, hi.z};
  const TVec3 p110{hi.x, hi.y, lo.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z};
  AddQuad(p001, p101, p111, p011, s.x, s.y);  // top
  AddQuad(p000, p010, p110, p100, s.y, s.x);  // bottom
  AddQuad(p000, p100, p101, p001, s.x, s.z);  // -y
  AddQuad(p110, p010, p011, p111, s.x, s.z);  // +y
  AddQuad(p010, p000, p001, p011, s.y, s.z);  // -x
  AddQuad(p100, p110, p111, p101, s.y, s.z);  // +x
}

void TMeshBuilder::AddPrism(const std::vector<TVec2>& polygon, float z0, float z1, bool caps) {
  const size_t n = polygon.size();
  float perimeter = 0.0f, run = 0.0f;
  for (size_t i = 0; i < n; ++i) perimeter += Vec2Length(polygon[(i + 1) % n].x - polygon[i].x, polygon[(i + 1) % n].y - polygon[i].y);
  for (size_t i = 0; i < n; ++i) {
    const TVec2 a = polygon[i], b = polygon[(i + 1) % n];
    const float len = Vec2Length(b.x - a.x, b.y - a.y);
    // (dy, -dx) lies to the right of the edge direction, which is outward for a counter-clockwise
    // polygon.
    TVec3 normal{b.y - a.y, a.x - b.x, 0.0f};
    Vec3Normalize(normal);
    // u runs by arc length, so the texture wraps exactly once around the whole perimeter.
    const float u0 = run / perimeter, u1 = (run + len) / perimeter;
    run += len;
    const uint32_t i0 = AddVertex({a.x, a.y, z0}, normal, {u0, 0});
    const uint32_t i1 = AddVertex({b.x, b.y, z0}, normal, {u1, 0});
    const uint32_t i2 = AddVertex({b.x, b.y, z1}, normal, {u1, 1});
    const uint32_t i3 = AddVertex({a.x, a.y, z1}, normal, {u0, 1});
    AddTriangle(i0, i1, i2);
    AddTriangle(i0, i2, i3);
  }
  if (!caps) return;
  // Fans from the first corner; the polygon is convex.
  const uint32_t top = VertexCount();
  for (const TVec2& p : polygon) AddVertex({p.x, p.y, z1}, Vec3ZAxis, {p.x, p.y});
  for (uint32_t i = 1; i + 1 < n; ++i) AddTriangle(top, top + i, top + i + 1);
  const uint32_t bottom = VertexCount();
  for (const TVec2& p : polygon) AddVertex({p.x, p.y, z0}, -Vec3ZAxis, {p.x, p.y});
  // The reversed order makes the bottom fan face down.
  for (uint32_t i = 1; i + 1 < n; ++i) AddTriangle(bottom, bottom + i + 1, bottom + i);
}

// The first corner lies on +x from the centre, and the corners follow counter-clockwise.
std::vector<TVec2> TMeshBuilder::RegularPolygon(int n, float r, float cx, float cy) {
  std::vector<TVec2> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    out.push_back({cx + float(r * std::cos(a)), cy + float(r * std::sin(a))});
  }
  return out;
}

void TMeshBuilder::BeginRange(const std::string& name) {
  // Nested ranges are refused, because Start would otherwise be ambiguous.
  if (open_) throw std::logic_error("mesh range " + name + " begun inside another");
  TGenRange& r = ranges_.emplace_back();
  r.Name = name;
  r.Start = IndexCount();
  open_ = true;
}

const TGenRange& TMeshBuilder::EndRange() {
  if (!open_) throw std::logic_error("mesh range ended without a begin");
  open_ = false;
  TGenRange& r = ranges_.back();
  r.Stop = IndexCount();
  // The box covers only the vertices the range's indices use. An empty range leaves the box unset.
  TBox3 box;
  for (int32_t i = r.Start; i < r.Stop; ++i) box.Add(vertices_[indices_[size_t(i)]].Position);
  r.Mins = box.Mins;
  r.Maxs = box.Maxs;
  return r;
}

const TGenRange& TMeshBuilder::Range(const std::string& name) const {
  // Linear search that returns the first range of that name; an unknown name throws.
  for (const TGenRange& r : ranges_)
    if (r.Name == name) return r;
  throw std::logic_error("no mesh range " + name);
}

void TMeshBuilder::SetBones(uint32_t first, int bone1, int bone2, float weight) {
  // Affects every vertex from first to the end, so it must be called right after that part's
  // vertices are added. Bone numbers are stored as floats because the vertex layout is all floats.
  for (size_t i = first; i < vertices_.size(); ++i) {
    vertices_[i].Bone1 = float(bone1);
    vertices_[i].Bone2 = float(bone2);
    vertices_[i].Bone1Weight = weight;
  }
}

namespace {

// Appends each float's raw bytes in host byte order.
void Put(std::vector<uint8_t>& out, std::initializer_list<float> values) {
  for (float f : values) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
  }
}

// Tangent and binormal that complete the normal to a frame (texture axes are not tracked).
void TangentFrame(const TVec3& n, TVec3& t, TVec3& b) {
  // The reference axis is z unless the normal is within about 26 degrees of vertical (|z| at least
  // 0.9), so the cross product never degenerates. b = n x t then completes a right-handed frame.
  const TVec3 ref = std::fabs(n.z) < 0.9f ? Vec3ZAxis : Vec3XAxis;
  t = Vec3Cross(ref, n);
  Vec3Normalize(t);
  b = Vec3Cross(n, t);
}

}  // namespace

TKvbData TMeshBuilder::ToKvb(TVertexType type) const {
  TKvbData d;
  d.VertexType = type;
  d.VertexCount = int32_t(vertices_.size());
  d.PrimitiveType = ptTriangles;
  d.Indices = indices_;
  TBox3 box;
  // The bounds cover every vertex, including ones no index uses. Each vertex is written as 8
  // floats (32 bytes) or as 17 floats (68 bytes) for the skinned layout.
  for (const TGenVertex& v : vertices_) {
    box.Add(v.Position);
    const TVec3& p = v.Position;
    const TVec3& n = v.Normal;
    if (type == vtT2N3V3) {
      Put(d.Vertices, {v.Tex.x, v.Tex.y, n.x, n.y, n.z, p.x, p.y, p.z});
    } else if (type == vtTangentSpaceMatrixT2BV3) {
      TVec3 t, b;
      TangentFrame(n, t, b);
      Put(d.Vertices, {t.x, t.y, t.z, b.x, b.y, b.z, n.x, n.y, n.z, v.Tex.x, v.Tex.y, v.Bone1, v.Bone2,
                       v.Bone1Weight, p.x, p.y, p.z});
    } else {
      throw std::logic_error("the generator writes no other vertex type");
    }
  }
  d.BoundsMin = box.Mins;
  d.BoundsMax = box.Maxs;
  return d;
}

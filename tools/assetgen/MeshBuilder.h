#pragma once
// Geometry of the generated models: one vertex list and one triangle index list per model,
// cut into named index ranges (the sub-meshes of the model description). Vertices are kept
// in the model's top-node frame; the writer picks the KVB layout.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/KvbFile.h"

struct TGenVertex {
  TVec3 Position;
  TVec3 Normal;
  TVec2 Tex;
  // Skinned vertices only: the two bones and the first one's weight.
  float Bone1 = 0.0f, Bone2 = 0.0f, Bone1Weight = 1.0f;
};

// One index range and the box of the vertices it uses.
struct TGenRange {
  std::string Name;
  int32_t Start = 0, Stop = 0;
  TVec3 Mins, Maxs;
};

class TMeshBuilder {
public:
  uint32_t AddVertex(const TGenVertex& v);
  uint32_t AddVertex(const TVec3& p, const TVec3& n, const TVec2& t);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // A flat quad a b c d, counter-clockwise seen from the side its normal faces; texture
  // coordinates from the corners' order: (0,0) (u,0) (u,v) (0,v).
  void AddQuad(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, float u = 1.0f, float v = 1.0f);
  // An axis-aligned box, faces outward; texture repeats every texScale metres.
  void AddBox(const TVec3& mins, const TVec3& maxs, float texScale = 1.0f);
  // An upright prism over a convex polygon given counter-clockwise seen from above, from z0 to
  // z1, with caps; the side texture wraps once around.
  void AddPrism(const std::vector<TVec2>& polygon, float z0, float z1, bool caps = true);
  // A regular n-sided polygon of circumradius r centred at (cx, cy), counter-clockwise.
  static std::vector<TVec2> RegularPolygon(int n, float r, float cx = 0.0f, float cy = 0.0f);

  // Starts a named range at the current index count; EndRange closes it.
  void BeginRange(const std::string& name);
  const TGenRange& EndRange();
  const std::vector<TGenRange>& Ranges() const { return ranges_; }
  const TGenRange& Range(const std::string& name) const;

  int32_t IndexCount() const { return int32_t(indices_.size()); }
  const std::vector<TGenVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  // Sets the bone fields of every vertex added from index first on.
  void SetBones(uint32_t first, int bone1, int bone2, float weight);
  uint32_t VertexCount() const { return uint32_t(vertices_.size()); }

  // The mesh as a KVB file: vtT2N3V3 or, for skinned models, vtTangentSpaceMatrixT2BV3.
  TKvbData ToKvb(TVertexType type = vtT2N3V3) const;

private:
  std::vector<TGenVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<TGenRange> ranges_;
  bool open_ = false;
};

// Box of points, grown from the first.
struct TBox3 {
  TVec3 Mins, Maxs;
  bool Empty = true;
  void Add(const TVec3& p);
  TVec3 Centre() const { return (Mins + Maxs) * 0.5f; }
  float Radius() const;  // half the diagonal
};

#include "tools/assetgen/GroundKinds.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace island {

float RockValue(float z, const TVec3& normal) {
  return std::max({kRockSlopeNormalZ - normal.z, z - kRockLine, kRockFootTop - z});
}

namespace {

enum TField { kSandField, kRockField };

using TPolygon = std::vector<uint32_t>;

class TCutter {
public:
  TCutter(TMeshBuilder& mesh, const std::function<TVec3(float, float)>& normalAt) : mesh_(mesh), normalAt_(normalAt) {}

  // Splits a convex polygon into the part where the field is above 0 and the rest.
  void Split(const TPolygon& polygon, TField field, TPolygon& inside, TPolygon& outside) {
    inside.clear();
    outside.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t p = polygon[i], q = polygon[(i + 1) % n];
      const bool pIn = Value(field, p) > 0.0f;
      (pIn ? inside : outside).push_back(p);
      if (pIn != (Value(field, q) > 0.0f)) {
        const uint32_t m = EdgePoint(field, p, q);
        inside.push_back(m);
        outside.push_back(m);
      }
    }
    Tidy(inside);
    Tidy(outside);
  }

private:
  float Value(TField field, uint32_t v) const {
    const TGenVertex& vertex = mesh_.Vertices()[v];
    return field == kSandField ? kSandLine - vertex.Position.z : RockValue(vertex.Position.z, vertex.Normal);
  }

  // Where the field crosses 0 on the edge a-b; one point per edge and field, whichever triangle
  // asks, so the triangles either side share it.
  uint32_t EdgePoint(TField field, uint32_t a, uint32_t b) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    const auto key = std::make_tuple(field, lo, hi);
    if (auto it = points_.find(key); it != points_.end()) return it->second;
    const float fl = Value(field, lo), fh = Value(field, hi);
    const float t = fl / (fl - fh);
    uint32_t point = 0;
    if (!(t > 0.0f)) {
      point = lo;
    } else if (!(t < 1.0f)) {
      point = hi;
    } else {
      const TGenVertex& l = mesh_.Vertices()[lo];
      const TGenVertex& h = mesh_.Vertices()[hi];
      const TVec3 position = l.Position + (h.Position - l.Position) * t;
      const TVec2 tex{l.Tex.x + (h.Tex.x - l.Tex.x) * t, l.Tex.y + (h.Tex.y - l.Tex.y) * t};
      point = mesh_.AddVertex(position, normalAt_(position.x, position.y), tex);
    }
    points_.emplace(key, point);
    return point;
  }

  // A corner met twice in a row (a cut through a corner) is kept once; fewer than three
  // corners is no polygon.
  static void Tidy(TPolygon& polygon) {
    polygon.erase(std::unique(polygon.begin(), polygon.end()), polygon.end());
    while (polygon.size() > 1 && polygon.front() == polygon.back()) polygon.pop_back();
    if (polygon.size() < 3) polygon.clear();
  }

  TMeshBuilder& mesh_;
  const std::function<TVec3(float, float)>& normalAt_;
  std::map<std::tuple<TField, uint32_t, uint32_t>, uint32_t> points_;
};

// A convex polygon as a fan of triangles, in its own turning order.
void AddFan(const TPolygon& polygon, std::vector<TTriangle>& out) {
  for (size_t k = 1; k + 1 < polygon.size(); ++k) out.push_back({polygon[0], polygon[k], polygon[k + 1]});
}

}  // namespace

TGroundKinds CutGroundKinds(TMeshBuilder& mesh, const std::vector<TTriangle>& triangles,
                            const std::function<TVec3(float, float)>& normalAt) {
  TGroundKinds kinds;
  TCutter cutter(mesh, normalAt);
  TPolygon sand, above, rock, grass;
  for (const TTriangle& t : triangles) {
    cutter.Split({t[0], t[1], t[2]}, kSandField, sand, above);
    AddFan(sand, kinds.Sand);
    if (above.empty()) continue;
    cutter.Split(above, kRockField, rock, grass);
    AddFan(rock, kinds.Rock);
    AddFan(grass, kinds.Grass);
  }
  return kinds;
}

}  // namespace island

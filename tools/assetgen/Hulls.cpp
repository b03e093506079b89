/*
 * Builds the closed triangle hull of an upright prism over a 2D outline and measures it. PrismHull
 * turns an anticlockwise outline into outward-facing side and cap triangles. HullVolume and
 * PolygonArea give the enclosed volume and the outline's area.
 */
#include "tools/assetgen/Hulls.h"

#include "tools/assetgen/MeshBuilder.h"

std::vector<TVec2> CraftOutline() {
  return {{-1.4f, -0.55f}, {0.9f, -0.55f}, {1.6f, 0.0f}, {0.9f, 0.55f}, {-1.4f, 0.55f}};
}

std::vector<TVec2> BuoyOutline() { return TMeshBuilder::RegularPolygon(8, kBuoyRadius); }

// Each side gets two triangles from its bottom edge to its top edge. Both caps fan from corner 0,
// with the bottom fan reversed so it faces down; the fans cover the caps only for a convex
// outline.
std::vector<THullTri> PrismHull(const std::vector<TVec2>& outline, float z0, float z1) {
  std::vector<THullTri> out;
  const size_t n = outline.size();
  auto at = [&](size_t i, float z) { return TVec3{outline[i % n].x, outline[i % n].y, z}; };
  for (size_t i = 0; i < n; ++i) {
    out.push_back({at(i, z0), at(i + 1, z0), at(i + 1, z1)});
    out.push_back({at(i, z0), at(i + 1, z1), at(i, z1)});
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    out.push_back({at(0, z1), at(i, z1), at(i + 1, z1)});
    out.push_back({at(0, z0), at(i + 1, z0), at(i, z0)});
  }
  return out;
}

double HullVolume(const std::vector<THullTri>& hull) {
  double v = 0.0;
  for (const THullTri& t : hull) {
    const double ax = t[0].x, ay = t[0].y, az = t[0].z;
    const double bx = t[1].x, by = t[1].y, bz = t[1].z;
    const double cx = t[2].x, cy = t[2].y, cz = t[2].z;
    v += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
  }
  return v;
}

double PolygonArea(const std::vector<TVec2>& outline) {
  double a = 0.0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const TVec2& p = outline[i];
    const TVec2& q = outline[(i + 1) % outline.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a * 0.5;
}

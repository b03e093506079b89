#pragma once
// The island's ground cut into its three surfaces, sand, grass and rock, along smooth lines.
//
// Each grid triangle is cut where a surface ends: sand below the sand line (the cut follows
// that height exactly), rock where the ground is steep, high, or the island's foot just above
// the beach, grass elsewhere. A cut runs through the triangle between the points where the
// deciding value crosses its limit on the edges, so the borders follow the ground instead of
// stepping along the grid, and grass never wedges in between the rock and the sand. A point
// made on an edge is shared by both triangles of that edge: the mesh stays closed.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/assetgen/MeshBuilder.h"

namespace island {

using TTriangle = std::array<uint32_t, 3>;

// Sand below this height (m).
inline constexpr float kSandLine = 1.6f;
// Rock from the sand line up to this height, where the hill rises steeply from the beach.
inline constexpr float kRockFootTop = 2.6f;
// Rock where the ground's normal leans further than this from the vertical (its z below), or
// above this height.
inline constexpr float kRockSlopeNormalZ = 0.86f;
inline constexpr float kRockLine = 10.5f;

struct TGroundKinds {
  std::vector<TTriangle> Sand, Grass, Rock;
};

// Greater than 0 where the ground at that height and normal is rock (once it is above the sand
// line).
float RockValue(float z, const TVec3& normal);

// Cuts the triangles of mesh (counter-clockwise seen from above) into the three kinds; the
// points made on the cuts are added to mesh, with the normal normalAt(x, y) and the texture
// coordinates interpolated.
TGroundKinds CutGroundKinds(TMeshBuilder& mesh, const std::vector<TTriangle>& triangles,
                            const std::function<TVec3(float, float)>& normalAt);

}  // namespace island

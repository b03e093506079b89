#pragma once
// Shapes that both a model and its physical object are built on, so what floats is what is
// drawn: the craft's hull and the channel buoy's body. Body axes: the centre of mass at the
// origin, +x forward.
#include <array>
#include <vector>

#include "engine/math/Vector.h"

// The craft's hull: an upright prism over a pointed outline, from its keel to its deck.
inline constexpr float kCraftKeelZ = -0.25f;
inline constexpr float kCraftDeckZ = 0.35f;
std::vector<TVec2> CraftOutline();  // anticlockwise seen from above
// Where the rider sits on the craft (body axes): the handlebars' post, the left handle, the
// seat and the left footrest; right-hand parts mirror the left ones across the XZ plane.
inline constexpr TVec3 kCraftHandlebarPivot{0.55f, 0.0f, 0.6f};
inline constexpr TVec3 kCraftLeftHandle{0.57f, 0.33f, 0.81f};
inline constexpr TVec3 kCraftSeat{-0.3f, 0.0f, 0.62f};
inline constexpr TVec3 kCraftLeftFoot{0.0f, 0.3f, 0.4f};
inline constexpr TVec3 MirrorY(const TVec3& v) { return {v.x, -v.y, v.z}; }

// The buoy's body: an octagonal prism, ballasted low.
inline constexpr float kBuoyRadius = 0.5f;
inline constexpr float kBuoyBottomZ = -0.2f;
inline constexpr float kBuoyTopZ = 1.3f;
std::vector<TVec2> BuoyOutline();

using THullTri = std::array<TVec3, 3>;
// The closed hull of a prism, every triangle anticlockwise seen from outside.
std::vector<THullTri> PrismHull(const std::vector<TVec2>& outline, float z0, float z1);
// Volume enclosed by a closed hull (sum of the signed tetrahedra from the origin).
double HullVolume(const std::vector<THullTri>& hull);
// Area of a simple polygon (positive when anticlockwise).
double PolygonArea(const std::vector<TVec2>& outline);

inline constexpr float kCraftMass = 300.0f;
inline constexpr float kBuoyMass = 120.0f;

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

#pragma once
// The island venue's layout, shared by the terrain, the physics data and the "Scene" file.
// Metres, z up, water level 0. The island is centred on the origin; its dock runs out to the
// east along +x; the course circles the island anticlockwise seen from above.
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace island {

// Terrain grid: kTerrainGrid x kTerrainGrid vertices kTerrainSpacing apart, centred on 0.
inline constexpr int kTerrainGrid = 129;
inline constexpr float kTerrainSpacing = 2.0f;
inline constexpr float kTerrainHalf = (kTerrainGrid - 1) * kTerrainSpacing * 0.5f;
// The sea floor beyond the terrain's edge reaches this far out (half width), past what any
// camera sees.
inline constexpr float kSeaFloorHalf = 2560.0f;

// Depth of the sea floor offshore metres out from the shore line: the beach's own slope (1 in
// 8) at the water's edge, falling away ever more gently towards kShelfDepth far out, so the
// water deepens without a step between the beach and the open sea.
inline constexpr float kBeachSlope = 0.12f;
inline constexpr float kShelfDepth = 30.0f;
float SeaDepth(float offshore);

// Ground height at world x, y: a hill with grass and rock, a sand beach that falls below the
// water a few metres out, then the sea floor (SeaDepth), everywhere on the plane. Deterministic.
float GroundHeight(float x, float y);

// The sea floor's texture holds its colour by depth: sand at the water's edge (u = 0) that the
// water veils into the deep water's colour by kSeabedTextureDepth (u = 1), seen through the
// water's visibility depth. Ground below kSeabedTop takes it; the beach above keeps the sand.
inline constexpr float kSeabedTextureDepth = 32.0f;
inline constexpr float kSeabedVisibility = 6.0f;
inline constexpr float kSeabedTop = -0.3f;
inline float SeabedU(float z) { return -z / kSeabedTextureDepth; }
// The terrain is sand below this height (the beach and the sea floor), grass or rock above.
inline constexpr float kSandTop = 1.6f;

// Dock: its land end at (kDockX, 0), running kDockLength along +x, deck top at kDockDeckZ.
inline constexpr float kDockX = 66.0f;
inline constexpr float kDockLength = 30.0f;
inline constexpr float kDockWidth = 3.0f;
inline constexpr float kDockDeckZ = 1.0f;

struct TPlacement {
  std::string Name;
  TVec3 Position;
  float YawDegrees = 0.0f;  // about +z, anticlockwise seen from above
};

// Course radius of the gates, and the channel buoys inside and outside it.
inline constexpr float kCourseRadius = 130.0f;
std::vector<TPlacement> Gates();   // a gate's local +x is the direction it is passed in
std::vector<TPlacement> Buoys();
std::vector<TPlacement> Props();   // name is the model's base name plus an index
std::vector<TPlacement> StartSlots();  // craft start places, facing the first gate

}  // namespace island

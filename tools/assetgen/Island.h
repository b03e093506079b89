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
// The sea floor beyond the terrain's edge, and its half width.
inline constexpr float kSeaFloorZ = -5.5f;
inline constexpr float kSeaFloorHalf = 1024.0f;

// Ground height at world x, y: a hill with grass and rock, a sand beach that falls below the
// water a few metres out, then an even slope down to -5 m. Deterministic.
float GroundHeight(float x, float y);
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

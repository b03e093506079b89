#pragma once
// The plain arithmetic of the water renderers, kept apart from GL so it can be checked on its
// own: the grid strips, the projector that stretches the grid over the visible water, the
// mirrored reflection view, the object tests of the refraction and water-shadow passes, the
// quality settings and the simple water's CPU normal maps.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

class TIniFile;

// ---- Grids --------------------------------------------------------------------------------
// Vertex (c / (X-1), r / (Y-1), 0, 1) at index r * X + c.
std::vector<float> MakeGridVertices(int sizeX, int sizeY);
// One triangle strip over the grid, row pairs walked alternately left to right and back, the
// turns made of degenerate triangles. Count 2 X (Y-1) + 3 (Y-2).
std::vector<uint32_t> MakeGridStripIndices(int sizeX, int sizeY);
inline int GridStripIndexCount(int sizeX, int sizeY) { return 2 * sizeX * (sizeY - 1) + 3 * (sizeY - 2); }
// The coarse grid of the offscreen height passes: half the fine grid, never below 32.
inline int HalfGridSize(int size) { return size / 2 > 32 ? size / 2 : 32; }

// ---- Quality settings ---------------------------------------------------------------------
struct TProjGridSettings {
  bool SuppressShaderModel3 = false;
  std::string QualitySection = "ProjGridWater_Q1";
  int GridSizeX = 128, GridSizeY = 128;
  int WavesAnisotropy = 0;
  bool SuppressPrecision = false;
  bool ReflectionsEnabled = true;
  bool VertexTextureFetch = true;
  int NormalMapSize = 512, ReflectionMapSize = 512, RefractionMapSize = 512;

  // [ProjGridWater] and the quality section it names (core/SettingsReader.h): a value out of
  // its range, or a quality section that does not exist, raises EEngineError naming the key.
  static TProjGridSettings Read(const TIniFile& ini);
};

// ---- Projector ----------------------------------------------------------------------------
struct TProjectorView {
  TVec3 Position;        // camera world position
  TMat4 World;           // camera world matrix (looks along +Y, +Z up)
  TMat4 Projection;      // camera projection
  TMat4 ViewProjection;  // camera view * projection
  float FovY = 0;        // vertical field of view, radians
  float Far = 0;         // effective far distance
};

struct TProjectorLevels {
  float Level = 0, MinLevel = 0, MaxLevel = 0;
};

struct TProjectorResult {
  bool Visible = false;          // some of the wave slab is in view
  TMat4 NoRoll = Mat4Identity;   // camera world matrix without roll
  // The view the roll-free maps (wave heights, normals, wakes) are drawn and read in, with the
  // camera's projection: the camera's view without roll, widened by RollCover.
  TMat4 ViewNoRoll = Mat4Identity;
  TMat4 ProjectorWorld = Mat4Identity;
  TMat4 ProjectorViewProj = Mat4Identity;  // inverse(CameraAxisSwap * ProjectorWorld) * P
  TMat4 Range = Mat4Identity;
  TMat4 ProjectorMatrix = Mat4Identity;    // grid (u, v, depth, 1) -> world (homogeneous)
  int SlabPointCount = 0;
};

// The eight corners of a view frustum in world space, from its view * projection: the clip
// cube's (-1,-1,-1), (1,-1,-1), (1,1,-1), (-1,1,-1), then the same four at +1 depth.
std::array<TVec3, 8> FrustumCorners(const TMat4& viewProjection);
// The twelve edges of a frustum as index pairs into those corners.
inline constexpr int kFrustumEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The camera's world matrix with its roll taken out; unchanged when the camera looks straight
// up or down (no horizontal right axis).
TMat4 RemoveRoll(const TMat4& world);
// An eye-space scale of x and y that makes the roll-free view, with projection, hold the whole
// screen of the camera rolled as world is (noRoll: RemoveRoll(world)). Without it the corners of
// a rolled view (a craft banking in a turn) lay outside the maps drawn roll-free and read their
// clamped borders: a flat sheet of water ending in a straight edge. No roll: the identity.
TMat4 RollCover(const TMat4& world, const TMat4& noRoll, const TMat4& projection);
// The per-frame projector of the projected grid.
TProjectorResult UpdateProjector(const TProjectorView& view, const TProjectorLevels& levels);
// The grid point (u, v) at depth -1 (near) or +1 (far) in world space.
TVec3 ProjectGridPoint(const TMat4& projectorMatrix, float u, float v, float depth);
// The world point where the grid ray through (u, v) meets z = level; false when the ray runs
// parallel to the plane.
bool GridRayHitsLevel(const TMat4& projectorMatrix, float u, float v, float level, TVec3& hit);

// ---- Reflection ---------------------------------------------------------------------------
// The mirrored camera matrix (CameraAxisSwap * world, reflected at z = planeZ) and the view
// (its inverse) the reflection pass loads.
TMat4 MirrorCameraMatrix(const TMat4& cameraMatrix, float planeZ);
TMat4 MirroredView(const TMat4& cameraMatrix, float planeZ);

// ---- Refraction and water shadows ---------------------------------------------------------
// An object reaches below the water when the lowest point of its bounding sphere is below the
// level and at least one corner of its box, in world space, is too.
bool ReachesBelowWater(const TVec3& sphereCentre, float radius, const TVec3& boxMin, const TVec3& boxMax,
                       const TMat4& world, float level);
// The eight corners of a box transformed into world space.
std::array<TVec3, 8> WorldBoxCorners(const TVec3& boxMin, const TVec3& boxMax, const TMat4& world);

struct TShadowRect {
  bool Valid = false;  // false when the sun lies on the horizon: no projection exists
  float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
// Where a world-space box falls on the plane z = planeLevel when projected along the sun.
// Corners below the plane are raised onto it first.
TShadowRect ShadowRectangle(const std::array<TVec3, 8>& corners, const TVec3& sun, float planeLevel);
// The sun is too low to cast a usable shadow on the water.
inline bool SunOnHorizon(const TVec3& sun) { return !(std::fabs(sun.z) > 1e-4f); }

// ---- Simple water -------------------------------------------------------------------------
// Three bytes (x, y, z of the unit normal mapped to 0..255) per texel of an N x N height frame.
std::vector<uint8_t> SimpleWaterNormalMap(const std::vector<float>& frame, int size);
inline int SimpleWaterNormalMapCount(int frameCount) { return frameCount / 4 > 1 ? frameCount / 4 : 1; }
// The source frame of each normal map.
std::vector<int> SimpleWaterNormalMapFrames(int frameCount);
// The two normal maps blended at a phase: floor and ceil, each modulo the count.
void SimpleWaterMapPair(float phase, int count, int& first, int& second);
// Phase after a step; it keeps only its fraction once its whole part reaches the count.
float AdvanceNormalMapPhase(float phase, double frameTime, float speed, int count);

#pragma once
// The island ground's height field: an N x N grid of world heights over the ground mesh's
// bounding rectangle, made by drawing the mesh from above into a float render target and reading
// the heights back, and cached on disk (GroundCollisionCache.h) so later starts skip the drawing.
// It answers the collision system's ground tests (IGroundCollision), the water's beach term
// (IGroundHeight) and the game objects that anchor to the ground.
//
// One instance at a time (a second is an assertion failure), reached through GroundCollision().
// While it lives it is the registered ground of the collision system and of the water; it
// unregisters when it dies. The "Nature" build creates it when none exists (BuildNatureGround)
// and the engine frees that one at its end (FreeGroundCollision).
//
// Queries are constant time and need no GL. BuildHeightField needs a current GL context unless
// it finds a valid cache. Main thread only.
#include <string>
#include <vector>

#include "engine/ground/GroundCollisionCache.h"
#include "engine/math/Math.h"
#include "engine/physics/GroundCollision.h"
#include "engine/water/GroundHeight.h"

class TGroundCollision : public IGroundCollision, public IGroundHeight {
public:
  TGroundCollision();
  ~TGroundCollision() override;
  TGroundCollision(const TGroundCollision&) = delete;
  TGroundCollision& operator=(const TGroundCollision&) = delete;

  // Takes the field from CacheFile when it is valid for the mesh's file name, Matrix and N and
  // not older than MeshFile or the model description beside it (GroundMeshRanges); otherwise clears, loads MeshFile (a path, used as given), takes the
  // ranges that make the ground (GroundMeshRanges: level 0 of a model description beside it, or
  // the whole mesh), bounds them by their vertices times Matrix, draws them with the
  // "GroundHeightData" programs into an N x N float target (bytes where floats are missing),
  // highest surface on top, reads the heights back and, with a CacheFile, writes the cache
  // (creating its folder). Size becomes the target's actual width, which the copy method may
  // make smaller than N; such a field is used but not cached, as the cache only holds fields of
  // the requested size. A flat or zero-area ground gives every height = Min.z without drawing.
  // Raises the mesh, description and program loaders' errors and EEngineError for N < 1 or N
  // above MaxGroundFieldSize. A cache that cannot be written is logged and the field kept.
  void BuildHeightField(const std::string& CacheFile, const std::string& MeshFile, int N, const TMat4& Matrix);

  // Bilinear height at (x, y) between the texel centres (texel i, j holds the height at
  // Min + (i + 1/2, j + 1/2) texels; within half a texel of the border the outer texels hold);
  // Min.z outside the rectangle Min .. Max (its upper edges outside too); 0 without heights.
  float GetGroundHeight(float x, float y) const override;
  // The ground height under P when P is at or below it (Below := true); else -1. P above Max.z,
  // outside the rectangle or no heights: -1 and not below.
  float IsBelowGround(const TVec3& P, bool& Below) const override;
  // The upward normal from the heights Delta either side of (x, y) in x and y; (0, 0, 0)
  // without heights.
  void GetGroundNormal(TVec3& N, float Delta, float x, float y) const override;
  // The ground's restitution and friction: 0.5 each everywhere (the solver uses its own values
  // for ground contacts).
  void GetContactFactors(float X, float Y, float& Restitution, float& Friction) const;
  // Frees the heights; sizes and corners to 0.
  void Clear();

  // Replaces the field (tests and the cache path). Heights must hold Size * Size values.
  void SetField(TGroundField field);

  // Whether the last BuildHeightField took its field from the cache.
  bool LastBuildFromCache() const { return lastBuildFromCache_; }

  int Size = 0;
  TVec3 Min, Max;
  float SizeX = 0.0f, SizeY = 0.0f;
  std::vector<float> Heights;  // index i + j * Size

private:
  // The bilinear height; false outside the grid.
  bool Sample(float x, float y, float& h) const;
  float At(int i, int j) const { return Heights[size_t(i) + size_t(j) * size_t(Size)]; }

  bool lastBuildFromCache_ = false;
};

// Largest field edge a build accepts (a 16384 x 16384 float field is already 1 GiB).
inline constexpr int MaxGroundFieldSize = 16384;

// The instance, or nullptr.
TGroundCollision* GroundCollision();

// Where BuildHeightField finds "GroundHeightData.vs" and ".fs": this folder (the engine sets its
// shader folder) and, when empty or the files are not there, the search paths.
void SetGroundShaderFolder(const std::string& folder);
const std::string& GroundShaderFolder();

// The "Nature" build's ground step: creates the instance when none exists (owned here until
// FreeGroundCollision) and builds its field from the cache storageFile for the Nature file's
// folder (CachePathBeside: in the user's cache folder; with an empty natureFileName,
// storageFile is the cache's path already), the resolved meshFile, size and the identity
// placement.
TGroundCollision& BuildNatureGround(const std::string& natureFileName, const std::string& storageFile,
                                    const std::string& meshFile, int size);
// Frees the instance BuildNatureGround made, if any (the engine's end).
void FreeGroundCollision();

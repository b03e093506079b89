#pragma once
// The ground-collision cache: the rendered height field of one ground mesh at one placement and
// size, so later starts skip the rendering.
//
// Layout (little-endian, no padding):
//   mesh file name without its folder, ended by one zero byte (at most GroundCacheMaxNameLength
//   bytes before the zero)
//   16 x float32   the placement matrix, row by row
//   int32 N        the requested size
//   float32 SizeX, float32 SizeY, 3 x float32 Min, 3 x float32 Max
//   N * N x float32 heights, index i + j * N (i along x, j along y)
//
// A file is valid for (name, matrix, N) only when its name equals the name exactly (letter case
// counts), each matrix value equals the matrix's bit for bit as a float comparison, its N equals
// the requested N, its size is exactly the header plus N * N heights and every float in it is
// finite (a non-finite value would poison every query). Anything else, a missing or unreadable
// file included, makes it stale: the caller renders again. Min, Max and the sizes are not
// compared. The file's folder is not part of it: a cache moved with its mesh name stays valid.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

// Longest mesh name a cache holds (a file name on this system is at most that long).
inline constexpr int GroundCacheMaxNameLength = 255;

// A height field as the cache and the renderer hand it over.
struct TGroundField {
  int32_t Size = 0;
  float SizeX = 0.0f, SizeY = 0.0f;
  TVec3 Min, Max;
  std::vector<float> Heights;  // Size * Size
};

// The file name part of a path ("/" or "\" separators).
std::string GroundMeshName(const std::string& meshFile);

// The bytes of a cache. The field must hold Size * Size heights (asserted).
std::string GroundCacheToBytes(const std::string& meshName, const TMat4& matrix, const TGroundField& field);
// Decodes bytes that are valid for (meshName, matrix, n) into field; false, with field untouched,
// otherwise.
bool ParseGroundCache(std::string_view bytes, const std::string& meshName, const TMat4& matrix, int n,
                      TGroundField& field);
// The same from a file; false for a missing or unreadable file.
bool ReadGroundCache(const std::string& fileName, const std::string& meshName, const TMat4& matrix, int n,
                     TGroundField& field);
// Writes the cache atomically (a temporary file renamed over the old one). Raises Exception
// "Unable to write to <file> (<reason>)" and leaves the old file as it was when it cannot.
void WriteGroundCache(const std::string& fileName, const std::string& meshName, const TMat4& matrix,
                      const TGroundField& field);

#pragma once
// The wave-frame cache: a binary file of F animated N x N height frames made by the wave
// generator, so the quadratic generation runs once per size.
//
// Layout (little-endian, no padding): int32 frame count F, int32 grid size N, int32 feature-point
// count K, then F * N * N float32 heights in [0, 1], frame after frame, each row by row
// (index x + y * N).
//
// A file is valid for (F, N, K) only when its header equals them and its size is exactly the
// header plus the frames' bytes; a body of the right size is trusted, except that non-finite
// values make it stale too (they would poison every height query). Generation writes a
// temporary file in the same folder and renames it over the old one, so an interrupted run
// never leaves a file that passes as valid.
#include <string>
#include <vector>

inline constexpr int WaveCacheHeaderSize = 12;

// Sizes the data set and the benchmarks use when nothing else is given.
inline constexpr int DefaultWaveGridSize = 256;
inline constexpr int DefaultWaveFrameCount = 32;
inline constexpr int DefaultWavePointCount = 40;

// Limits that keep the file size and the frame allocation sane.
inline constexpr int MaxWaveGridSize = 8192;
inline constexpr int MaxWaveFrameCount = 4096;
inline constexpr int MaxWavePointCount = 65536;
inline constexpr long long MaxWaveCacheTexels = 1LL << 28;

using TWaveFrames = std::vector<std::vector<float>>;

// Raises EEngineError ("<Where>: invalid wave frame count 0", ...) naming the first bad value:
// at least one frame, a grid of at least one texel and at least one feature point, each within
// the limits above.
void CheckWaveCacheSizes(int FrameCount, int GridSize, int PointCount, const char* Where);

// The exact size of a valid file, in bytes.
long long WaveCacheFileSize(int FrameCount, int GridSize);

// Header and size test only (the body is not read). False for a missing or unreadable file.
bool IsWaveCacheValid(const std::string& FileName, int FrameCount, int GridSize, int PointCount);

// Generates the frames with the wave generator (points placed from the platform's random
// generator), smooths each one and writes the file atomically. Raises EEngineError when the
// file cannot be written; the old file is then left as it was.
void GenerateWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount);

// Reads a valid file into Frames (F vectors of N * N floats). False, with Frames untouched, when
// the file is missing, stale, short or holds a non-finite value.
bool ReadWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount,
                   TWaveFrames& Frames);

// Validates the sizes and returns the file's frames; a missing, stale or damaged file is made
// again (logged) and its frames come from the generation. A file that cannot be written (its
// folder is created first) is logged and the frames are still returned. Raises EEngineError for
// bad sizes only.
TWaveFrames LoadWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount);

// Adds a second octave of the frame at double frequency: each texel moves Weight of the way
// towards the 2 x 2 average of the half-size image tiled twice. Seamless on the torus.
void SmoothWaveFrame(std::vector<float>& Map, int GridSize, float Weight = 0.4f);

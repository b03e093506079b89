/*
 * Reads, validates and regenerates the binary wave-frame cache. The generate, read and load
 * entries check the sizes first. IsWaveCacheValid tests the header and length, ReadWaveCache reads
 * and checks the body, and LoadWaveCache falls back to building the bytes in memory with
 * MakeWaveCacheBytes, writing them as the cache and slicing the frames from the same buffer.
 * Integers and floats are copied byte for byte, so the file layout holds only on a little-endian
 * host.
 */
#include "engine/water/WaveCache.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/CacheFiles.h"
#include "core/Console.h"
#include "engine/water/WaveGenerator.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"

static_assert(std::endian::native == std::endian::little, "the wave cache is read and written as little-endian");

namespace {

const char* const kWhere = "TWaterBase.LoadWaveFrames";

// memcpy keeps the header reads and writes free of alignment and aliasing limits on the char
// buffer.
void PutInt32(char* out, int32_t v) { std::memcpy(out, &v, 4); }
int32_t GetInt32(const char* in) {
  int32_t v;
  std::memcpy(&v, in, 4);
  return v;
}

// A temporary name in the same folder, so the final rename stays on one file system.
}  // namespace

void CheckWaveCacheSizes(int FrameCount, int GridSize, int PointCount, const char* Where) {
  if (FrameCount < 1 || FrameCount > MaxWaveFrameCount)
    throw EEngineError(Format("%s: invalid wave frame count %d", Where, FrameCount));
  if (GridSize < 1 || GridSize > MaxWaveGridSize)
    throw EEngineError(Format("%s: invalid wave frame size %d", Where, GridSize));
  if (PointCount < 1 || PointCount > MaxWavePointCount)
    throw EEngineError(Format("%s: invalid wave point count %d", Where, PointCount));
  // The product is taken in long long so that large sizes cannot overflow int. Example: 4096
  // frames of 8192 x 8192 pass each single test but give 2^38 texels, above the 2^28 limit, while
  // the defaults 32 x 256 x 256 give 2^21.
  if (static_cast<long long>(FrameCount) * GridSize * GridSize > MaxWaveCacheTexels)
    throw EEngineError(Format("%s: wave frames too large (%d frames of %d x %d)", Where, FrameCount,
                              GridSize, GridSize));
}

long long WaveCacheFileSize(int FrameCount, int GridSize) {
  // Example: the defaults give 12 + 32 * 256 * 256 * 4 = 8388620 bytes.
  return WaveCacheHeaderSize + static_cast<long long>(FrameCount) * GridSize * GridSize * 4;
}

bool IsWaveCacheValid(const std::string& FileName, int FrameCount, int GridSize, int PointCount) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  char header[WaveCacheHeaderSize];
  // A file shorter than the header fails here.
  if (!in.read(header, WaveCacheHeaderSize)) return false;
  if (GetInt32(header) != FrameCount || GetInt32(header + 4) != GridSize ||
      GetInt32(header + 8) != PointCount)
    return false;
  std::error_code ec;
  // A matching header is not enough: a truncated or padded body changes the size and makes the
  // file stale.
  const auto size = std::filesystem::file_size(FileName, ec);
  if (ec) return false;
  return static_cast<long long>(size) == WaveCacheFileSize(FrameCount, GridSize);
}

void SmoothWaveFrame(std::vector<float>& Map, int GridSize, float Weight) {
  const int n = GridSize;
  // An odd size rounds down; a grid of 1 has no half image and is left unchanged.
  const int b = n / 2;
  if (b == 0) return;
  auto at = [&](int x, int y) {
    // Only a coordinate equal to N can occur; it wraps to 0.
    if (x == n) x = 0;
    if (y == n) y = 0;
    return static_cast<double>(Map[static_cast<size_t>(x + y * n)]);
  };
  // Pair sums and halvings of floats are exact in double, so the average is rounded once.
  std::vector<float> half(static_cast<size_t>(b) * b);
  // The whole half image is built before any texel changes; otherwise the blend below would feed
  // updated values into later averages.
  for (int v = 0; v < b; ++v)
    for (int u = 0; u < b; ++u) {
      const double top = (at(2 * u, 2 * v) + at(2 * u + 1, 2 * v)) / 2.0;
      const double bottom = (at(2 * u, 2 * v + 1) + at(2 * u + 1, 2 * v + 1)) / 2.0;
      half[static_cast<size_t>(u + v * b)] = static_cast<float>((top + bottom) / 2.0);
    }
  for (int v = 0; v < b; ++v)
    for (int u = 0; u < b; ++u) {
      const float q = half[static_cast<size_t>(u + v * b)];
      // Each half texel moves the four texels it covers once the half image is tiled twice: (u,
      // v), (u + b, v), (u, v + b) and (u + b, v + b). Example: with N = 4 and b = 2, half[0]
      // averages (0,0), (1,0), (0,1) and (1,1); with q = 1, p = 0 and Weight 0.4, texels (0,0),
      // (2,0), (0,2) and (2,2) become 0.4.
      for (int oy = 0; oy <= b; oy += b)
        for (int ox = 0; ox <= b; ox += b) {
          float& p = Map[static_cast<size_t>((u + ox) + (v + oy) * n)];
          p = p + (q - p) * Weight;
        }
    }
}

namespace {

// The whole file for (F, N, K): the header and the generated, smoothed frames.
std::string MakeWaveCacheBytes(int FrameCount, int GridSize, int PointCount) {
  const size_t frameBytes = static_cast<size_t>(GridSize) * GridSize * sizeof(float);
  std::string content;
  // Reserving the final size avoids regrowing a buffer of many megabytes while the frames are
  // appended.
  content.reserve(WaveCacheHeaderSize + frameBytes * static_cast<size_t>(FrameCount));
  char header[WaveCacheHeaderSize];
  PutInt32(header, FrameCount);
  PutInt32(header + 4, GridSize);
  PutInt32(header + 8, PointCount);
  content.append(header, WaveCacheHeaderSize);

  TWaveGenerator generator(GridSize);
  generator.PlacePoints(PointCount);
  std::vector<float> frame;
  for (int i = 0; i < FrameCount; ++i) {
    // Only frame 0 sets the normalisation maximum. The points then advance one step, so frame i is
    // computed after i steps, and F steps bring them back to the start.
    generator.ComputeMap(i == 0);
    generator.AnimatePoints(i, FrameCount);
    // Smoothing works on a copy, leaving the generator's map as it was computed.
    frame = generator.Map;
    SmoothWaveFrame(frame, GridSize);
    content.append(reinterpret_cast<const char*>(frame.data()), frameBytes);
  }
  return content;
}

}  // namespace

void GenerateWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount) {
  // The sizes are checked before any generation work.
  CheckWaveCacheSizes(FrameCount, GridSize, PointCount, kWhere);
  const std::string content = MakeWaveCacheBytes(FrameCount, GridSize, PointCount);
  // Written whole and renamed into place: an interrupted generation never leaves a file that
  // passes as a valid cache.
  try {
    WriteFileAtomically(FileName, content);
  } catch (const Exception& e) {
    // Any write failure is raised again as EEngineError, naming the file and the cause.
    throw EEngineError(Format("%s: cannot write wave cache %s (%s)", kWhere, FileName.c_str(), e.what()));
  }
}

bool ReadWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount,
                   TWaveFrames& Frames) {
  CheckWaveCacheSizes(FrameCount, GridSize, PointCount, kWhere);
  if (!IsWaveCacheValid(FileName, FrameCount, GridSize, PointCount)) return false;
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  char header[WaveCacheHeaderSize];
  // The file may have changed since the test: check the header again.
  if (!in.read(header, WaveCacheHeaderSize) || GetInt32(header) != FrameCount ||
      GetInt32(header + 4) != GridSize || GetInt32(header + 8) != PointCount)
    return false;
  const size_t texels = static_cast<size_t>(GridSize) * GridSize;
  TWaveFrames frames(static_cast<size_t>(FrameCount));
  for (auto& frame : frames) {
    frame.resize(texels);
    // A short body ends the read early, and the file counts as damaged.
    if (!in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(texels * sizeof(float))))
      return false;
    for (float v : frame)
      if (!std::isfinite(v)) return false;
  }
  // Assigned only after every frame is read and checked, so a failure leaves the caller's Frames
  // as they were.
  Frames = std::move(frames);
  return true;
}

TWaveFrames LoadWaveCache(const std::string& FileName, int FrameCount, int GridSize, int PointCount) {
  CheckWaveCacheSizes(FrameCount, GridSize, PointCount, kWhere);
  TWaveFrames frames;
  if (ReadWaveCache(FileName, FrameCount, GridSize, PointCount, frames)) return frames;
  // Missing, stale or damaged: the frames are made again. The file is only a cache, so one that
  // cannot be written is logged and the frames are used from memory.
  ConsoleLog("Water", Format("Wave cache %s missing or stale: generating %d frames of %d x %d", FileName.c_str(),
                             FrameCount, GridSize, GridSize));
  // The bytes are generated once and serve both the cache file and the returned frames.
  const std::string content = MakeWaveCacheBytes(FrameCount, GridSize, PointCount);
  WriteCacheFile(FileName, content);
  const size_t texels = static_cast<size_t>(GridSize) * GridSize;
  frames.assign(static_cast<size_t>(FrameCount), std::vector<float>(texels));
  for (size_t f = 0; f < frames.size(); ++f)
    std::memcpy(frames[f].data(), content.data() + WaveCacheHeaderSize + f * texels * sizeof(float),
                texels * sizeof(float));
  return frames;
}

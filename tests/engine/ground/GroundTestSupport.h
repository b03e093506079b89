#pragma once
// Fixtures of the ground height field tests: a temporary folder, generated ground meshes and
// fields filled by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/ground/GroundCollision.h"
#include "engine/resources/KvbFile.h"
#include "platform/FileIO.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ground_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Folder() const { return path_.string() + "/"; }

private:
  std::filesystem::path path_;
};

// Writes a triangle grid of cells x cells over [x0, x1] x [y0, y1] with z = height(x, y) as a
// position-only KVB mesh.
inline void WriteGridMesh(const std::string& fileName, float x0, float x1, float y0, float y1, int cells,
                          const std::function<float(float, float)>& height) {
  TKvbData data;
  data.VertexType = vtV3;
  data.PrimitiveType = ptTriangles;
  const int side = cells + 1;
  data.VertexCount = side * side;
  data.Vertices.resize(size_t(data.VertexCount) * 12);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = x0 + (x1 - x0) * float(i) / float(cells);
      const float y = y0 + (y1 - y0) * float(j) / float(cells);
      const float p[3] = {x, y, height(x, y)};
      std::memcpy(data.Vertices.data() + size_t(i + j * side) * 12, p, 12);
    }
  }
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const uint32_t a = uint32_t(i + j * side), b = a + 1, c = a + uint32_t(side), d = c + 1;
      for (uint32_t k : {a, b, d, a, d, c}) data.Indices.push_back(k);
    }
  }
  data.BoundsMin = {x0, y0, 0};
  data.BoundsMax = {x1, y1, 0};
  WriteKvb(fileName, data);
}

// A field of size x size samples, one metre apart, whose sample (i, j) lies at (i, j):
// H(i, j) = height(i, j). Its rectangle reaches half a metre past the outer samples.
inline TGroundField MakeField(int size, const std::function<float(int, int)>& height, float minZ, float maxZ) {
  TGroundField f;
  f.Size = size;
  f.SizeX = f.SizeY = float(size);
  f.Min = {-0.5f, -0.5f, minZ};
  f.Max = {float(size) - 0.5f, float(size) - 0.5f, maxZ};
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) f.Heights.push_back(height(i, j));
  return f;
}

inline std::string ReadBytes(const std::string& fileName) {
  std::string bytes;
  ReadWholeFile(fileName, bytes);
  return bytes;
}

// Where the programs' shader files are in the source tree.
inline std::string SourceShaderFolder() { return std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders/"; }

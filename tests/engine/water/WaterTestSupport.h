#pragma once
// Shared fixtures of the water tests: a concrete water without rendering, a ground stand-in,
// a per-test scratch folder and helpers to write cache files by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/water/Water.h"

class TTestWater : public TWaterBase {
public:
  void Render(double FrameTime) override { Animate(FrameTime); }
  void RenderTextures() override {}
};

class TStubGround : public IGroundHeight {
public:
  float Height = 0.0f;
  float GetGroundHeight(float, float) const override { return Height; }
};

// Registers a ground source for one scope.
struct TGroundScope {
  explicit TGroundScope(IGroundHeight* g) { SetGroundHeightSource(g); }
  ~TGroundScope() { SetGroundHeightSource(nullptr); }
};

// An empty folder of its own for the running test.
inline std::filesystem::path TestScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::path(TEST_BINARY_DIR) / "water_tests" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<char> CacheBytes(int32_t frames, int32_t grid, int32_t points, const std::vector<float>& body) {
  std::vector<char> bytes(12 + body.size() * 4);
  std::memcpy(bytes.data(), &frames, 4);
  std::memcpy(bytes.data() + 4, &grid, 4);
  std::memcpy(bytes.data() + 8, &points, 4);
  if (!body.empty()) std::memcpy(bytes.data() + 12, body.data(), body.size() * 4);
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int32_t HeaderField(const std::vector<char>& bytes, int index) {
  int32_t v = 0;
  if (bytes.size() >= 12) std::memcpy(&v, bytes.data() + index * 4, 4);
  return v;
}

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

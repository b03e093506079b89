/*
 * Tests the wave cache file: a 12-byte header of frame count, grid size and point count as int32,
 * then frames * grid * grid floats, as CacheBytes lays them out. A missing, stale or mismatched
 * file is regenerated, a matching one is read as it is, bad sizes raise named EEngineErrors, and
 * an unwritable target still yields frames. TWaterBase.LoadWaveFrames wraps the loader and keeps
 * its old frames on error.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "WaterTestSupport.h"
#include "platform/Exception.h"
#include "platform/Random.h"

namespace fs = std::filesystem;

namespace {

// 3 frames of 8 x 8 are 192 floats, so a valid file is 12 + 768 = 780 bytes.
constexpr int kF = 3, kN = 8, kK = 5;

std::vector<float> Body(float value) { return std::vector<float>(kF * kN * kN, value); }

TEST(WaveCache, SmoothingAddsTheHalfSizeOctave) {
  std::vector<float> map(16, 0.0f);
  map[0] = 1.0f;
  SmoothWaveFrame(map, 4);
  // The 2 x 2 block at the origin averages to 0.25; its four copies move 40 % towards it.
  EXPECT_FLOAT_EQ(map[0], 0.7f);
  // Indices 2, 8 and 10 are texels (2, 0), (0, 2) and (2, 2), where the half image's first texel
  // repeats: 0 + 0.4 * 0.25 = 0.1, just as index 0 gets 1 + 0.4 * (0.25 - 1) = 0.7.
  EXPECT_FLOAT_EQ(map[2], 0.1f);
  EXPECT_FLOAT_EQ(map[8], 0.1f);
  EXPECT_FLOAT_EQ(map[10], 0.1f);
  // Texels (1, 0) and (1, 1) take half-image texels whose source blocks are all zero.
  EXPECT_EQ(map[1], 0.0f);
  EXPECT_EQ(map[5], 0.0f);

  // Odd size: the last row and column have no copy and stay; size 1 has no half image.
  std::vector<float> odd(25, 1.0f);
  odd[24] = 0.5f;
  SmoothWaveFrame(odd, 5);
  EXPECT_EQ(odd[24], 0.5f);
  std::vector<float> one{0.3f};
  SmoothWaveFrame(one, 1);
  EXPECT_EQ(one[0], 0.3f);
}

TEST(WaveCache, MissingFileIsGeneratedAndRead) {
  const fs::path file = TestScratchDir() / "waves.cache";
  RandSeed = 1;
  const TWaveFrames frames = LoadWaveCache(file.string(), kF, kN, kK);
  ASSERT_EQ(frames.size(), size_t(kF));
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.size(), size_t(kN * kN));
    for (float v : frame) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  }
  EXPECT_TRUE(IsWaveCacheValid(file.string(), kF, kN, kK));
  // The generated file is exactly header plus body, and the temporary has been renamed away.
  EXPECT_EQ(fs::file_size(file), size_t(12 + kF * kN * kN * 4));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  const auto bytes = ReadBytes(file);
  EXPECT_EQ(HeaderField(bytes, 0), kF);
  EXPECT_EQ(HeaderField(bytes, 1), kN);
  EXPECT_EQ(HeaderField(bytes, 2), kK);
  // The file holds what was returned.
  EXPECT_EQ(std::memcmp(bytes.data() + 12, frames[0].data(), kN * kN * 4), 0);
}

struct StaleCase {
  const char* name;
  std::vector<char> bytes;
};

TEST(WaveCache, StaleFilesAreRegenerated) {
  const fs::path dir = TestScratchDir();
  const std::vector<char> exact = CacheBytes(kF, kN, kK, Body(0.25f));
  const std::vector<char> truncated(exact.begin(), exact.end() - 1);
  std::vector<char> longer = exact;
  longer.push_back(0);
  std::vector<float> withNaN = Body(0.25f);
  // Index 77 lies in frame 1, so a non-finite value outside frame 0 still makes the file stale.
  withNaN[77] = std::numeric_limits<float>::quiet_NaN();
  const StaleCase cases[] = {
      {"frame count differs", CacheBytes(kF + 1, kN, kK, Body(0.25f))},
      {"grid size differs", CacheBytes(kF, kN - 1, kK, Body(0.25f))},
      {"point count differs", CacheBytes(kF, kN, kK + 1, Body(0.25f))},
      {"truncated body", truncated},
      {"header only", CacheBytes(kF, kN, kK, {})},
      {"trailing byte", longer},
      {"non-finite height", CacheBytes(kF, kN, kK, withNaN)},
      {"empty file", {}},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "waves.cache";
    WriteBytes(file, c.bytes);
    const TWaveFrames frames = LoadWaveCache(file.string(), kF, kN, kK);
    EXPECT_TRUE(IsWaveCacheValid(file.string(), kF, kN, kK));
    ASSERT_EQ(frames.size(), size_t(kF));
    // A generated frame is not the constant body that was written.
    EXPECT_NE(*std::max_element(frames[0].begin(), frames[0].end()),
              *std::min_element(frames[0].begin(), frames[0].end()));
  }
}

TEST(WaveCache, MatchingHeaderAndSizeIsUsedAsItIs) {
  const fs::path file = TestScratchDir() / "waves.cache";
  std::vector<float> body = Body(0.25f);
  body[5] = 7.5f;  // out of [0, 1] but finite: trusted
  const auto bytes = CacheBytes(kF, kN, kK, body);
  WriteBytes(file, bytes);
  const TWaveFrames frames = LoadWaveCache(file.string(), kF, kN, kK);
  EXPECT_EQ(frames[0][5], 7.5f);
  EXPECT_EQ(frames[2][kN * kN - 1], 0.25f);
  EXPECT_EQ(ReadBytes(file), bytes);  // not rewritten
}

struct BadSizeCase {
  int frames, grid, points;
  const char* named;
};

// Each error starts with the LoadWaveFrames name even when LoadWaveCache is called directly, and
// no file is created. In the last case 4096 * 8192 * 8192 is 2^38 floats, past the int32 range.
TEST(WaveCache, BadSizesAreNamedErrors) {
  const fs::path file = TestScratchDir() / "waves.cache";
  const BadSizeCase cases[] = {
      {0, 8, 5, "frame count 0"},     {-2, 8, 5, "frame count -2"},  {3, 0, 5, "frame size 0"},
      {3, -8, 5, "frame size -8"},    {3, 8, 0, "point count 0"},    {3, 8, -1, "point count -1"},
      {3, 100000, 5, "frame size 100000"}, {4096, 8192, 5, "too large"},
  };
  for (const BadSizeCase& c : cases) {
    SCOPED_TRACE(c.named);
    try {
      LoadWaveCache(file.string(), c.frames, c.grid, c.points);
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
      EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
      EXPECT_EQ(e.Message().rfind("TWaterBase.LoadWaveFrames: ", 0), 0u) << e.Message();
    }
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST(WaveCache, UnwritableTargetStillGivesTheFramesAndLeavesNoTemporary) {
  const fs::path dir = TestScratchDir();
  // The target name is a folder: the rename over it fails. A cache is only a cache: the frames
  // come from the generation all the same.
  const fs::path target = dir / "occupied";
  fs::create_directory(target);
  const TWaveFrames frames = LoadWaveCache(target.string(), kF, kN, kK);
  ASSERT_EQ(frames.size(), size_t(kF));
  // Generation gives full-size frames even though nothing could be saved.
  for (const auto& frame : frames) EXPECT_EQ(frame.size(), size_t(kN) * kN);
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  EXPECT_TRUE(fs::is_directory(target));
  // A folder that does not exist yet is made.
  const fs::path nested = dir / "nowhere" / "waves.cache";
  EXPECT_EQ(LoadWaveCache(nested.string(), kF, kN, kK).size(), size_t(kF));
  EXPECT_TRUE(IsWaveCacheValid(nested.string(), kF, kN, kK));
}

TEST(WaveCache, LoadWaveFramesSetsTheSizesAndKeepsOldFramesOnError) {
  const fs::path file = TestScratchDir() / "waves.cache";
  TTestWater water;
  water.Initialize(0.0f, 1.0f);
  // LoadWaveFrames takes the grid size before the frame count, the reverse of LoadWaveCache's
  // order.
  water.LoadWaveFrames(file.string(), kN, kF, kK);
  EXPECT_EQ(water.GridSize, kN);
  EXPECT_EQ(water.FrameCount, kF);
  ASSERT_EQ(water.Frames.size(), size_t(kF));
  const TWaveFrames before = water.Frames;
  try {
    // A frame count of 0 throws, and Frames and FrameCount keep the values loaded before.
    water.LoadWaveFrames(file.string(), kN, 0, kK);
    ADD_FAILURE() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_NE(e.Message().find("frame count"), std::string::npos);
  }
  EXPECT_EQ(water.Frames, before);
  EXPECT_EQ(water.FrameCount, kF);
  // Loading again reads the same file unchanged.
  water.LoadWaveFrames(file.string(), kN, kF, kK);
  EXPECT_EQ(water.Frames, before);
}

}  // namespace

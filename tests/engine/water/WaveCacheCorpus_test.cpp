// Truncated and corrupted cache files: every one either loads (a finite body of the right size
// is trusted) or is regenerated; none crashes, throws or leaves a file that is not valid.
#include <cmath>
#include <limits>

#include "WaterTestSupport.h"
#include "platform/Random.h"

namespace fs = std::filesystem;

namespace {

// Two frames on a 4 x 4 grid with three points: a 12-byte header plus 2 * 16 * 4 = 128 body bytes,
// 140 bytes in all.
constexpr int kCorpusF = 2, kCorpusN = 4, kCorpusK = 3;

// Whatever the file held, LoadWaveCache must not throw, must return kCorpusF frames of finite
// values, and must leave a valid cache with no ".tmp" file beside it.
void ExpectLoadsCleanly(const fs::path& file) {
  TWaveFrames frames;
  ASSERT_NO_THROW(frames = LoadWaveCache(file.string(), kCorpusF, kCorpusN, kCorpusK));
  ASSERT_EQ(frames.size(), size_t(kCorpusF));
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.size(), size_t(kCorpusN * kCorpusN));
    for (float v : frame) ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_TRUE(IsWaveCacheValid(file.string(), kCorpusF, kCorpusN, kCorpusK));
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(WaveCacheCorpus, EveryTruncation) {
  const fs::path dir = TestScratchDir();
  const fs::path good = dir / "good.cache";
  RandSeed = 3;
  GenerateWaveCache(good.string(), kCorpusF, kCorpusN, kCorpusK);
  const std::vector<char> bytes = ReadBytes(good);
  const fs::path file = dir / "cut.cache";
  // Every strict prefix, from the empty file to one byte short, is rejected by ReadWaveCache with
  // the frames left empty, then regenerated by LoadWaveCache.
  for (size_t len = 0; len < bytes.size(); ++len) {
    SCOPED_TRACE(len);
    WriteBytes(file, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(len)));
    TWaveFrames frames;
    EXPECT_FALSE(ReadWaveCache(file.string(), kCorpusF, kCorpusN, kCorpusK, frames));
    EXPECT_TRUE(frames.empty());
    ExpectLoadsCleanly(file);
  }
}

TEST(WaveCacheCorpus, CorruptedBytes) {
  const fs::path dir = TestScratchDir();
  const fs::path good = dir / "good.cache";
  RandSeed = 5;
  GenerateWaveCache(good.string(), kCorpusF, kCorpusN, kCorpusK);
  const std::vector<char> bytes = ReadBytes(good);
  const fs::path file = dir / "bad.cache";
  // A fixed seed makes the 300 corruptions the same on every run.
  RandSeed = 11;
  const char patterns[] = {'\x00', '\xff', '\x7f', '\x80'};
  for (int round = 0; round < 300; ++round) {
    std::vector<char> corrupt = bytes;
    const int hits = 1 + Random(4);
    for (int h = 0; h < hits; ++h)
      corrupt[static_cast<size_t>(Random(static_cast<int>(corrupt.size())))] = patterns[Random(4)];
    SCOPED_TRACE(round);
    WriteBytes(file, corrupt);
    // A corrupted file may still load as it is; only the outcome is checked.
    ExpectLoadsCleanly(file);
  }
  // Header fields that would break arithmetic if they were believed.
  const int32_t evil[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  // Each of the three header fields gets each extreme value in turn.
  for (int field = 0; field < 3; ++field)
    for (int32_t v : evil) {
      std::vector<char> corrupt = bytes;
      std::memcpy(corrupt.data() + field * 4, &v, 4);
      WriteBytes(file, corrupt);
      ExpectLoadsCleanly(file);
    }
  // Non-finite heights.
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    std::vector<char> corrupt = bytes;
    // Offset 12 + 4 * 9 is the tenth height of frame 0.
    std::memcpy(corrupt.data() + 12 + 4 * 9, &v, 4);
    WriteBytes(file, corrupt);
    ExpectLoadsCleanly(file);
  }
}

}  // namespace

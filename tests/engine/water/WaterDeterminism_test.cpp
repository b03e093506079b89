/*
 * Checks that wave generation is repeatable. The same RandSeed writes byte-identical cache files,
 * and two waters with the same settings and the same 200 uneven frame times give bit-identical
 * heights and normals, the first run generating the cache and the second reading it.
 */
#include "WaterTestSupport.h"
#include "platform/Random.h"

namespace fs = std::filesystem;

namespace {

TEST(WaterDeterminism, SameSeedGivesTheSameCacheBytes) {
  const fs::path dir = TestScratchDir();
  // The seed is reset before each generation because generating draws from it.
  RandSeed = 4242;
  GenerateWaveCache((dir / "a.cache").string(), 4, 16, 7);
  RandSeed = 4242;
  GenerateWaveCache((dir / "b.cache").string(), 4, 16, 7);
  EXPECT_EQ(ReadBytes(dir / "a.cache"), ReadBytes(dir / "b.cache"));
}

TEST(WaterDeterminism, SameStepsGiveTheSameHeightsAndNormals) {
  const fs::path file = TestScratchDir() / "waves.cache";
  RandSeed = 17;
  TStubGround ground;
  ground.Height = -0.5f;
  TGroundScope scope(&ground);
  auto run = [&] {
    TTestWater water;
    water.Initialize(1.0f, 0.8f);
    water.WavesInvSize1 = 0.07f;
    water.BeachWavesInvSize = 0.03f;
    water.BeachSurgeHeight = 2.0f;
    water.BeachHeightWeight = 0.3f;
    water.HeightMult = 1.3f;
    water.WavesBlend = 0.2f;
    water.LoadWaveFrames(file.string(), 16, 8, 6);
    std::vector<uint32_t> bits;
    for (int step = 0; step < 200; ++step) {
      water.Render(0.013 + 0.001 * (step % 7));
      for (float x = -40.0f; x < 40.0f; x += 13.3f) {
        const TVec3 p{x, x * 0.7f - 3.0f, 0.0f};
        // Bits compares raw bit patterns, so even a one-ulp difference fails.
        bits.push_back(Bits(water.GetWaveHeight(p, false)));
        TVec3 n;
        water.GetWaveNormal(p, n);
        bits.push_back(Bits(n.x));
        bits.push_back(Bits(n.y));
        bits.push_back(Bits(n.z));
      }
    }
    return bits;
  };
  const auto first = run();  // generates the cache
  const auto second = run();  // reads it
  EXPECT_EQ(first, second);
}

}  // namespace

// Wave-frame cache generation at the default size, and the cost of the CPU wave queries that
// buoyancy runs for every sample point of every floating body each physics step.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/water/Water.h"
#include "platform/Random.h"

namespace {

// Animates on Render and draws no textures, so only the CPU wave state is exercised.
class TBenchWater : public TWaterBase {
public:
  void Render(double FrameTime) override { Animate(FrameTime); }
  void RenderTextures() override {}
};

class TSlopeGround : public IGroundHeight {
public:
  // Height is -3 + 0.01 x: -7 at x = -400 and 1 at x = 400, the ends of the sample range.
  float GetGroundHeight(float x, float y) const override { return -3.0f + 0.01f * x; }
};

void BM_GenerateWaveCacheDefault(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / "water_bench_waves.cache";
  for (auto _ : state) {
    // Reseeding inside the loop makes each generation use the same random sequence.
    RandSeed = 1;
    GenerateWaveCache(file.string(), DefaultWaveFrameCount, DefaultWaveGridSize, DefaultWavePointCount);
  }
  std::filesystem::remove(file);
  state.SetLabel("frames=" + std::to_string(DefaultWaveFrameCount) + " size=" +
                 std::to_string(DefaultWaveGridSize) + " points=" + std::to_string(DefaultWavePointCount));
}
// One iteration: a single timed generation per run.
BENCHMARK(BM_GenerateWaveCacheDefault)->Unit(benchmark::kMillisecond)->Iterations(1);

// A water with default-size frames of arbitrary content; the beach term is on.
void SetUpWater(TBenchWater& water) {
  water.Initialize(0.0f, 0.6f);
  water.WavesInvSize1 = 0.05f;
  water.BeachWavesInvSize = 0.02f;
  water.BeachSurgeHeight = 4.0f;
  water.BeachHeightWeight = 0.3f;
  water.HeightMult = 1.2f;
  water.GridSize = DefaultWaveGridSize;
  water.FrameCount = DefaultWaveFrameCount;
  RandSeed = 2;
  // DefaultWaveFrameCount frames of GridSize x GridSize random values are set straight into the
  // water, so no cache file is read.
  water.Frames.assign(DefaultWaveFrameCount, std::vector<float>(DefaultWaveGridSize * DefaultWaveGridSize));
  for (auto& frame : water.Frames)
    for (float& v : frame) v = static_cast<float>(RandomFloat());
  // Render animates by 0.37 before any query is made.
  water.Render(0.37);
}

std::vector<TVec3> SamplePoints() {
  std::vector<TVec3> points(10000);
  RandSeed = 3;
  for (TVec3& p : points)
    p = {static_cast<float>(RandomFloat() * 800.0 - 400.0), static_cast<float>(RandomFloat() * 800.0 - 400.0), 0.0f};
  return points;
}

void BM_GetWaveHeight10000(benchmark::State& state) {
  TBenchWater water;
  SetUpWater(water);
  TSlopeGround ground;
  // The ground source is set only for the height bench and cleared afterwards, so no later query
  // reaches the destroyed local ground.
  SetGroundHeightSource(&ground);
  const auto points = SamplePoints();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const TVec3& p : points) sum += water.GetWaveHeight(p, false);
    // Summing the results and passing the sum to DoNotOptimize keeps the queries from being
    // optimised away.
    benchmark::DoNotOptimize(sum);
  }
  SetGroundHeightSource(nullptr);
}
BENCHMARK(BM_GetWaveHeight10000)->Unit(benchmark::kMicrosecond);

void BM_GetWaveNormal10000(benchmark::State& state) {
  TBenchWater water;
  SetUpWater(water);
  const auto points = SamplePoints();
  for (auto _ : state) {
    TVec3 n, sum{};
    for (const TVec3& p : points) {
      water.GetWaveNormal(p, n);
      sum.z += n.z;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GetWaveNormal10000)->Unit(benchmark::kMicrosecond);

}  // namespace

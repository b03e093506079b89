// Cost of one physics step of power boats: the built-in sample craft riding a sine wave, and
// the generated craft on the generated wave frames near the island's beach, where the beach
// waves take part in every height sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/Water.h"
#include "platform/Random.h"
#include "tools/SampleBoat.h"
#include "tools/SineWater.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Island.h"

namespace {

void BoatsOnWaves(benchmark::State& state) {
  const int count = int(state.range(0));
  TPhysicsSolver solver;
  TScene scene("Root");
  TSineWater water(0.0f, 0.4f, 18.0f);
  SetCurrentWater(&water);
  std::vector<std::unique_ptr<TPowerBoat>> boats;
  for (int i = 0; i < count; ++i) {
    TSceneNode* node = scene.CreateChild<TSceneNode>("boat");
    node->SetPosition({float(i % 4) * 6.0f, float(i / 4) * 6.0f, 0.0f});
    node->UpdateWorld(true);
    auto boat = std::make_unique<TPowerBoat>(node);
    boat->LoadParams(MakeSampleBoatDesc());
    boat->PlaceOnWater();
    boat->StartEngines();
    boat->SetThrottle(1.0f);
    boat->SetSteering(0.1f * float(i % 3));
    boats.push_back(std::move(boat));
  }
  // Under way before timing.
  for (int i = 0; i < 400; ++i) solver.Step(0.0125);
  for (auto _ : state) {
    solver.Step(0.0125);
    water.Animate(0.0125);
  }
  state.counters["boats"] = count;
  boats.clear();
  SetCurrentWater(nullptr);
}
BENCHMARK(BoatsOnWaves)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

class TWaveCacheWater : public TWaterBase {
public:
  void Render(double FrameTime) override { Animate(FrameTime); }
  void RenderTextures() override {}
};

// The island's ground as the game holds it: heights on a 1 m grid, interpolated between.
class TIslandGround : public IGroundHeight {
public:
  TIslandGround() : heights_(size_t(kSize) * kSize) {
    for (int j = 0; j < kSize; ++j)
      for (int i = 0; i < kSize; ++i) heights_[size_t(i + j * kSize)] = island::GroundHeight(float(i - kHalf), float(j - kHalf));
  }
  float GetGroundHeight(float x, float y) const override {
    const float gx = std::clamp(x + kHalf, 0.0f, float(kSize - 1) - 0.001f);
    const float gy = std::clamp(y + kHalf, 0.0f, float(kSize - 1) - 0.001f);
    const int i = int(gx), j = int(gy);
    const float fx = gx - float(i), fy = gy - float(j);
    const float* row = &heights_[size_t(i + j * kSize)];
    const float a = row[0] + (row[1] - row[0]) * fx;
    const float b = row[kSize] + (row[kSize + 1] - row[kSize]) * fx;
    return a + (b - a) * fy;
  }

private:
  static constexpr int kSize = 513, kHalf = 256;
  std::vector<float> heights_;
};

// The generated data and wave frames, made once per run in a temporary folder.
struct TGeneratedVenue {
  TGeneratedVenue() {
    folder = std::filesystem::temp_directory_path() / "buoyancy_bench_assets";
    std::filesystem::remove_all(folder);
    GeneratePhysics(TAssetOutput(folder.string()));
    RandSeed = 1;
    const std::string cache = (folder / "waves.cache").string();
    GenerateWaveCache(cache, DefaultWaveFrameCount, DefaultWaveGridSize, DefaultWavePointCount);
    water.Initialize(0.0f, 0.6f);
    water.LoadWaveFrames(cache, DefaultWaveGridSize, DefaultWaveFrameCount, DefaultWavePointCount);
    water.WavesInvSize1 = 0.05f;
    water.BeachWavesInvSize = 0.02f;
    water.BeachSurgeHeight = 4.0f;
    water.BeachHeightWeight = 0.3f;
    water.HeightMult = 1.2f;
  }
  ~TGeneratedVenue() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  TWaveCacheWater water;
  TIslandGround ground;
};

TGeneratedVenue& Venue() {
  static TGeneratedVenue venue;
  return venue;
}

// Eight generated craft at full throttle off the beach, on the generated waves with the beach
// term; reports the time of one craft's share of a solver step.
void GeneratedCraftNearTheBeach(benchmark::State& state) {
  constexpr int kCraft = 8;
  TGeneratedVenue& venue = Venue();
  TIslandGround& ground = venue.ground;
  SetCurrentWater(&venue.water);
  SetGroundHeightSource(&ground);
  TPhysicsSolver solver;
  TScene scene("Root");
  std::vector<std::unique_ptr<TBuoyObject>> craft;
  const std::string file = (venue.folder / "data/models/craft/craft.phys").string();
  for (int i = 0; i < kCraft; ++i) {
    // On a circle 12 m outside the shore line, heading round the island.
    const double a = 2.0 * 3.14159265358979 * i / kCraft;
    TSceneNode* node = scene.CreateChild<TSceneNode>("craft");
    node->SetPosition({float(84.0 * std::cos(a)), float(84.0 * std::sin(a)), 0.0f});
    node->RotateAroundAxis(Vec3ZAxis, -float(a + 3.14159265358979 / 2));
    node->UpdateWorld(true);
    craft.push_back(CreatePhysicalObject(node, file));
    auto* boat = static_cast<TPowerBoat*>(craft.back().get());
    boat->PlaceOnWater();
    boat->StartEngines();
    boat->SetThrottle(1.0f);
    boat->SetSteering(0.05f);
  }
  for (int i = 0; i < 200; ++i) {
    solver.Step(0.0125);
    venue.water.Animate(0.0125);
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    solver.Step(0.0125);
    venue.water.Animate(0.0125);
  }
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  state.counters["us_per_craft_step"] = took.count() / (double(state.iterations()) * kCraft);
  craft.clear();
  SetGroundHeightSource(nullptr);
  SetCurrentWater(nullptr);
}
BENCHMARK(GeneratedCraftNearTheBeach)->Unit(benchmark::kMicrosecond);

}  // namespace

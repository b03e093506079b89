// Cost of one physics step of power boats riding a sine wave at full throttle.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "tools/SampleBoat.h"
#include "tools/SineWater.h"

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

}  // namespace

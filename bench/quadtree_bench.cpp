// Quadtree costs at the shipped settings (2048 m square, 16 x 16 finest cells): placing and
// moving parts, and selecting a camera's view out of a venue-sized set of parts.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/QuadtreeScene.h"
#include "engine/scene/Camera.h"
#include "platform/Random.h"

namespace {

// Reports a fixed centre and radius, is always visible and queues nothing, so the timings cover
// the tree's own work; the tree stores and reads back the segment it files the part in.
struct TBenchPart : IQuadtreeObject {
  TVec3 centre;
  float radius = 1.0f;
  TSceneList* segment = nullptr;
  TVec3 GetWorldCentre() const override { return centre; }
  float GetRadius() const override { return radius; }
  bool IsVisible() const override { return true; }
  void QueueGeometry() override {}
  TSceneList* GetQuadtreeSegment() const override { return segment; }
  void SetQuadtreeSegment(TSceneList* s) override { segment = s; }
};

const TQuadtreeSettings kSettings{2048.0f, 512.0f, -1024.0f, -1024.0f, 16};

// Parts scattered over the square, radii 0.5 to 20 m.
std::vector<TBenchPart> ScatteredParts(int count) {
  // A fixed seed gives every run the same scatter; centres fall within -1000 to 1000 on x and y,
  // inside the square.
  RandSeed = 7;
  std::vector<TBenchPart> parts(static_cast<size_t>(count));
  for (TBenchPart& p : parts) {
    p.centre = Vec3Make(float(RandomFloat()) * 2000.0f - 1000.0f, float(RandomFloat()) * 2000.0f - 1000.0f,
                        float(RandomFloat()) * 20.0f);
    p.radius = 0.5f + float(RandomFloat()) * 19.5f;
  }
  return parts;
}

void BM_PlaceAndMove(benchmark::State& state) {
  std::vector<TBenchPart> parts = ScatteredParts(int(state.range(0)));
  TQuadtreeScene q;
  q.Initialize(kSettings);
  // UpdateObject serves for first placement as well as for later moves.
  for (TBenchPart& p : parts) q.UpdateObject(&p);
  float step = 0.1f;
  for (auto _ : state) {
    // Small moves, as bodies make every frame: most stay in their segment.
    for (TBenchPart& p : parts) {
      p.centre.x += step;
      q.UpdateObject(&p);
    }
    // Flipping the sign brings each part back on the next iteration, so parts rock by 0.1 m
    // instead of drifting across cells.
    step = -step;
  }
  // One item per part moved.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlaceAndMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SelectView(benchmark::State& state) {
  std::vector<TBenchPart> parts = ScatteredParts(int(state.range(0)));
  TQuadtreeScene q;
  q.Initialize(kSettings);
  for (TBenchPart& p : parts) q.UpdateObject(&p);
  TCamera camera;
  camera.SetFarPlane(600.0f);
  camera.SetAspect(16.0f / 9.0f);
  // At y = -900, near the edge of the square, with a 600 m far plane, so only part of the scatter
  // lies in view.
  camera.SetPosition({0, -900, 30});
  camera.UpdateWorld(true);
  camera.Apply();
  int selected = 0;
  // Counts each selected part through the data pointer, here the address of selected.
  const TQuadtreeScene::TAddObjectCallback count = [](void* data, IQuadtreeObject*) { ++*static_cast<int*>(data); };
  for (auto _ : state) {
    // Reset on each pass so the label reports a single selection's count.
    selected = 0;
    q.SelectObjects(camera.GetFrustum(), false, count, &selected);
    benchmark::DoNotOptimize(selected);
  }
  state.SetLabel("selected=" + std::to_string(selected) + " of " + std::to_string(parts.size()));
}
BENCHMARK(BM_SelectView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

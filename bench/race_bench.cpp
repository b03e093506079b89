// A race frame at 1280 x 720: the game on the built program folder, a generated oval track
// with six craft (the human driven like the computer racers), water with reflections, shadows,
// wakes and spray, drawn from a camera that circles the track on a fixed path with a fixed
// frame time. Prints milliseconds per frame (median and 95th percentile) for the whole idle
// call and for each pass of the scene draw (each pass timed between glFinish calls, so the
// passes add up to a little more than the frame). Needs a display (run under xvfb-run); skips
// without one. Not a test: nothing is asserted.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneNode.h"
#include "tests/game/race/RaceProgram.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 200;  // the countdown and the first seconds of racing
constexpr int kMeasuredFrames = 300;
constexpr float kTrackY = -235.0f;

using TClock = std::chrono::steady_clock;

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TFigures {
  std::vector<double> samples;
  double Percentile(double p) const {
    if (samples.empty()) return 0.0;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const size_t i = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[i];
  }
};

class TRaceBench {
public:
  TRaceBench() : program_(BENCH_DIST_DIR, "race-bench", kWidth, kHeight, Track()) {}

  static TOvalTrack Track() {
    TOvalTrack track;
    track.centreY = kTrackY;
    return track;
  }

  bool Open(std::string& error) {
    if (!program_.Start("0.025", error)) return false;
    if (!program_.StartRace(100, 5)) {
      error = "the race did not start";
      return false;
    }
    // The bench's own camera, under the scene so the engine frees it with the scene.
    camera_ = Engine()->Scene()->CreateChild<TCamera>("bench camera");
    camera_->SetFovY(60.0f);
    camera_->SetNearPlane(1.0f);
    camera_->SetFarPlane(500.0f);
    Engine()->SetCamera(camera_);
    WrapPasses();
    return true;
  }

  // One idle call; the camera first moves to its place on the path for this frame.
  void Frame() {
    if (camera_) PlaceCamera(frame_++);
    program_.Frame();
  }

  void Measure(TFigures& whole) {
    for (auto& [name, figures] : passes_) figures.samples.clear();
    measuring_ = true;
    glFinish();
    const auto start = TClock::now();
    Frame();
    glFinish();
    whole.samples.push_back(Ms(TClock::now() - start));
    measuring_ = false;
  }

  std::map<std::string, TFigures>& Passes() { return passes_; }
  std::vector<std::string> passOrder;

private:
  // Round the track at 100 units from its centre, 14 up, looking at the centre.
  void PlaceCamera(int frame) {
    const float a = float(frame) * 0.004f;
    const TVec3 at = Vec3Make(100.0f * std::cos(a), kTrackY + 100.0f * std::sin(a), 14.0f);
    TVec3 look = Vec3Make(0.0f, kTrackY, 0.0f) - at;
    look = Vec3Normalized(look);
    const TVec3 side = Vec3Normalized(Vec3Cross(look, Vec3ZAxis));
    camera_->SetOrientation(look, Vec3Cross(side, look));
    camera_->SetPosition(at);
    camera_->UpdateWorld(true);
  }
  void Wrap(const char* name, std::function<void()>& hook) {
    if (!hook) return;
    passOrder.push_back(name);
    hook = [this, name = std::string(name), inner = hook] {
      if (!measuring_) return inner();
      glFinish();
      const auto start = TClock::now();
      inner();
      glFinish();
      passes_[name].samples.push_back(Ms(TClock::now() - start));
    };
  }
  void WrapPasses() {
    TEngine::TSceneDrawHooks& h = Engine()->SceneDraw;
    Wrap("water textures", h.RenderWaterTextures);
    Wrap("shadows", h.RenderShadows);
    Wrap("opaque", h.DrawOpaque);
    Wrap("sky", h.DrawSky);
    Wrap("water", h.RenderWater);
    Wrap("particles queued", h.QueueParticles);
    Wrap("transparent", h.DrawTransparent);
    Wrap("lens flare", h.DrawLensFlare);
  }

  TRaceProgram program_;
  TCamera* camera_ = nullptr;
  int frame_ = 0;
  bool measuring_ = false;
  std::map<std::string, TFigures> passes_;
};

void BM_RaceFrame(benchmark::State& state) {
  TRaceBench bench;
  std::string error;
  if (!bench.Open(error)) {
    state.SkipWithError(("no race: " + error).c_str());
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) bench.Frame();
  TFigures whole;
  std::map<std::string, TFigures> passes;
  for (auto _ : state) {
    bench.Measure(whole);
    for (auto& [name, figures] : bench.Passes()) {
      double sum = 0.0;
      for (double v : figures.samples) sum += v;  // a pass may run more than once per frame
      passes[name].samples.push_back(sum);
    }
  }
  state.counters["median_ms"] = whole.Percentile(0.5);
  state.counters["p95_ms"] = whole.Percentile(0.95);
  state.SetLabel("1280x720, 6 craft, reflections, shadows, wakes, spray");
  std::printf("\nrace frame, %zu frames: median %.2f ms, 95th percentile %.2f ms\n", whole.samples.size(),
              whole.Percentile(0.5), whole.Percentile(0.95));
  for (const std::string& name : bench.passOrder)
    std::printf("  %-18s median %7.2f ms   p95 %7.2f ms\n", name.c_str(), passes[name].Percentile(0.5),
                passes[name].Percentile(0.95));
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

}  // namespace

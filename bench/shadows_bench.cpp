// Sun shadows at 1280 x 720: a ground with a grid of boxes seen from a camera circling it.
// Prints milliseconds per frame for the whole scene draw with and without shadows, and for the
// shadow passes alone (depth maps, mask, blur).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/scene/Scene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/engine/shadows/ShadowScene.h"
#include "tests/engine/shadows/ShadowsTestSupport.h"

// The GL drivers stay mapped until the process ends, so that the leak checker of the sanitized
// build can name the memory they keep (as in the test programs).
extern "C" int dlclose(void*) { return 0; }

namespace {

std::string SourceRoot() { return std::filesystem::path(__FILE__).parent_path().parent_path().string(); }

class TBenchScene {
public:
  explicit TBenchScene(const std::string& quality) : folder_(SourceRoot(), 1280, 720, quality) {
    TRootOptions options;
    options.basePath = folder_.BasePath();
    root_ = std::make_unique<TRoot>(options);
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      return;
    }
    if (!Engine()->HasGL()) return;
    Engine()->SetScene(std::make_unique<TScene>());
    boxes_.push_back(std::make_unique<TBox>(TVec3{-60, -60, -1}, TVec3{60, 60, 0}));
    for (int i = -5; i <= 5; ++i)
      for (int j = -5; j <= 5; ++j)
        boxes_.push_back(std::make_unique<TBox>(TVec3{i * 8.0f - 1, j * 8.0f - 1, 0},
                                                TVec3{i * 8.0f + 1, j * 8.0f + 1, 2.0f + float((i + j + 10) % 4)}));
    Engine()->ShadowsRenderer()->SetSunVector({0.4f, 0.3f, 1, 0});
    Engine()->SetCamera(&camera_);
    ok_ = true;
  }
  ~TBenchScene() {
    if (Engine()) Engine()->SetCamera(nullptr);
    boxes_.clear();
    root_.reset();
    DestroyApplication();
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

  // The camera's place on its circle for frame n.
  TCamera& CameraAt(int64_t n) {
    const float a = float(n) * 0.05f;
    AimCamera(camera_, {30 * std::cos(a), 30 * std::sin(a), 14}, {0, 0, 0});
    return camera_;
  }

private:
  TShadowProgramFolder folder_;
  std::unique_ptr<TRoot> root_;
  std::vector<std::unique_ptr<TBox>> boxes_;
  TCamera camera_;
  std::string error_ = "no GL display";
  bool ok_ = false;
};

void WholeFrame(benchmark::State& state, const char* quality) {
  TBenchScene scene(quality);
  if (!scene.Ok()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    scene.CameraAt(n++);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    glFinish();
  }
}

void ShadowPassesAlone(benchmark::State& state) {
  TBenchScene scene("");
  if (!scene.Ok()) {
    state.SkipWithError(scene.Error().c_str());
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    TCamera& camera = scene.CameraAt(n++);
    camera.Apply();
    Engine()->SceneDraw.RenderShadows();
    glFinish();
  }
}

BENCHMARK_CAPTURE(WholeFrame, shadows_on, "")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(WholeFrame, shadows_off, "DynamicShadowsDisabled=1\n")->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ShadowPassesAlone)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

// A race frame at 1280 x 720: the game on the built program folder, a generated oval track
// with six craft (the human driven like the computer racers), water with reflections, shadows,
// wakes and spray, drawn from a camera that circles the track on a fixed path with a fixed
// frame time. Prints milliseconds per frame (median and 95th percentile) for the whole idle
// call and for each pass of the scene draw (each pass timed between glFinish calls, so the
// passes add up to a little more than the frame). Needs a display (run under xvfb-run); skips
// without one. Not a test: nothing is asserted.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/gui/FontManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneNode.h"
#include "game/AIRacer.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "game/GameWin.h"
#include "game/RaceSession.h"
#include "game/RaceTrackFile.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Random.h"

namespace fs = std::filesystem;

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
  ~TRaceBench() {
    manager_.reset();
    FreeFontManager();  // its fonts' textures go before the engine's texture manager
    root_.reset();
    DestroyApplication();
    unsetenv("ENGINE_FIXED_DT");
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  bool Open(std::string& error) {
    const fs::path dist = BENCH_DIST_DIR;
    folder_ = fs::temp_directory_path() / ("race-bench-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "user");
    fs::copy(dist / "FS.ini", folder_ / "FS.ini");
    fs::copy(dist / "data", folder_ / "data", fs::copy_options::recursive);
    fs::copy(dist / "user" / "Engine.ini", folder_ / "user" / "Engine.ini");
    fs::copy(dist / "user" / "profiles.xml", folder_ / "user" / "profiles.xml");
    std::ofstream(folder_ / "user" / "System.ini") << "[WindowSettings]\nWidth=" << kWidth << "\nHeight=" << kHeight
                                                   << "\n[General]\nProfiles=profiles.xml\n";
    TOvalTrack track;
    track.centreY = kTrackY;
    std::ofstream(folder_ / "data" / "BenchTrack.xml") << OvalTrackGameScene(track);
    const fs::path scenery = folder_ / "data" / "Island_Scenery.xml";
    std::stringstream text;
    text << std::ifstream(scenery).rdbuf();
    std::string xml = text.str();
    xml.insert(xml.find("</GameScenes>"), "  <GameScene Name=\"BenchTrack\" Filename=\"BenchTrack.xml\"/>\n  ");
    std::ofstream(scenery) << xml;

    setenv("ENGINE_FIXED_DT", "0.025", 1);
    TRootOptions options;
    options.basePath = folder_.string() + "/";
    InitializeUnits();  // as the program's start-up: the GUI classes and the font cache (the HUD)
    root_ = std::make_unique<TRoot>(options);
    manager_ = std::make_unique<TGameManager>();
    root_->SetRunManager(manager_.get());
    try {
      root_->InitEngine(std::make_unique<TGameWin>());
    } catch (const Exception& e) {
      error = e.what();
      return false;
    }
    if (!Engine()->HasGL()) {
      error = "no GL context";
      return false;
    }
    Engine()->OnLogicStep = [this](TEngine& e, double dt) { root_->DoLogicStep(e, dt); };
    Engine()->OnRender = [this](TEngine& e, double dt) { root_->DoRender(e, dt); };
    manager_->Hooks().createSession = [](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
      auto session = TGameManager::CreateSession(m, std::move(params));
      if (auto* race = dynamic_cast<TRaceSession*>(session.get())) race->SetHumanDriverClass(DriverClass<TAIRacer>);
      return session;
    };

    TRace& race = manager_->GameState()->Cup().GetRace(0);
    race.track = "BenchTrack";
    race.laps = 100;
    race.opponents = 5;
    RandSeed = 20261213;
    manager_->RequestRace(race);
    for (int i = 0; i < 100 && !dynamic_cast<TRaceSession*>(manager_->Session()); ++i) Frame();
    if (!dynamic_cast<TRaceSession*>(manager_->Session())) {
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
    bool done = false;
    Engine()->IdleHandler(done);
    if (Engine()->LoadPending()) Engine()->LoadIdleHandler(done);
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

  fs::path folder_;
  std::unique_ptr<TRoot> root_;
  std::unique_ptr<TGameManager> manager_;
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

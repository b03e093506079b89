// Both tuning windows opened with their keys in the editor over the island, drawn with ImGui
// on top of the engine's frame: a snapshot to look at. Skipped without a GL display.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/DevelWindow.h"
#include "devel/GameEditing.h"
#include "devel/RenderWin.h"
#include "devel/TuningWindows.h"
#include "devel/WaterTuning.h"
#include "engine/DevelAdditions.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/environment/Nature.h"
#include "engine/scene/Camera.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800, kHeight = 600;

class TuningGL : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    fs::copy(fs::path(TEST_DIST_DIR) / "Development.ini", folder_ / "Development.ini");
  }
  void TearDown() override {
    manager_.reset();
    ProgramFolderTest::TearDown();
  }
  // The editor's start-up on the shipped data; false without a display.
  bool Start() {
    {
      TGLTestWindow probe;
      if (!probe.Open(16, 16, &error_)) return false;
    }
    TRootOptions options = DevelRootOptions(false, "Build test");
    options.basePath = options_.basePath;
    root_ = std::make_unique<TRoot>(options);
    manager_ = std::make_unique<TDevelManager>();
    auto session = std::make_unique<TGameEditing>();
    session_ = session.get();
    session_->terminate = [] {};
    session_->showCursor = [](bool) {};
    manager_->SetSession(std::move(session));
    root_->SetRunManager(manager_.get());
    try {
      root_->InitEngine(std::make_unique<TRenderWin>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      if (Engine() && Engine()->HasGL()) ADD_FAILURE() << "start-up failed: " << error_;
      return false;
    }
    return Engine()->HasGL();
  }

  std::unique_ptr<TDevelManager> manager_;
  TGameEditing* session_ = nullptr;
};

// The share of pixels in [x0, x1) x [y0, y1) (rows from the top) for which pred holds.
template <class Pred>
double RegionCoverage(const TSnapshot& s, int x0, int y0, int x1, int y1, Pred pred) {
  int hits = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) hits += pred(s.At(x, kHeight - 1 - y)) ? 1 : 0;
  return double(hits) / double((x1 - x0) * (y1 - y0));
}

bool Near(const TSnapshotPixel& p, const std::array<uint8_t, 3>& c) {
  return std::abs(p.r - c[0]) <= 2 && std::abs(p.g - c[1]) <= 2 && std::abs(p.b - c[2]) <= 2;
}

TEST_F(TuningGL, BothWindowsOverTheIslandInTheEditor) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(manager_->TuningWindows(), nullptr);
  ASSERT_FALSE(NatureFileName.empty());
  constexpr int kCtrlAlt = kDevelCtrl | kDevelAlt;
  ASSERT_TRUE(Engine()->HandleDevelKey('D', kCtrlAlt));
  ASSERT_TRUE(Engine()->HandleDevelKey('W', kCtrlAlt));
  TDevelWindow* lighting = manager_->TuningWindows()->LightingWindow();
  TWaterTuningForm* water = manager_->TuningWindows()->WaterTuning();
  ASSERT_NE(lighting, nullptr);
  ASSERT_NE(water, nullptr) << "the editor's water is projected-grid water on this machine";
  // The windows show the environment the venue's day time built.
  EXPECT_EQ(lighting->Panel(TTunedColor::Fog), ColorBytes(Nature()->FogColor));

  // Over the sea towards the island, with the water tuned to a short wave.
  TCamera& camera = *session_->Camera();
  camera.SetPosition({170, -90, 12});
  TVec3 direction = TVec3{20, 0, 4} - TVec3{170, -90, 12};
  Vec3Normalize(direction);
  TVec3 right = Vec3Cross(direction, Vec3ZAxis);
  Vec3Normalize(right);
  camera.SetOrientation(direction, Vec3Cross(right, direction));
  camera.UpdateWorld(true);
  water->SetPosition(TWaterValue::WavesInvSize1, 8000);

  SDL_Window* window = Root()->MainForm()->Window();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  for (int frame = 0; frame < 3; ++frame) {
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    lighting->Draw();
    ImGui::SetNextWindowPos(ImVec2(kWidth - 340, 10));
    water->Draw();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  }
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("tuning_windows_over_the_island");
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);

  // The scene fills the frame (a few pixels of the clear colour may show at the horizon).
  EXPECT_LT(shot.Coverage([](const TSnapshotPixel& p) { return p.r == 255 && p.g == 0 && p.b == 255; }), 0.01);
  // Each window is a dark panel with light text; the middle, between them, is the scene.
  auto dark = [](const TSnapshotPixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; };
  auto light = [](const TSnapshotPixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; };
  EXPECT_GT(RegionCoverage(shot, 20, 40, 280, 300, dark), 0.4);
  EXPECT_GT(RegionCoverage(shot, 20, 40, 280, 300, light), 0.01);
  EXPECT_GT(RegionCoverage(shot, kWidth - 330, 40, kWidth - 20, 400, dark), 0.4);
  EXPECT_GT(RegionCoverage(shot, kWidth - 330, 40, kWidth - 20, 400, light), 0.01);
  EXPECT_LT(RegionCoverage(shot, 340, 200, 440, 560, dark), 0.2);
  // The colour panels show the environment's colours.
  for (int i = 0; i < kTunedColorCount; ++i) {
    const auto panel = lighting->Panel(static_cast<TTunedColor>(i));
    EXPECT_GT(RegionCoverage(shot, 0, 0, 320, 420, [&](const TSnapshotPixel& p) { return Near(p, panel); }), 0.01)
        << i;
  }
  EXPECT_GT(RegionCoverage(shot, kWidth - 340, 0, kWidth, 520,
                           [&](const TSnapshotPixel& p) { return Near(p, water->DeepColorPanel()); }),
            0.004);
}

}  // namespace

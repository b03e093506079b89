// Both tuning windows opened with their keys in the editor over the island and drawn by the
// tools' ImGui layer over the engine's frame (a snapshot to look at), and a click on a colour
// panel asking the tools' colour dialog after the frame. Skipped without a GL display.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devel/DevelManager.h"
#include "devel/DevelWindow.h"
#include "devel/GameEditing.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "devel/TuningWindows.h"
#include "devel/WaterTuning.h"
#include "engine/DevelAdditions.h"
#include "engine/Engine.h"
#include "engine/environment/Nature.h"
#include "engine/scene/Camera.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/devel_tuning/TuningTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;
using namespace tuning_test;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class TuningGL : public devel_test::ToolProgramTest {
protected:
  TuningGL() : ToolProgramTest("tuning-gl", kWidth, kHeight) {}
  // The editor on the shipped data, as its own start-up makes it; false without a display.
  bool Start() {
    fs::copy(fs::path(TEST_DIST_DIR) / "Development.ini", folder_.Path() / "Development.ini");
    return StartTool(false, [this] {
      auto session = std::make_unique<TGameEditing>();
      session_ = session.get();
      session_->terminate = [] {};
      session_->showCursor = [](bool) {};
      return session;
    });
  }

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
  ASSERT_NE(ImGuiLayer(), nullptr);
  ASSERT_FALSE(NatureFileName.empty());
  constexpr int kCtrlAlt = kDevelCtrl | kDevelAlt;
  ASSERT_TRUE(Engine()->HandleDevelKey('D', kCtrlAlt));
  ASSERT_TRUE(Engine()->HandleDevelKey('W', kCtrlAlt));
  TDevelWindow* lighting = manager_->TuningWindows()->LightingWindow();
  TWaterTuningForm* water = manager_->TuningWindows()->WaterTuning();
  ASSERT_NE(lighting, nullptr);
  ASSERT_NE(water, nullptr) << "the editor's water is projected-grid water on this machine";
  // Both joined the tools' layer, which draws them over every frame.
  const std::vector<IToolWindow*>& hosted = ImGuiLayer()->Windows();
  EXPECT_NE(std::find(hosted.begin(), hosted.end(), lighting), hosted.end());
  EXPECT_NE(std::find(hosted.begin(), hosted.end(), water), hosted.end());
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

  for (int frame = 0; frame < 3; ++frame) {
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
  }
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("tuning_windows_over_the_island");

  // The scene fills the frame (a few pixels of the clear colour may show at the horizon).
  EXPECT_LT(shot.Coverage([](const TSnapshotPixel& p) { return p.r == 255 && p.g == 0 && p.b == 255; }), 0.01);
  // Top right the two windows side by side, dark panels with light text; below them the scene.
  auto dark = [](const TSnapshotPixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; };
  auto light = [](const TSnapshotPixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; };
  EXPECT_GT(RegionCoverage(shot, kWidth - 280, 40, kWidth - 20, 300, dark), 0.4);
  EXPECT_GT(RegionCoverage(shot, kWidth - 280, 40, kWidth - 20, 300, light), 0.01);
  EXPECT_GT(RegionCoverage(shot, kWidth - 620, 40, kWidth - 340, 400, dark), 0.4);
  EXPECT_GT(RegionCoverage(shot, kWidth - 620, 40, kWidth - 340, 400, light), 0.01);
  EXPECT_LT(RegionCoverage(shot, kWidth - 620, 480, kWidth - 20, 700, dark), 0.2);
  // The colour panels show the environment's colours.
  for (int i = 0; i < kTunedColorCount; ++i) {
    const auto panel = lighting->Panel(static_cast<TTunedColor>(i));
    EXPECT_GT(RegionCoverage(shot, kWidth - 320, 0, kWidth, 420, [&](const TSnapshotPixel& p) { return Near(p, panel); }),
              0.01)
        << i;
  }
  EXPECT_GT(RegionCoverage(shot, kWidth - 660, 0, kWidth - 310, 520,
                           [&](const TSnapshotPixel& p) { return Near(p, water->DeepColorPanel()); }),
            0.004);
}

// Answers the colour question with a fixed colour and remembers where it started.
class TColourAnswer : public IToolDialogs {
public:
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  int MessageYesNo(const std::string&, const std::string&, bool) override { return 0; }
  bool OpenFile(const std::string&, std::string&) override { return false; }
  bool ChooseColour(const std::string& caption, float rgb[3]) override {
    asked.push_back(caption);
    started = {ColorChannelByte(rgb[0]), ColorChannelByte(rgb[1]), ColorChannelByte(rgb[2])};
    std::copy_n(answer, 3, rgb);
    return true;
  }
  bool RunModal(const std::string&, const std::function<bool(int)>&) override { return false; }
  float answer[3] = {0.25f, 0.5f, 1.0f};
  std::vector<std::string> asked;
  std::array<uint8_t, 3> started{};
};

class TuningPanelGL : public GLTest {
protected:
  void WindowSize(int& width, int& height) override { width = 640, height = 480; }
};

TEST_F(TuningPanelGL, AClickOnAPanelAsksTheColourOutsideTheFrame) {
  IGNORE_DRIVER_LEAKS();
  TFakeNatureTuning nature;
  nature[TTunedColor::Specular] = {1.0f, 0.0f, 0.5f, 1};  // a colour nothing else on screen has
  TDevelWindow window(nature);
  TImGuiLayer layer(window_.Window());
  TColourAnswer dialogs;
  SetDialogs(&dialogs);
  window.Show();
  ImVec2 mouse(-1, -1);
  bool down = false;
  layer.onNewFrame = [&] {
    ImGui::GetIO().MousePos = mouse;
    ImGui::GetIO().MouseDown[0] = down;
  };
  auto frame = [&] {
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer.Render();
  };
  frame();
  frame();
  // Where the specular panel is drawn.
  const TSnapshot shot = TSnapshot::Read(640, 480);
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (Near(shot.At(x, y), {255, 0, 128})) sx += x, sy += 479 - y, ++n;
  ASSERT_GT(n, 1000) << "the panel is drawn";
  mouse = ImVec2(float(sx / n), float(sy / n));
  frame();
  down = true;
  frame();
  down = false;
  frame();
  // Nothing is asked inside the frame; the layer runs the question after it.
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(layer.RunPosted());
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Specular"});
  EXPECT_EQ(dialogs.started, (std::array<uint8_t, 3>{255, 0, 128}));
  EXPECT_EQ(nature[TTunedColor::Specular], (TColorRGBA{64 / 255.0f, 128 / 255.0f, 1, 1}));
  EXPECT_EQ(window.Position(TTunedColor::Specular, 1), 128);
  SetDialogs(nullptr);
}

// A tuning window is sized by dragging its corner (the window stays where it is), and no tool
// window's title bar can be dragged out of the view, so it can always be grabbed again.
TEST_F(TuningPanelGL, TheWindowsResizeByTheCornerAndKeepTheirTitleBarInView) {
  IGNORE_DRIVER_LEAKS();
  TFakeNatureTuning nature;
  TDevelWindow window(nature);
  TImGuiLayer layer(window_.Window());
  window.Show();
  ImVec2 mouse(-100, -100);
  bool down = false;
  layer.onNewFrame = [&] {
    ImGui::GetIO().MousePos = mouse;
    ImGui::GetIO().MouseDown[0] = down;
  };
  // Press at from, move to to in steps, release: a frame each.
  auto drag = [&](ImVec2 from, ImVec2 to) {
    mouse = from;
    layer.Render();
    down = true;
    layer.Render();
    for (int step = 1; step <= 8; ++step) {
      mouse = ImVec2(from.x + (to.x - from.x) * float(step) / 8, from.y + (to.y - from.y) * float(step) / 8);
      layer.Render();
    }
    down = false;
    layer.Render();
  };
  for (int frame = 0; frame < 2; ++frame) layer.Render();
  ImGui::SetCurrentContext(layer.Context());
  ImGuiWindow* shown = ImGui::FindWindowByName("Devel Win");
  ASSERT_NE(shown, nullptr);
  const ImVec2 pos = shown->Pos, size = shown->Size;
  ASSERT_GE(pos.x, 0);

  const ImVec2 corner(pos.x + size.x - 3, pos.y + size.y - 3);
  drag(corner, ImVec2(corner.x - 60, corner.y - 40));
  EXPECT_EQ(shown->Pos.x, pos.x);
  EXPECT_EQ(shown->Pos.y, pos.y);
  EXPECT_NEAR(shown->Size.x, size.x - 60, 1.0f);
  EXPECT_NEAR(shown->Size.y, size.y - 40, 1.0f);

  // Up by the title bar, far past the top, and past the right: it stops inside.
  const ImVec2 title(pos.x + 40, pos.y + 8);
  drag(title, ImVec2(title.x + 500, title.y - 300));
  EXPECT_EQ(shown->Pos.y, 0);
  EXPECT_FLOAT_EQ(shown->Pos.x + shown->Size.x, 640);
}

}  // namespace

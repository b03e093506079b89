// The editor as the tool starts it, on the generated data: its control window and property grid
// drawn by the ImGui layer over the island, and a click on a window kept from the scene.
// Skipped without a GL display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>

#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/GameEditing.h"
#include "devel/ImGuiLayer.h"
#include "devel/RenderWin.h"
#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/scene/Camera.h"
#include "game/GameObjects.h"
#include "game/GameScene.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/support/Snapshot.h"

using namespace devel_test;

namespace {

constexpr int kWidth = 1024, kHeight = 720;

// Counts the mouse-button presses the engine's input passes on.
class TClicks : public IKeyListener {
public:
  void KeyDown(int key) override { downs += key == 1; }
  void KeyUp(int key) override { ups += key == 1; }
  int downs = 0, ups = 0;
};

class EditorTool : public ToolProgramTest {
protected:
  EditorTool() : ToolProgramTest("editor-tool", kWidth, kHeight) {
    fs::copy(fs::path(TEST_DIST_DIR) / "Development.ini", folder_.Path() / "Development.ini");
    // The grid a little shorter than its default, so both windows fit above the bottom.
    WriteText(folder_.Path() / "EditorCfg.ini", "[PropertyForm]\nHeight=240\n");
  }
  void TearDown() override {
    if (root_) Input().RemoveKeyListener(&clicks_);
    ToolProgramTest::TearDown();
  }
  // The tool's start-up; false without a display.
  bool Start() {
    const bool started = StartTool(false, [this] {
      auto session = std::make_unique<TGameEditing>();
      session_ = session.get();
      session_->terminate = [] {};
      return session;
    });
    if (!started) return false;
    Input().AddKeyListener(&clicks_);
    return true;
  }
  // One frame as the engine draws it, with ImGui's cursor at (x, y) of the window.
  void Frame(float x, float y) {
    layer().onNewFrame = [x, y] { ImGui::GetIO().MousePos = ImVec2(x, y); };
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
  }
  // A mouse-button event through the application's message hook, as the loop delivers it.
  void Click(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(root_->MainForm()->Window());
    SDL_PushEvent(&e);
    Application().ProcessMessages();
  }
  TImGuiLayer& layer() { return *manager_->Layer(); }

  TGameEditing* session_ = nullptr;
  TClicks clicks_;
};

TEST_F(EditorTool, TheControlWindowAndTheGridAreDrawnOverTheIsland) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(manager_->Layer(), nullptr);
  TEditorWindow* window = session_->ControlWindow();
  ASSERT_NE(window, nullptr);
  const auto& hosted = layer().Windows();
  EXPECT_NE(std::find(hosted.begin(), hosted.end(), window), hosted.end());
  // A nav point selected, so the grid has rows; the camera tipped down to the sea, so the cross
  // where a new object would go is on the water ahead.
  TGameScene& scene = *session_->GameScene();
  for (int i = 0; i < scene.ObjectCount(); ++i)
    if (dynamic_cast<TNavPoint*>(scene.GetObject(i))) {
      window->Select(scene.GetObject(i));
      break;
    }
  ASSERT_NE(window->Selection(), nullptr);
  EXPECT_FALSE(window->form.grid.Rows().empty());
  session_->Camera()->RotateLocalX(0.3f);
  session_->Camera()->UpdateWorld(true);
  TVec3 cross;
  EXPECT_TRUE(window->form.CrossPoint(cross));
  for (int frame = 0; frame < 3; ++frame) Frame(-1000, -1000);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("editor_windows_over_the_island");
  // Nothing of the clear colour: the scene fills the view, the windows sit over its left part.
  EXPECT_LT(shot.Coverage([](const TSnapshotPixel& p) { return p.r == 255 && p.g == 0 && p.b == 255; }), 0.01);
  // The windows' text (light) at the top left, none of it at the right where the scene shows.
  auto lightIn = [&shot](int x0, int x1, int y0, int y1) {
    int light = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const TSnapshotPixel p = shot.At(x, y);
        light += p.r > 200 && p.g > 200 && p.b > 200;
      }
    return light;
  };
  EXPECT_GT(lightIn(0, 435, kHeight - 461, kHeight), 500);  // rows count from the bottom
  // The window's dark background hides the sky behind it; right of it the sky shows.
  const TSnapshotPixel inside = shot.At(380, kHeight - 440), outside = shot.At(600, kHeight - 100);
  EXPECT_LT(inside.b, 80);
  EXPECT_GT(outside.b, 150);
}

TEST_F(EditorTool, AClickOnAToolWindowDoesNotReachTheScene) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TInputManager& input = Input();
  // Over the control window: ImGui takes the click and its release.
  for (int frame = 0; frame < 2; ++frame) Frame(200, 150);
  EXPECT_TRUE(layer().WantsMouse());
  Click(true, 200, 150);
  EXPECT_FALSE(input.IsKeyDown(1));
  Click(false, 200, 150);
  EXPECT_EQ(clicks_.downs, 0);
  EXPECT_EQ(clicks_.ups, 0);
  // Over the scene: the engine gets both.
  for (int frame = 0; frame < 2; ++frame) Frame(800, 400);
  EXPECT_FALSE(layer().WantsMouse());
  Click(true, 800, 400);
  EXPECT_TRUE(input.IsKeyDown(1));
  Click(false, 800, 400);
  EXPECT_FALSE(input.IsKeyDown(1));
  EXPECT_EQ(clicks_.downs, 1);
  EXPECT_EQ(clicks_.ups, 1);
}

}  // namespace

// The editor as the tool starts it, on the generated data: its control window and property grid
// drawn by the ImGui layer over the island, and a click on a window kept from the scene.
// Skipped without a GL display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <memory>
#include <sstream>
#include <string>

#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/GameEditing.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "devel/RenderWin.h"
#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/IniFile.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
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

// Light (text) pixels within halfWidth and halfHeight of the picture's middle.
int LightPixelsInTheMiddle(const TSnapshot& shot, int halfWidth, int halfHeight) {
  int light = 0;
  for (int y = kHeight / 2 - halfHeight; y < kHeight / 2 + halfHeight; ++y)
    for (int x = kWidth / 2 - halfWidth; x < kWidth / 2 + halfWidth; ++x) {
      const TSnapshotPixel p = shot.At(x, y);
      light += p.r > 200 && p.g > 200 && p.b > 200;
    }
  return light;
}

class EditorTool : public ToolProgramTest {
protected:
  EditorTool(int width = kWidth, int height = kHeight) : ToolProgramTest("editor-tool", width, height) {
    fs::copy(fs::path(TEST_DIST_DIR) / "Development.ini", folder_.Path() / "Development.ini");
    // The grid a little shorter than its default, so both windows fit above the bottom.
    WriteText(folder_.Path() / "EditorCfg.ini", "[PropertyForm]\nHeight=240\n");
  }
  void TearDown() override {
    if (root_) Input().RemoveKeyListener(&clicks_);
    SDL_SetEventFilter(nullptr, nullptr);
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
  // A left click at (x, y) of the window as ImGui sees it: hover, press, release, one frame
  // each; then a logic step, which runs what the click posted.
  void ClickAt(float x, float y) {
    for (int down : {0, 1, 0}) {
      layer().onNewFrame = [=] {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down != 0;
      };
      Engine()->Render(true);
    }
    manager_->Update(0.025);
  }
  std::vector<TNavPoint*> NavPoints(const TGameScene& scene) const {
    std::vector<TNavPoint*> points;
    for (int i = 0; i < scene.ObjectCount(); ++i)
      if (auto* point = dynamic_cast<TNavPoint*>(scene.GetObject(i))) points.push_back(point);
    return points;
  }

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

// A nav point and a start point on the water ahead of the camera: the editor shows their
// markers and the nav point's lanes; hiding their layers takes all of it away again.
TEST_F(EditorTool, CourseMarkersAndLanesShowInTheView) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TGameScene& scene = *session_->GameScene();
  TEditorWindow& window = *session_->ControlWindow();
  window.SetVisible(false);
  session_->Camera()->RotateLocalX(0.3f);
  session_->Camera()->UpdateWorld(true);
  TVec3 cross;
  ASSERT_TRUE(window.form.CrossPoint(cross));
  TNavPoint* nav = NavPoints(scene).front();
  TStartPoint* start = nullptr;
  for (int i = 0; i < scene.ObjectCount() && !start; ++i) start = dynamic_cast<TStartPoint*>(scene.GetObject(i));
  ASSERT_NE(start, nullptr);
  nav->SetPosition(cross);
  nav->UpdateWorld(true);
  start->SetPosition(cross + Vec3Make(4, 0, 0));
  start->UpdateWorld(true);
  auto shoot = [this] {
    for (int frame = 0; frame < 3; ++frame) Frame(-1000, -1000);
    return TSnapshot::Read(kWidth, kHeight);
  };
  auto differing = [](const TSnapshot& a, const TSnapshot& b) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const TSnapshotPixel p = a.At(x, y), q = b.At(x, y);
        count += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
      }
    return count;
  };
  const TSnapshot shown = shoot();
  shown.WritePng("editor_course_markers");
  for (const char* layer : {"Course", "Start"}) scene.GetLayer(layer, false)->SetVisible(false);
  const TSnapshot hidden = shoot(), again = shoot();
  const int noise = differing(hidden, again);
  EXPECT_GT(differing(shown, hidden), noise + 400) << "noise " << noise;
}

TEST_F(EditorTool, AClickOnAToolWindowDoesNotReachTheScene) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TInputManager& input = Input();
  // Tests running beside this one on the same display take the focus now and then, which
  // rightly releases every button: keep focus changes out of this test.
  SDL_SetEventFilter(
      [](void*, SDL_Event* e) {
        return e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                              e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                   ? 0
                   : 1;
      },
      nullptr);
  Application().ProcessMessages();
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

// A level designer's round: a nav point created after the selected one and the scene saved,
// both by clicks on the control window; the game's builder reads the file back with one more
// nav point, in course order.
TEST_F(EditorTool, ClickedCreateAndSaveGiveTheGameOneMoreNavPointInOrder) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TGameScene& scene = *session_->GameScene();
  TEditorWindow& window = *session_->ControlWindow();
  const std::vector<TNavPoint*> before = NavPoints(scene);
  ASSERT_GE(before.size(), 3u);
  TNavPoint* selected = nullptr;
  for (TNavPoint* point : before)
    if (point->Order == 1) selected = point;
  ASSERT_NE(selected, nullptr);
  window.Select(selected);
  auto& classes = window.form.classList;
  for (size_t i = 0; i < classes.size(); ++i)
    if (classes[i].first == "NavPoint") window.form.classIndex = int(i);
  ASSERT_EQ(window.form.classList[size_t(window.form.classIndex)].first, "NavPoint");
  Engine()->Render(true);  // the layout settles

  ClickAt(352, 152);  // "Create instance"
  auto* created = dynamic_cast<TNavPoint*>(window.Selection());
  ASSERT_NE(created, nullptr) << window.form.LastError;
  EXPECT_EQ(created->GetName(), "NavPoint" + std::to_string(before.size()));
  EXPECT_EQ(created->Order, 2);
  ClickAt(284, 60);  // "Save Scene"
  EXPECT_TRUE(window.form.LastError.empty()) << window.form.LastError;

  TScene root("check");
  std::vector<std::pair<int, std::string>> orders;
  {
    TGameScene check(&root, "island_scenery.xml");
    check.LoadGameScene(scene.GameSceneFile());
    for (TNavPoint* point : NavPoints(check)) orders.emplace_back(point->Order, point->GetName());
  }
  ASSERT_EQ(orders.size(), before.size() + 1);
  std::sort(orders.begin(), orders.end());
  for (size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(orders[i].first, int(i)) << orders[i].second;
  EXPECT_EQ(orders[2].second, created->GetName());
  EXPECT_EQ(orders[1].second, selected->GetName());
}

// Closing the render window asks about unsaved changes as Esc does (cancel keeps the editor,
// yes saves and ends it); a signal ends it without asking and keeps the changes in an
// autosave beside the scene, which stays as it was last saved.
TEST_F(EditorTool, ClosingTheWindowAsksAndASignalAutosaves) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE), "0");
  int asked = 0, answer = -1, ended = 0;
  session_->askSave = [&](const std::string&) {
    ++asked;
    return answer;
  };
  session_->terminate = [&] { ++ended; };
  TGameScene& scene = *session_->GameScene();
  const std::string file = scene.GameSceneFile();
  auto closeWindow = [&] { CloseRenderWindow(*root_, *manager_); };
  closeWindow();  // nothing changed: no question
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(asked, 0);

  TGameObject& moved = *scene.GetObject(0);
  moved.SetPosition(Vec3Make(11, 22, 33));
  session_->SetModified(true);
  closeWindow();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(Application().Terminated());
  answer = 1;
  closeWindow();
  EXPECT_EQ(ended, 2);
  const std::string saved = ReadText(file);
  EXPECT_NE(saved.find("X=\"11\" Y=\"22\" Z=\"33\""), std::string::npos);

  moved.SetPosition(Vec3Make(44, 55, 66));
  session_->SetModified(true);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Application().ProcessMessages();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Application().Terminated());
  EXPECT_EQ(ReadText(file), saved);
  const std::string autosave = file.substr(0, file.size() - 4) + ".autosave.xml";
  EXPECT_NE(ReadText(autosave).find("X=\"44\" Y=\"55\" Z=\"66\""), std::string::npos);
  std::string log;
  for (const auto& entry : fs::directory_iterator(folder_.Path() / "user"))
    if (entry.path().string().ends_with("Log.txt")) log += ReadText(entry.path());
  EXPECT_NE(log.find("Unsaved changes written to " + autosave), std::string::npos) << log;
}

// "EditorCfg.ini" puts the render window where it was, and ending the tool writes the layout.
TEST_F(EditorTool, TheLayoutFileMovesTheRenderWindowAndIsWrittenOnClosing) {
  IGNORE_DRIVER_LEAKS();
  WriteText(folder_.Path() / "EditorCfg.ini",
            "[MainWindow]\nLeft=30\nTop=40\nWidth=640\nHeight=480\n[EditorForm]\nLeft=5\nTop=6\nStayOnTop=1\n");
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  SDL_Window* renderWindow = root_->MainForm()->Window();
  int width = 0, height = 0;
  SDL_GetWindowSize(renderWindow, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  TEditorForm& form = session_->ControlWindow()->form;
  EXPECT_TRUE(form.cbStayOnTop);
  Engine()->Render(true);
  EXPECT_EQ(form.editorBounds.left, 5);  // the control window opened there
  // Below the window the grid would leave the 640 x 480 render window: it stays inside.
  EXPECT_GE(form.gridBounds.top, 0);
  EXPECT_LE(form.gridBounds.top + form.gridBounds.height, 480);
  EXPECT_LE(form.gridBounds.left + form.gridBounds.width, 640);

  form.cbStayOnTop = false;
  session_->Closing();
  TIniFile written((folder_.Path() / "EditorCfg.ini").string());
  EXPECT_EQ(written.ReadInteger("MainWindow", "Width", 0), 640);
  EXPECT_EQ(written.ReadInteger("MainWindow", "Height", 0), 480);
  EXPECT_EQ(written.ReadInteger("EditorForm", "Left", 0), 5);
  EXPECT_FALSE(written.ReadBool("EditorForm", "StayOnTop", true));
  EXPECT_EQ(written.ReadInteger("PropertyForm", "Height", 0), form.gridBounds.height);
}

// "Create instance" on a class with variations asks through the chooser, a modal dialog on the
// layer's context: Enter takes the preselected first variation.
TEST_F(EditorTool, TheVariationChooserRunsAsAModalDialog) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEditorForm& form = session_->ControlWindow()->form;
  for (size_t i = 0; i < form.classList.size(); ++i)
    if (form.classList[i].first == "Jump") form.classIndex = int(i);
  ASSERT_EQ(form.classList[size_t(form.classIndex)].first, "Jump");
  auto pushEnter = [](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&e);
  };
  std::string shown;
  layer().Dialogs().onFrame = [&](int frame) {
    if (frame == 6) pushEnter(true);
    if (frame == 8) pushEnter(false);
    if (frame == 100) {
      ADD_FAILURE() << "the chooser did not close";
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
  layer().Dialogs().onDrawn = [&](int frame) {
    if (frame != 4) return;
    const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
    shot.WritePng("editor_variation_chooser");
    // The chooser's light list text in the middle of the screen.
    EXPECT_GT(LightPixelsInTheMiddle(shot, 100, 140), 100);
  };
  int jumps = 0;
  for (int i = 0; i < session_->GameScene()->ObjectCount(); ++i)
    jumps += dynamic_cast<TJump*>(session_->GameScene()->GetObject(i)) != nullptr;
  form.btnCreateGameObjectInstanceClick();
  ASSERT_NE(form.Selection(), nullptr);
  ASSERT_FALSE(form.chooser.Items().empty());
  EXPECT_EQ(form.Selection()->GetName(), "Jump" + std::to_string(jumps) + "_" + form.chooser.Items().front());
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A question stands over the frame the editor showed: the island and the windows stay in view
// around the dialog, a little dimmed, instead of a black screen.
TEST_F(EditorTool, TheSceneStaysInViewBehindADialog) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  for (int frame = 0; frame < 3; ++frame) Frame(-1000, -1000);
  const TSnapshot before = TSnapshot::Read(kWidth, kHeight);
  bool shot = false;
  layer().Dialogs().onFrame = [](int frame) {
    if (frame != 6) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
  };
  layer().Dialogs().onDrawn = [&](int frame) {
    if (frame != 4) return;
    shot = true;
    const TSnapshot during = TSnapshot::Read(kWidth, kHeight);
    during.WritePng("editor_dialog_over_the_scene");
    // Away from the dialog in the middle (the sky top right, the control window top left) the
    // picture is the frame before, dimmed by a quarter at most.
    auto kept = [&](int x0, int x1, int y0, int y1) {
      int same = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const TSnapshotPixel p = during.At(x, kHeight - 1 - y), q = before.At(x, kHeight - 1 - y);
          const auto near = [](int dimmed, int full) { return dimmed <= full + 2 && dimmed >= full * 3 / 4 - 2; };
          same += near(p.r, q.r) && near(p.g, q.g) && near(p.b, q.b);
        }
      return double(same) / double((x1 - x0) * (y1 - y0));
    };
    EXPECT_GT(kept(kWidth - 300, kWidth - 20, 20, 200), 0.95);
    EXPECT_GT(kept(10, 400, 30, 300), 0.95);
    // The dialog itself: light text in the middle.
    EXPECT_GT(LightPixelsInTheMiddle(during, 150, 40), 50);
  };
  ASSERT_NE(ToolDialogs(), nullptr);
  EXPECT_EQ(ToolDialogs()->MessageYesNo("Delete object?", "Delete object \"Buoy1\"?", false), 0);
  EXPECT_TRUE(shot);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// At 640 x 480 with no layout saved, the control window and the property grid share the render
// window without covering each other: every control of the control window can be reached.
class SmallEditorTool : public EditorTool {
protected:
  SmallEditorTool() : EditorTool(640, 480) { fs::remove(folder_.Path() / "EditorCfg.ini"); }
};

TEST_F(SmallEditorTool, TheWindowsShareA640x480View) {
  IGNORE_DRIVER_LEAKS();
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TEditorWindow& window = *session_->ControlWindow();
  TGameScene& scene = *session_->GameScene();
  window.Select(NavPoints(scene).front());
  for (int frame = 0; frame < 3; ++frame) {
    layer().onNewFrame = [] { ImGui::GetIO().MousePos = ImVec2(-1000, -1000); };
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
  }
  const TSnapshot shot = TSnapshot::Read(640, 480);
  shot.WritePng("editor_windows_640x480");
  ImGui::SetCurrentContext(layer().Context());
  ImGuiWindow* editor = ImGui::FindWindowByName("Tessaloure###Tessaloure");
  ImGuiWindow* grid = ImGui::FindWindowByName((window.form.grid.Caption() + "###PropertyEditor").c_str());
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(grid, nullptr);
  const ImRect view(0, 0, 640, 480);
  EXPECT_TRUE(view.Contains(editor->Rect()));
  EXPECT_TRUE(view.Contains(grid->Rect()));
  EXPECT_FALSE(editor->Rect().Overlaps(grid->Rect()));
  // Nothing of either window's content is cut off at its right; the control window shows all of
  // its rows.
  for (const ImGuiWindow* w : {editor, grid}) {
    SCOPED_TRACE(w->Name);
    EXPECT_LE(w->ContentSize.x, w->InnerRect.GetWidth() - 2 * ImGui::GetStyle().WindowPadding.x + 1);
  }
  EXPECT_LE(editor->ContentSize.y, editor->InnerRect.GetHeight() - 2 * ImGui::GetStyle().WindowPadding.y + 1);
}

}  // namespace

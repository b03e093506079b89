// The editor's windows drawn with ImGui over a render window: snapshots to look at.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <functional>

#include "../../game/scene/SceneTestSupport.h"
#include "RowKindsObject.h"
#include "devel/EditorForm.h"
#include "devel/EditorFormDraw.h"
#include "tests/support/GLTestWindow.h"
#include "platform/TextLines.h"
#include "tests/support/Snapshot.h"

namespace {

class EditorFormGL : public GLTest, public TGameWorld {
protected:
  void WindowSize(int& width, int& height) override {
    width = 640;
    height = 720;
  }
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    SetUpWorld();
  }
  void TearDown() override {
    if (scene) TearDownWorld();
    GLTest::TearDown();
  }
  // The form's windows (and whatever `more` draws) over a plain sea colour, three frames; the
  // last is read back and written as the snapshot `name`.
  TSnapshot Shoot(TEditorForm& form, const char* name, const std::function<void()>& more = {}) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window_.Window(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL2_Init();
    for (int frame = 0; frame < 3; ++frame) {
      glViewport(0, 0, 640, 720);
      glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL2_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::GetIO().DisplaySize = ImVec2(640, 720);
      ImGui::NewFrame();
      DrawEditorForm(form);
      DrawPropertyEditor(form, form.grid);
      if (more) more();
      ImGui::Render();
      ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    }
    TSnapshot s = TSnapshot::Read(640, 720);
    s.WritePng(name);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    return s;
  }
  static bool LightText(const TSnapshotPixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; }
};

TEST_F(EditorFormGL, SnapshotOfTheWindowsOverTheScene) {
  Make<TNavPoint>("NavPoint0");
  Make<TStartPoint>("StartPoint0");
  TEditorForm form(folder.Base(), library.get());
  form.SetScene(scene.get());
  form.instanceIndex = 0;  // the nav point: the grid shows its rows
  form.lbInstancesClick();
  const TSnapshot s = Shoot(form, "editor_windows");

  // The grid that does not fit below the control window sits beside it, over neither the window
  // nor the bottom of the view, where the sea shows (GL rows go bottom-up); light text on both.
  for (const TSnapshotPixel sea : {s.At(620, 100), s.At(200, 100)}) EXPECT_GT(sea.b, sea.r + 60);
  EXPECT_GE(form.gridBounds.left, form.editorBounds.left + form.editorBounds.width);
  EXPECT_GT(s.Coverage(LightText), 0.005);
  EXPECT_EQ(form.grid.Object(), form.Selection());
  EXPECT_LE(form.gridBounds.left + form.gridBounds.width, 640);
  EXPECT_LE(form.gridBounds.top + form.gridBounds.height, 720);
}

// A nav point whose Dist has more digits than a short format keeps: the grid shows them all.
TEST_F(EditorFormGL, SnapshotOfANavPointWithALongNumber) {
  auto* nav = Make<TNavPoint>("NavPoint0");
  nav->Dist = 1234.5678f;
  nav->Track2 = 0.1f;
  TEditorForm form(folder.Base(), library.get());
  form.SetScene(scene.get());
  form.SelectNode(nav);
  const TSnapshot s = Shoot(form, "editor_grid_nav_point");
  EXPECT_EQ(form.grid.Rows()[size_t(form.grid.RowOf("Dist"))].value, "1234.5677");
  EXPECT_GT(s.Coverage(LightText), 0.005);
}

// A string list, a colour (its swatch beside the name) and another object's name; then the
// strings editor open over them.
TEST_F(EditorFormGL, SnapshotOfTheRowKindsAndTheStringsEditor) {
  auto* target = Make<TNavPoint>("NavPoint0");
  auto* kinds = CreateGameObject<TRowKindsObject>(*scene, "", "kinds");
  kinds->SetLayer("default");
  kinds->Target = target;
  TEditorForm form(folder.Base(), library.get());
  form.SetScene(scene.get());
  form.SelectNode(kinds);
  auto red = [](const TSnapshotPixel& p) { return p.r > 230 && p.g < 30 && p.b < 30; };
  const TSnapshot rows = Shoot(form, "editor_grid_row_kinds");
  EXPECT_GT(rows.Coverage(red), 50.0 / (640 * 720));  // the clRed swatch

  TStringsEditForm editor;
  editor.Open(JoinLines(kinds->Notes, "\n"));
  const TSnapshot memo = Shoot(form, "editor_strings_editor", [&] { DrawStringsEditForm(editor); });
  EXPECT_EQ(editor.Result(), TStringsEditForm::kOpen);
  EXPECT_GT(memo.Coverage(LightText), 0.005);
  kinds->Target = nullptr;
}

}  // namespace

// The editor's windows drawn with ImGui over a render window: a snapshot to look at.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include "../../game/scene/SceneTestSupport.h"
#include "devel/EditorForm.h"
#include "devel/EditorFormDraw.h"
#include "tests/support/GLTestWindow.h"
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
};

TEST_F(EditorFormGL, SnapshotOfTheWindowsOverTheScene) {
  Make<TNavPoint>("NavPoint0");
  Make<TStartPoint>("StartPoint0");
  TEditorForm form(folder.Base(), library.get());
  form.SetScene(scene.get());
  form.instanceIndex = 0;  // the nav point: the grid shows its rows
  form.lbInstancesClick();

  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window_.Window(), SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  for (int frame = 0; frame < 3; ++frame) {
    // The render window's picture under the tool windows: a plain sea colour.
    glViewport(0, 0, 640, 720);
    glClearColor(0.1f, 0.3f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::GetIO().DisplaySize = ImVec2(640, 720);
    ImGui::NewFrame();
    DrawEditorForm(form);
    DrawPropertyEditor(form, form.grid);
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  }
  const TSnapshot s = TSnapshot::Read(640, 720);
  s.WritePng("editor_windows");
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);

  // The grid that does not fit below the control window sits beside it, over neither the window
  // nor the bottom of the view, where the sea shows (GL rows go bottom-up); light text on both.
  for (const TSnapshotPixel sea : {s.At(620, 100), s.At(200, 100)}) EXPECT_GT(sea.b, sea.r + 60);
  EXPECT_GE(form.gridBounds.left, form.editorBounds.left + form.editorBounds.width);
  EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; }), 0.005);
  EXPECT_EQ(form.grid.Object(), form.Selection());
  EXPECT_LE(form.gridBounds.left + form.gridBounds.width, 640);
  EXPECT_LE(form.gridBounds.top + form.gridBounds.height, 720);
}

}  // namespace

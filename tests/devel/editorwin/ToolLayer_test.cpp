// The tools' ImGui layer on a real window: it hosts the tool windows and draws the visible ones
// each frame, runs posted handlers outside its frame, and shares its context with the dialogs.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

class TCountingWindow : public IToolWindow {
public:
  TCountingWindow(std::string title, bool visible, bool throws = false)
      : title_(std::move(title)), visible_(visible), throws_(throws) {}
  std::string Title() const override { return title_; }
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void Draw() override {
    ++draws;
    ImGui::Begin(title_.c_str());
    ImGui::Text("frame %d", draws);
    if (throws_) throw std::runtime_error("broken window");  // leaves its Begin open
    ImGui::End();
  }
  int draws = 0;

private:
  std::string title_;
  bool visible_, throws_;
};

class ToolLayer : public GLTest {};

TEST_F(ToolLayer, DrawsTheVisibleRegisteredWindowsEveryFrame) {
  IGNORE_DRIVER_LEAKS();
  TCountingWindow shown("Shown", true), hidden("Hidden", false), broken("Broken", true, true);
  {
    TImGuiLayer layer(window_.Window());
    EXPECT_EQ(ToolWindowHost(), &layer);
    EXPECT_EQ(ImGuiLayer(), &layer);
    layer.AddToolWindow(&broken);
    layer.AddToolWindow(&shown);
    layer.AddToolWindow(&shown);  // once only
    layer.AddToolWindow(&hidden);
    EXPECT_EQ(layer.Windows().size(), 3u);
    for (int frame = 0; frame < 3; ++frame) {
      glClearColor(0.1f, 0.3f, 0.5f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      layer.Render();
    }
    // A window that fails does not stop the others, nor the next frames.
    EXPECT_EQ(broken.draws, 3);
    EXPECT_EQ(shown.draws, 3);
    EXPECT_EQ(hidden.draws, 0);
    const TSnapshot s = TSnapshot::Read(256, 256);
    s.WritePng("tool_layer_windows");
    EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; }), 0.002);
    // The picture under the windows stays: ImGui draws over it, it does not clear.
    EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) {
      return std::abs(int(p.r) - 26) <= 1 && std::abs(int(p.g) - 77) <= 1 && std::abs(int(p.b) - 128) <= 1;
    }), 0.5);

    hidden.SetVisible(true);
    layer.RemoveToolWindow(&shown);
    // A cursor hidden for a drag in the scene stays hidden through ImGui's frame.
    SDL_ShowCursor(SDL_DISABLE);
    layer.Render();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_ShowCursor(SDL_ENABLE);
    layer.Render();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(shown.draws, 3);
    EXPECT_EQ(hidden.draws, 2);
  }
  EXPECT_EQ(ToolWindowHost(), nullptr);
  EXPECT_EQ(ImGuiLayer(), nullptr);
}

TEST_F(ToolLayer, PostedHandlersRunInOrderOutsideTheFrameAndMayPostAgain) {
  IGNORE_DRIVER_LEAKS();
  TImGuiLayer layer(window_.Window());
  std::vector<std::string> ran;
  TCountingWindow poster("Poster", true);
  layer.AddToolWindow(&poster);
  layer.Post([&] {
    ran.push_back("first");
    layer.Post([&] { ran.push_back("posted by first"); });
  });
  layer.Post([&] {
    // Outside the frame a modal dialog could start its own frames on this context.
    EXPECT_FALSE(ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope);
    ran.push_back("second");
  });
  layer.Render();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(layer.RunPosted());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(layer.RunPosted());
  EXPECT_FALSE(layer.RunPosted());
  EXPECT_EQ(ran.back(), "posted by first");
}

TEST_F(ToolLayer, TheDialogsAskOnTheLayersContext) {
  IGNORE_DRIVER_LEAKS();
  TImGuiLayer layer(window_.Window());
  TImGuiDialogs& dialogs = layer.Dialogs();
  ImGuiContext* seen = nullptr;
  bool wanted = false;
  dialogs.onFrame = [&](int frame) {
    seen = ImGui::GetCurrentContext();
    wanted = layer.WantsKeyboard() && layer.WantsMouse();
    if (frame == 2) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_ESCAPE;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      SDL_PushEvent(&e);
    }
  };
  EXPECT_EQ(dialogs.MessageYesNo("Delete object?", "Delete object \"n\"?", false), 0);  // Esc: no
  EXPECT_EQ(seen, layer.Context());
  EXPECT_TRUE(wanted);  // while a dialog is up nothing reaches the engine
  EXPECT_FALSE(layer.WantsKeyboard());
  // The layer draws on after the dialog.
  TCountingWindow shown("Shown", true);
  layer.AddToolWindow(&shown);
  layer.Render();
  EXPECT_EQ(shown.draws, 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace

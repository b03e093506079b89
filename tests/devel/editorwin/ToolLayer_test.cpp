// The tools' ImGui layer on a real window: it hosts the tool windows and draws the visible ones
// each frame, runs posted handlers outside its frame, and shares its context with the dialogs.
#include <gtest/gtest.h>

#include <SDL.h>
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

// A window at a known place that can open a pop-up list.
class TListWindow : public IToolWindow {
public:
  std::string Title() const override { return "List"; }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  void Draw() override {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(160, 100));
    ImGui::Begin("List");
    if (openList) ImGui::OpenPopup("entries");
    openList = false;
    if (ImGui::BeginPopup("entries")) {
      ImGui::TextUnformatted("first entry");
      ImGui::EndPopup();
    }
    ImGui::End();
  }
  bool openList = false;
};

SDL_Event MouseAt(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event Escape(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  return e;
}

// A motion and a click that arrive together (no frame between them) belong where the click
// lands, whatever ImGui's last frame saw under the pointer; the release follows its press.
TEST_F(ToolLayer, AClickGoesWhereItLandsWhenTheMotionCameWithIt) {
  IGNORE_DRIVER_LEAKS();
  TImGuiLayer layer(window_.Window());
  TListWindow list;
  layer.AddToolWindow(&list);
  ImVec2 framePointer;
  layer.onNewFrame = [&] { ImGui::GetIO().MousePos = framePointer; };
  struct TCase {
    const char* what;
    ImVec2 lastFrame;  // where the pointer was in ImGui's last frame
    int x, y;          // where it moved and clicked
    bool engineGetsIt;
  };
  const TCase cases[] = {
      {"from the scene onto the window", ImVec2(200, 200), 60, 60, false},
      {"from the window onto the scene", ImVec2(60, 60), 220, 200, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    framePointer = c.lastFrame;
    for (int frame = 0; frame < 2; ++frame) layer.Render();
    EXPECT_TRUE(layer.Route(MouseAt(SDL_MOUSEMOTION, c.x, c.y)));
    EXPECT_EQ(layer.Route(MouseAt(SDL_MOUSEBUTTONDOWN, c.x, c.y)), c.engineGetsIt);
    // What the sessions ask while the button is held.
    EXPECT_EQ(layer.WantsMouse(), !c.engineGetsIt);
    EXPECT_EQ(layer.Route(MouseAt(SDL_MOUSEBUTTONUP, c.x, c.y)), c.engineGetsIt);
  }
}

// Esc with a pop-up list open closes the list and goes no further; the next Esc reaches the
// tool (which leaves on it).
TEST_F(ToolLayer, EscClosesAnOpenListBeforeItReachesTheTool) {
  IGNORE_DRIVER_LEAKS();
  TImGuiLayer layer(window_.Window());
  TListWindow list;
  layer.AddToolWindow(&list);
  list.openList = true;
  for (int frame = 0; frame < 2; ++frame) layer.Render();
  ASSERT_EQ(layer.Context()->OpenPopupStack.Size, 1);
  EXPECT_FALSE(layer.Route(Escape(true)));
  EXPECT_FALSE(layer.Route(Escape(false)));
  layer.Render();
  EXPECT_EQ(layer.Context()->OpenPopupStack.Size, 0);
  EXPECT_TRUE(layer.Route(Escape(true)));
  EXPECT_TRUE(layer.Route(Escape(false)));
}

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

// Each question answered from the keyboard: Enter takes the default, Esc refuses and leaves the
// value as it was.
TEST_F(ToolLayer, QuestionsAnswerFromTheKeyboardAndEscKeepsTheValue) {
  IGNORE_DRIVER_LEAKS();
  TImGuiLayer layer(window_.Window());
  TImGuiDialogs& dialogs = layer.Dialogs();
  auto answerWith = [&dialogs](SDL_Keycode key, SDL_Scancode code) {
    dialogs.onFrame = [key, code](int frame) {
      if (frame != 3 && frame != 5) return;
      SDL_Event e{};
      e.type = frame == 3 ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = code;
      SDL_PushEvent(&e);
    };
  };
  answerWith(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(dialogs.MessageYesNo("Delete Layer?", "Delete layer \"Buoys\"?", false), 1);
  answerWith(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(dialogs.MessageYesNo("Tessaloure", "Save the changes to the game scene?", true), -1);
  EXPECT_EQ(dialogs.MessageYesNo("Delete object?", "Delete object \"n\"?", false), 0);
  std::string file = "keep.boat";
  EXPECT_FALSE(dialogs.OpenFile("BoatFile", file));
  EXPECT_EQ(file, "keep.boat");
  float rgb[3] = {0.25f, 0.5f, 0.75f};
  EXPECT_FALSE(dialogs.ChooseColour("Fog", rgb));
  EXPECT_EQ(rgb[0], 0.25f);
  EXPECT_EQ(rgb[2], 0.75f);
  EXPECT_EQ(dialogs.Questions(), 5);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace

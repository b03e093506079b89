// The ImGui dialog on a real window, answered by events fed between its frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "devel/ImGuiDialogs.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

// Queues a key event with both keycode and scancode, so the dialog sees it on a later frame; the
// press state follows the down flag.
void PushKey(SDL_Keycode key, SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
}

// The zeroed event keeps its last text byte as the terminator, so copying at most size minus one
// bytes cuts long text short instead of overrunning the fixed buffer.
void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  SDL_PushEvent(&e);
}

class ImGuiDialogs : public GLTest {};

TEST_F(ImGuiDialogs, TypedTextAndEnterAnswerAndEscapeCancels) {
  TImGuiDialogs dialogs(window_.Window());
  struct Case {
    const char* name;
    bool typeText, escape;
    bool ok;
    std::string value;
  };
  // Each value starts as "unknown": without typing, Enter returns that text unchanged, and Escape
  // answers false and leaves it untouched even after typing.
  const Case cases[] = {{"type and Enter", true, false, true, "Pier 7"},
                        {"Enter keeps the initial text", false, false, true, "unknown"},
                        {"Escape", true, true, false, "unknown"}};
  for (const Case& c : cases) {
    // Per frame: text at frame 2, key down at 4 and up at 6. Frame 200 is a guard that reports the
    // case and pushes SDL_QUIT so a dialog that never answers stops waiting.
    dialogs.onFrame = [&](int frame) {
      if (frame == 2 && c.typeText) PushText("Pier 7");
      const SDL_Keycode key = c.escape ? SDLK_ESCAPE : SDLK_RETURN;
      const SDL_Scancode code = c.escape ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN;
      if (frame == 4) PushKey(key, code, true);
      if (frame == 6) PushKey(key, code, false);
      if (frame == 200) {
        ADD_FAILURE() << c.name << ": no answer after 200 frames";
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    };
    std::string value = "unknown";
    EXPECT_EQ(dialogs.InputQuery("Engine: ", "Enter point name", value), c.ok) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  // Drops leftover events so they cannot reach the next test's window.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(ImGuiDialogs, SnapshotOfTheQuestion) {
  TImGuiDialogs dialogs(window_.Window());
  bool shot = false;
  dialogs.onFrame = [](int frame) {
    if (frame == 2) PushText("Pier 7");
    if (frame == 8) PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
  };
  // Frame 5 falls after the text typed at frame 2 and before Escape at frame 8, so the shot shows
  // the open question.
  dialogs.onDrawn = [&](int frame) {
    if (frame != 5) return;
    const TSnapshot s = TSnapshot::Read(256, 256);
    s.WritePng("devel_dialog");
    // A dark window with light text in the middle of a black screen.
    EXPECT_EQ(s.At(2, 2).r, 0);
    // Of 256 x 256 = 65536 pixels, 0.002 needs about 131 light ones and 0.01 about 655 bluish
    // ones.
    EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }), 0.002);
    EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) { return p.b > p.r + 30; }), 0.01);  // the title bar, buttons
    shot = true;
  };
  std::string value = "unknown";
  EXPECT_FALSE(dialogs.InputQuery("Engine: ", "Enter point name", value));
  EXPECT_TRUE(shot);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(ImGuiDialogsHeadless, WithoutAUserEveryQuestionIsCancelled) {
  const char* before = std::getenv("ENGINE_HEADLESS");
  // Copies the old value, because the pointer getenv returned may not survive the setenv below.
  const std::string saved = before ? before : "";
  setenv("ENGINE_HEADLESS", "1", 1);
  TImGuiDialogs dialogs(nullptr);  // never touches the window
  std::string value = "unknown";
  EXPECT_FALSE(dialogs.InputQuery("Engine: ", "Enter point name", value));
  EXPECT_EQ(value, "unknown");
  if (before)
    setenv("ENGINE_HEADLESS", saved.c_str(), 1);
  else
    unsetenv("ENGINE_HEADLESS");
}

}  // namespace

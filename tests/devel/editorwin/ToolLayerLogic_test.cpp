// What the tools' ImGui layer decides without GL: which window events the engine's input gets
// besides ImGui, and what the file picker lists and opens.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "devel/FileBrowser.h"
#include "devel/ImGuiLayer.h"
#include "tests/devel/DevelTestSupport.h"

using namespace devel_test;

namespace {

// Only the type and the scancode are set; value-initialisation zeroes every other field of the
// event.
SDL_Event Key(bool down, SDL_Scancode code) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Button(bool down, Uint8 button) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}

// An event that carries nothing but its type, for the kinds the steps below tell apart by type
// alone: text, wheel, quit and window events.
SDL_Event Of(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The steps run in order on one router, so each expectation depends on the ones before it. W's
// press went to the engine, so its release follows there even while a field wants the keyboard.
// Esc's press stayed with ImGui, so its release stays there too, although nothing wants the
// keyboard by then.
TEST(InputRouter, PressesGoWhereImGuiDoesNotWantThemAndReleasesFollowTheirPresses) {
  struct Step {
    const char* what;
    SDL_Event event;
    bool wantsMouse, wantsKeyboard;
    bool forwarded;
  };
  // After this is forwarded, the script expects A's release to go nowhere, even though A's press
  // did reach the engine.
  const SDL_Event windowFocusLost = [] {
    SDL_Event e = Of(SDL_WINDOWEVENT);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
  }();
  // One script: the router remembers what it forwarded.
  const Step steps[] = {
      {"W pressed while nothing wants the keyboard", Key(true, SDL_SCANCODE_W), false, false, true},
      {"a field takes the keyboard; W still let go in the engine", Key(false, SDL_SCANCODE_W), false, true, true},
      {"Esc typed into the field", Key(true, SDL_SCANCODE_ESCAPE), false, true, false},
      {"its release after the field closed stays with ImGui", Key(false, SDL_SCANCODE_ESCAPE), false, false, false},
      {"text typed into the field", Of(SDL_TEXTINPUT), false, true, false},
      {"text with no field", Of(SDL_TEXTINPUT), false, false, true},
      {"a click on a tool window", Button(true, SDL_BUTTON_LEFT), true, false, false},
      {"its release over the scene", Button(false, SDL_BUTTON_LEFT), false, false, false},
      {"a click on the scene", Button(true, SDL_BUTTON_RIGHT), false, false, true},
      {"released over a window", Button(false, SDL_BUTTON_RIGHT), true, false, true},
      {"the wheel over a window", Of(SDL_MOUSEWHEEL), true, false, false},
      {"the wheel over the scene", Of(SDL_MOUSEWHEEL), false, false, true},
      {"quit, whatever ImGui wants", Of(SDL_QUIT), true, true, true},
      {"A pressed into the engine", Key(true, SDL_SCANCODE_A), false, false, true},
      {"the window loses the focus", windowFocusLost, true, true, true},
      {"A's release after the focus came back is nobody's", Key(false, SDL_SCANCODE_A), false, false, false},
  };
  TInputRouter router;
  // Each call passes the event with ImGui's wants at that moment; the result tells whether the
  // engine also gets the event.
  for (const Step& s : steps) EXPECT_EQ(router.Forward(s.event, s.wantsMouse, s.wantsKeyboard), s.forwarded) << s.what;
}

TEST(FileBrowser, ListsFoldersFirstEntersThemAndChoosesAFileByItsFullPath) {
  TTempFolder temp("browser");
  const fs::path root = temp.Path();
  WriteText(root / "boats" / "b.xml", "b");
  WriteText(root / "boats" / "a.xml", "a");
  WriteText(root / "zz" / "x", "x");
  WriteText(root / "readme.txt", "r");

  // Starting from a file lists that file's folder: ".." first, then the entries sorted by name.
  TFileBrowser browser((root / "boats" / "b.xml").string());
  EXPECT_EQ(fs::path(browser.Folder()), root / "boats");
  std::vector<std::string> names;
  for (const auto& entry : browser.Entries()) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "a.xml", "b.xml"}));

  EXPECT_FALSE(browser.Open(0));  // ".." goes up
  EXPECT_EQ(fs::path(browser.Folder()), root);
  names.clear();
  for (const auto& entry : browser.Entries()) names.push_back(entry.name + (entry.folder ? "/" : ""));
  // Folders come before files: "zz/" is listed ahead of "readme.txt".
  EXPECT_EQ(names, (std::vector<std::string>{"../", "boats/", "zz/", "readme.txt"}));

  // Index 3 is "readme.txt" in the root listing; opening a file returns true and records its full
  // path as the choice.
  EXPECT_TRUE(browser.Open(3));
  EXPECT_EQ(fs::path(browser.Chosen()), root / "readme.txt");
  EXPECT_FALSE(browser.Open(99));  // nothing there: nothing chosen anew
  EXPECT_EQ(fs::path(browser.Chosen()), root / "readme.txt");

  // A start file that does not exist starts at a folder that does; a vanished folder lists nothing.
  TFileBrowser fallback((root / "gone" / "b.xml").string());
  // "gone" does not exist, so the browser starts at some folder that does.
  EXPECT_TRUE(fs::is_directory(fallback.Folder()));
  fallback.Enter((root / "gone").string());
  // The listing may hold at most one entry (such as ".."); the folder itself has nothing to list.
  EXPECT_TRUE(fallback.Entries().size() <= 1u);
}

}  // namespace

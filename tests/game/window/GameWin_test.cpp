// The game window: the settings it is made from (a size below one pixel refused with a
// message), the closest display mode of a full-screen start, and on a real display the
// 640 x 480 centred fixed-size default, the saved position, the hidden cursor, full screen with
// the desktop mode back at the end, and the focused control's name as the caption.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "tests/support/LogLines.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiFramework.h"
#include "game/GameWin.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "tests/support/GLTestWindow.h"

namespace {

// Settings read from INI text.
TWindowSettings ReadSettings(const std::string& text) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("gamewin-" + std::to_string(getpid()) + ".ini")).string();
  std::ofstream(path) << text;
  TWindowSettings s;
  {
    TIniFile ini(path);
    s = TWindowSettings::Read(ini, "Brisalune");
  }
  std::filesystem::remove(path);
  return s;
}

TEST(GameWinSettings, ASizeBelowOnePixelIsRefusedWithAMessage) {
  struct Case {
    const char* ini;
    int width, height;
    const char* message;  // part of the one message expected, or "" for none
  };
  const Case cases[] = {
      {"", 640, 480, ""},
      {"[WindowSettings]\nWidth=1\nHeight=1\n", 1, 1, ""},
      {"[WindowSettings]\nWidth=0\nHeight=600\n", 640, 600, "[WindowSettings] Width: 0 is refused"},
      {"[WindowSettings]\nWidth=800\nHeight=-3\n", 800, 480, "[WindowSettings] Height: -3 is refused"},
      {"[WindowSettings]\nWidth=99999\n", 640, 480, "[WindowSettings] Width: 99999 is refused"},
      // Too long for 32 bits, or no number at all: named as any other bad size.
      {"[WindowSettings]\nHeight=99999999999\n", 640, 480, "[WindowSettings] Height: 99999999999 is refused"},
      {"[WindowSettings]\nWidth=abc\nHeight=600\n", 640, 600,
       "[WindowSettings] Width: \"abc\" is not a whole number (a window needs 1 to 16384 pixels); 640 is used"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    SetMessageBoxSink([&](const std::string& line) { messages.push_back(line); });
    const TWindowSettings s = ReadSettings(c.ini);
    SetMessageBoxSink(nullptr);
    EXPECT_EQ(s.width, c.width) << c.ini;
    EXPECT_EQ(s.height, c.height) << c.ini;
    if (*c.message == 0) {
      EXPECT_TRUE(messages.empty()) << c.ini;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.ini;
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      // Named with its file, so the player knows which one to mend.
      EXPECT_NE(messages[0].find(".ini, [WindowSettings]"), std::string::npos) << messages[0];
    }
  }
  // Negative full-screen values count as 0: the desktop's rate and depth are kept.
  const TWindowSettings s =
      ReadSettings("[WindowSettings]\nFullscreen=1\nFullScreenDisplayFreq=-60\nFullScreenColorDepth=-16\n");
  const TDisplayMode wanted = FullScreenRequest(s, {1920, 1080, 75, 24});
  EXPECT_EQ(wanted.width, 640);
  EXPECT_EQ(wanted.height, 480);
  EXPECT_EQ(wanted.refreshRate, 75);
  EXPECT_EQ(wanted.bitsPerPixel, 24);
}

// The other keys of the section are told in the log, named with file, section and key, as the
// engine's settings are; the value used is the default.
TEST(GameWinSettings, OtherBadValuesAreNamedInTheLog) {
  struct Case {
    const char* ini;
    const char* logged;  // part of the one warning expected, or "" for none
    int x;
    bool hideCursor;
  };
  const Case cases[] = {
      {"[WindowSettings]\nPositionX=12\nHideCursor=1\n", "", 12, true},
      {"[WindowSettings]\nPositionX=left\n", "[WindowSettings] PositionX: \"left\" is not a whole number; 0 is used", 0,
       false},
      {"[WindowSettings]\nPositionX=99999999999\n", "[WindowSettings] PositionX: 99999999999 is too large, 0 is used", 0,
       false},
      {"[WindowSettings]\nPositionX=-4\n", "[WindowSettings] PositionX: -4 is negative, 0 is used", 0, false},
      {"[WindowSettings]\nHideCursor=yes\n", "[WindowSettings] HideCursor: \"yes\" is not 0 or 1; 0 is used", 0,
       false},
  };
  for (const Case& c : cases) {
    TCaughtLogLines log;
    TConsole console(false, {}, {}, false);
    console.SetOutListener(&log);
    std::vector<std::string> boxes;
    SetMessageBoxSink([&](const std::string& line) { boxes.push_back(line); });
    const TWindowSettings s = ReadSettings(c.ini);
    SetMessageBoxSink(nullptr);
    console.SetOutListener(nullptr);
    EXPECT_TRUE(boxes.empty()) << c.ini;
    EXPECT_EQ(s.positionX, c.x) << c.ini;
    EXPECT_EQ(s.hideCursor, c.hideCursor) << c.ini;
    std::vector<std::string> warnings;
    for (const std::string& line : log.lines)
      if (line.rfind("Warning: ", 0) == 0) warnings.push_back(line);
    if (*c.logged == 0) {
      EXPECT_TRUE(warnings.empty()) << c.ini << (warnings.empty() ? "" : warnings[0]);
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.ini;
      EXPECT_NE(warnings[0].find(c.logged), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find(".ini, [WindowSettings]"), std::string::npos) << warnings[0];
    }
  }
}

TEST(GameWinSettings, FullScreenTakesTheClosestDisplayMode) {
  const std::vector<TDisplayMode> modes = {{1920, 1080, 60, 24}, {1280, 1024, 60, 24}, {1280, 1024, 75, 24},
                                           {1280, 1024, 60, 16}, {800, 600, 60, 24},   {640, 480, 60, 24},
                                           {640, 480, 60, 16}};
  struct Case {
    TDisplayMode wanted, closest;
  };
  const Case cases[] = {
      {{640, 480, 60, 24}, {640, 480, 60, 24}},       // listed
      {{640, 480, 60, 16}, {640, 480, 60, 16}},       // the wanted depth
      {{640, 480, 60, 32}, {640, 480, 60, 24}},       // 32 bits stands for true colour
      {{1024, 768, 60, 24}, {1280, 1024, 60, 24}},    // the smallest that holds it
      {{1280, 1024, 75, 24}, {1280, 1024, 75, 24}},   // the wanted rate
      {{1280, 1024, 85, 24}, {1280, 1024, 75, 24}},   // else the fastest
      {{1280, 1024, 60, 16}, {1280, 1024, 60, 16}},   // depth before rate
      {{2560, 1440, 60, 24}, {1920, 1080, 60, 24}},   // larger than every mode: the largest
      {{1, 1, 0, 0}, {640, 480, 60, 24}},             // tiny: the smallest mode
  };
  for (const Case& c : cases) {
    TDisplayMode got;
    ASSERT_TRUE(ClosestDisplayMode(c.wanted, modes, got));
    EXPECT_EQ(got.width, c.closest.width) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.height, c.closest.height) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.refreshRate, c.closest.refreshRate) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.bitsPerPixel, c.closest.bitsPerPixel) << c.wanted.width << "x" << c.wanted.height;
  }
  TDisplayMode none;
  EXPECT_FALSE(ClosestDisplayMode({640, 480, 60, 24}, {}, none));
}

// ---- On a display ----

class GameWinTest : public testing::Test {
protected:
  void SetUp() override {
    TGLTestWindow probe;
    if (!probe.Open(16, 16, &error_)) GTEST_SKIP() << "no display: " << error_;
  }
  void TearDown() override {
    win_.reset();
    DestroyApplication();
  }
  void Make(const std::string& ini) {
    win_ = std::make_unique<TGameWin>();
    win_->Create(ReadSettings(ini));
    win_->Show();
  }
  std::unique_ptr<TGameWin> win_;
  std::string error_;
};

TEST_F(GameWinTest, DefaultsGiveAFixedCentredWindowOf640By480) {
  Make("");
  EXPECT_EQ(win_->ClientWidth(), 640);
  EXPECT_EQ(win_->ClientHeight(), 480);
  EXPECT_EQ(win_->Caption(), "Brisalune");
  const Uint32 flags = SDL_GetWindowFlags(win_->Window());
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SDL_Rect bounds{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  int x = 0, y = 0;
  SDL_GetWindowPosition(win_->Window(), &x, &y);
  // Centred on the display, give or take a frame a window manager might add.
  EXPECT_NEAR(x, bounds.x + (bounds.w - 640) / 2, 16);
  EXPECT_NEAR(y, bounds.y + (bounds.h - 480) / 2, 40);
}

TEST_F(GameWinTest, SavedPositionTitleAndHiddenCursor) {
  Make("[WindowSettings]\nPositionX=10\nPositionY=20\nWidth=320\nHeight=200\nTitle=Lagoon\nHideCursor=1\n");
  EXPECT_EQ(win_->ClientWidth(), 320);
  EXPECT_EQ(win_->ClientHeight(), 200);
  EXPECT_EQ(win_->Caption(), "Lagoon");
  int x = 0, y = 0;
  SDL_GetWindowPosition(win_->Window(), &x, &y);
  EXPECT_NEAR(x, 10, 16);
  EXPECT_NEAR(y, 20, 40);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // The cursor comes back with the window gone.
  win_.reset();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(GameWinTest, FullScreenStartPutsTheDesktopModeBackAtTheEnd) {
  Make("[WindowSettings]\nFullscreen=1\nWidth=640\nHeight=480\n");
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_TRUE(DisplayModeChanged());
  EXPECT_NE(SDL_GetWindowFlags(win_->Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetWindowDisplayMode(win_->Window(), &mode), 0) << SDL_GetError();
  // The closest listed mode holds the window.
  EXPECT_GE(mode.w, 640);
  EXPECT_GE(mode.h, 480);
  // Restoring twice is harmless; the form going restores as well.
  RestoreDisplayMode();
  EXPECT_FALSE(DisplayModeChanged());
  RestoreDisplayMode();
  SDL_DisplayMode now{};
  ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &now), 0);
  EXPECT_EQ(now.w, desktop.w);
  EXPECT_EQ(now.h, desktop.h);
  win_.reset();
  EXPECT_FALSE(DisplayModeChanged());
}

TEST_F(GameWinTest, CaptionShowsTheFocusedControl) {
  Make("");
  TGuiFramework gui;
  win_->ShowFocusedControl(&gui);
  EXPECT_EQ(win_->Caption(), "Brisalune");  // nothing focused: unchanged
  TGuiControl* play = NewGuiComponent<TGuiControl>("PlayButton", gui.ActiveFrame());
  gui.SetFocusedControl(play);
  win_->ShowFocusedControl(&gui);
  EXPECT_EQ(win_->Caption(), "PlayButton");
  win_->ShowFocusedControl(nullptr);
  EXPECT_EQ(win_->Caption(), "PlayButton");
}

}  // namespace

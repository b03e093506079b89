#pragma once
// What the devel tests share: a fake clock, key presses fed to an input manager, a fake cursor,
// a temporary folder, and an engine without GL on an "Engine.ini" of the test's choosing.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <SDL.h>

#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/DevelSession.h"
#include "devel/RenderWin.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"

// The GL and sound drivers keep allocations past a real window's life; tests that open one
// leave those out of the leak report.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define IGNORE_DRIVER_LEAKS() __lsan::ScopedDisabler driverLeaks
#else
#define IGNORE_DRIVER_LEAKS() (void)0
#endif

namespace devel_test {

namespace fs = std::filesystem;

class TFakeClock : public IFrameClock {
public:
  int64_t now = 0;
  int64_t Counter() override { return now; }
  int64_t Frequency() override { return 1000000; }
};

class TFakeHost : public IIdleHost {
public:
  std::function<void(bool&)> handler;
  void SetIdleHandler(std::function<void(bool&)> h) override { handler = std::move(h); }
  bool HasIdleHandler() const override { return static_cast<bool>(handler); }
  void RunMessageLoop() override {}
};

// The main window in front, the cursor where the test puts it (client origin at 200, 100).
class TFakeCursor : public ICursorSource {
public:
  int x = 0, y = 0;
  bool button = false;  // every mouse button
  bool IsForeground() override { return true; }
  void GetCursorPos(int& cx, int& cy) override { cx = x; cy = y; }
  void SetCursorPos(int cx, int cy) override { x = cx; y = cy; }
  void GetClientOrigin(int& ox, int& oy) override { ox = 200; oy = 100; }
  bool IsButtonDown(int) override { return button; }
};

inline TInputMessage KeyMessage(int key, bool down) {
  TInputMessage m;
  m.kind = down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
  m.code = key;
  if (key == VK_SHIFT) m.sidedCode = VK_LSHIFT;
  if (key == VK_CONTROL) m.sidedCode = VK_LCONTROL;
  if (key == VK_MENU) m.sidedCode = VK_LMENU;
  return m;
}

inline void Press(TInputManager& input, int key) { input.ProcessInput(KeyMessage(key, true)); }
inline void Release(TInputManager& input, int key) { input.ProcessInput(KeyMessage(key, false)); }
inline void ReleaseAll(TInputManager& input) {
  TInputMessage m;
  m.kind = TInputMessageKind::FocusLost;
  input.ProcessInput(m);
}

// The render window's close button as the loop delivers it, then the logic step that runs the
// close (it runs outside the window's frame).
inline void CloseRenderWindow(TRoot& root, TDevelManager& manager) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(root.MainForm()->Window());
  SDL_PushEvent(&e);
  Application().ProcessMessages();
  manager.Update(0.025);
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class TTempFolder {
public:
  explicit TTempFolder(const std::string& tag)
      : path_(fs::temp_directory_path() / ("devel-" + tag + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TTempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

// An engine (no GL) on the given "Engine.ini".
inline std::unique_ptr<TEngine> MakeEngine(const fs::path& engineIni, TFakeHost& host) {
  return std::make_unique<TEngine>(std::make_unique<TIniFile>(engineIni.string()), &host,
                                   std::make_unique<TFakeClock>());
}

// A tool as its own start-up makes it (root, devel manager with the session, render window),
// in a temporary program folder holding the shipped search paths, data and engine settings and
// a "System.ini" of the fixture's window size. The test writes "Development.ini" before Start.
class ToolProgramTest : public ::testing::Test {
protected:
  ToolProgramTest(const std::string& tag, int width, int height) : folder_(tag) {
    const fs::path dist = TEST_DIST_DIR;
    fs::copy(dist / "FS.ini", folder_.Path() / "FS.ini");
    fs::copy(dist / "data", folder_.Path() / "data", fs::copy_options::recursive);
    fs::create_directories(folder_.Path() / "user");
    fs::copy(dist / "user" / "Engine.ini", folder_.Path() / "user" / "Engine.ini");
    WriteText(folder_.Path() / "user" / "System.ini",
              "[WindowSettings]\nWidth=" + std::to_string(width) + "\nHeight=" + std::to_string(height) + "\n");
  }
  void TearDown() override {
    manager_.reset();
    root_.reset();
    DestroyApplication();
  }
  // Starts the tool with the session made once the root exists; false without a display or
  // when the load failed (a fault unless loadMayFail).
  bool StartTool(bool viewer, const std::function<std::unique_ptr<TDevelSession>()>& makeSession,
                 bool loadMayFail = false) {
    TRootOptions options = DevelRootOptions(viewer, "Build test");
    options.basePath = folder_.Path().string() + "/";
    root_ = std::make_unique<TRoot>(options);
    manager_ = std::make_unique<TDevelManager>();
    manager_->SetSession(makeSession());
    root_->SetRunManager(manager_.get());
    try {
      root_->InitEngine(std::make_unique<TRenderWin>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      if (Engine() && Engine()->HasGL()) ADD_FAILURE() << "start-up failed: " << error_;
      return false;
    }
    if (!manager_->LoadError().empty()) {
      error_ = manager_->LoadError();
      if (Engine()->HasGL() && !loadMayFail) ADD_FAILURE() << "load failed: " << error_;
      return false;
    }
    return Engine()->HasGL();
  }
  TInputManager& Input() { return root_->InputManager(); }

  TTempFolder folder_;
  std::unique_ptr<TRoot> root_;
  std::unique_ptr<TDevelManager> manager_;
  std::string error_;
};

}  // namespace devel_test

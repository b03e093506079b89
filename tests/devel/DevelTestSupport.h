#pragma once
// What the devel tests share: a fake clock, key presses fed to an input manager, a fake cursor,
// a temporary folder, and an engine without GL on an "Engine.ini" of the test's choosing.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/input/InputManager.h"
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

}  // namespace devel_test

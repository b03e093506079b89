// A start-up error seen as a player sees it: the game started with a broken setting on a plain
// X display (no window manager, no dialog helper programs, no font packages), not headless. Its
// error box must appear on the screen, be readable and close on Enter, and the program must then
// end with exit code 1; the developer's report (class, address) is in the log. The screen is
// grabbed to snapshots/fatal_box_start_up_error.png. Skipped without an X display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/X11MessageBox.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The top-level viewable window whose class is the message box's, or 0.
Window FindBox(Display* display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    XWindowAttributes attributes{};
    if (XGetClassHint(display, children[i], &hint)) {
      if (hint.res_class && std::string(hint.res_class) == kX11MessageBoxClass &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

// The whole screen as RGBA rows, top-down.
std::vector<uint8_t> GrabScreen(Display* display, int& width, int& height) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  width = attributes.width;
  height = attributes.height;
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  XImage* image = XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return {};
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return uint8_t(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      out[0] = channel(p, image->red_mask);
      out[1] = channel(p, image->green_mask);
      out[2] = channel(p, image->blue_mask);
      out[3] = 255;
    }
  XDestroyImage(image);
  return rgba;
}

TEST(FatalBox, AStartUpErrorShowsItsBoxOnAPlainXDisplay) {
  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    if (display) XCloseDisplay(display);
    GTEST_SKIP() << "no X display with the XTest extension";
  }

  // The shipped program folder with a texture size no card has.
  const fs::path root = fs::temp_directory_path() / ("engine-fatal-box-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path dist = TEST_DIST_DIR;
  fs::create_directories(root / "user");
  for (const char* file : {"FS.ini", "Development.ini"}) fs::copy(dist / file, root / file);
  fs::copy(dist / "data", root / "data", fs::copy_options::recursive);
  std::string engineIni = ReadText(dist / "user" / "Engine.ini");
  const size_t at = engineIni.find("MaxSize=");
  ASSERT_NE(at, std::string::npos);
  engineIni.replace(at, engineIni.find('\n', at) - at, "MaxSize=-1");
  std::ofstream(root / "user" / "Engine.ini") << engineIni;
  std::ofstream(root / "user" / "System.ini") << "[WindowSettings]\nWidth=320\nHeight=240\nTitle=FatalBoxGame\n";

  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open((root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    setenv("ENGINE_BASE_DIR", root.c_str(), 1);
    unsetenv("ENGINE_HEADLESS");  // as a player starts it: boxes are shown
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string exe = (dist / "Brisalune").string();
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  Window box = 0;
  for (auto end = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < end;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    if ((box = FindBox(display)) != 0) break;
    std::this_thread::sleep_for(100ms);
  }
  const std::string log = ReadText(root / "user" / "BrisaluneLog.txt");
  if (!box) {
    if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    XCloseDisplay(display);
    fs::remove_all(root);
    FAIL() << "no box appeared\nlog:\n" << log << "\nstderr:\n" << ReadText(root / "stderr.txt");
  }
  std::this_thread::sleep_for(500ms);  // drawn after it was mapped

  // Where the box is, and what the screen shows there.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, box, &attributes);
  int boxLeft = 0, boxTop = 0;
  Window child = 0;
  XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &boxLeft, &boxTop, &child);
  int width = 0, height = 0;
  const std::vector<uint8_t> screen = GrabScreen(display, width, height);
  ASSERT_FALSE(screen.empty());
  const TSnapshot shot = TSnapshot::FromTopDownRgba(width, height, screen);
  shot.WritePng("fatal_box_start_up_error");
  const auto pixel = [&](int x, int y) { return shot.At(x, height - 1 - y); };
  int background = 0, ink = 0, stripe = 0, total = 0;
  for (int y = boxTop; y < boxTop + attributes.height && y < height; ++y)
    for (int x = boxLeft; x < boxLeft + attributes.width && x < width; ++x) {
      const TSnapshotPixel p = pixel(x, y);
      ++total;
      background += p.r == 0xEE && p.g == 0xEE && p.b == 0xEE;
      ink += p.r < 0x40 && p.g < 0x40 && p.b < 0x40;
      stripe += x < boxLeft + 6 && p.r > 0xB0 && p.g < 0x40;
    }
  // A box of readable size, mostly its light face, with lines of dark text and the red edge of
  // an error.
  EXPECT_GE(attributes.width, 240);
  EXPECT_GE(attributes.height, 80);
  EXPECT_GT(background, total / 2);
  EXPECT_GT(ink, 300) << "no text";
  EXPECT_GE(stripe, 6 * (attributes.height - 2));

  // Enter closes it, and the program ends with exit code 1.
  XSetInputFocus(display, box, RevertToParent, CurrentTime);
  const KeyCode enter = XKeysymToKeycode(display, XK_Return);
  for (Bool down : {True, False}) {
    XTestFakeKeyEvent(display, enter, down, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(100ms);
  }
  for (auto end = std::chrono::steady_clock::now() + 60s; !ended && std::chrono::steady_clock::now() < end;) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(100ms);
  }
  if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
  XCloseDisplay(display);
  const std::string finalLog = ReadText(root / "user" / "BrisaluneLog.txt");
  const std::string err = ReadText(root / "stderr.txt");
  fs::remove_all(root);
  ASSERT_TRUE(ended) << "the box did not close on Enter";
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The developer's report stays in the log; the box was shown, so stderr has only that line.
  EXPECT_NE(finalLog.find("Unhandled exception: EEngineError at address "), std::string::npos) << finalLog;
  EXPECT_NE(finalLog.find("[Textures] MaxSize: MaxSize must be a power of 2 from 64 to 65536, not \"-1\""),
            std::string::npos)
      << finalLog;
  EXPECT_EQ(err.find("The details are kept in"), std::string::npos) << err;
}

}  // namespace

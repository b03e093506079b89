// Message boxes on an X display, shown as the programs show them (not headless): where a box
// goes, that it takes the keys and gives the focus back, that nothing typed while it showed
// reaches the program's queue, and that SIGTERM or SIGINT close it. The display tests are
// skipped without an X display with the XTest extension.
#include <gtest/gtest.h>

// Ours first: Xlib's macros (None, Bool, ...) would break their declarations.
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/X11MessageBox.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

TEST(MessageBoxPlace, CentredOnItsOwnerAndWhollyOnTheScreen) {
  const TBoxRect owner{40, 30, 640, 480};
  const TBoxRect nearTheEdge{900, 900, 640, 480};
  const struct Case {
    const char* label;
    int width, height;
    const TBoxRect* owner;
    TBoxRect expected;
  } cases[] = {
      {"on its owner", 400, 120, &owner, {160, 210, 400, 120}},
      {"on the screen without one", 400, 120, nullptr, {440, 452, 400, 120}},
      {"owner past the right and bottom edges", 400, 120, &nearTheEdge, {880, 904, 400, 120}},
      {"wider than its owner", 800, 120, &owner, {0, 210, 800, 120}},
      {"larger than the screen", 1400, 1100, &owner, {0, 0, 1400, 1100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TBoxRect box = PlaceMessageBox(c.width, c.height, c.owner, 1280, 1024);
    EXPECT_EQ(box.x, c.expected.x);
    EXPECT_EQ(box.y, c.expected.y);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
  }
}

// The display as the test's second client sees it.
class TDisplayTest : public testing::Test {
protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
      GTEST_SKIP() << "no X display with the XTest extension";
    // Shown as a player sees it.
    const char* headless = std::getenv("ENGINE_HEADLESS");
    if (headless) savedHeadless_ = headless;
    unsetenv("ENGINE_HEADLESS");
  }
  void TearDown() override {
    if (!savedHeadless_.empty()) setenv("ENGINE_HEADLESS", savedHeadless_.c_str(), 1);
    if (display_) XCloseDisplay(display_);
  }

  // The viewable top-level window of the box's class, or 0.
  Window FindBox() const {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XClassHint hint{};
      XWindowAttributes attributes{};
      if (XGetClassHint(display_, children[i], &hint)) {
        if (hint.res_class && std::strcmp(hint.res_class, kX11MessageBoxClass) == 0 &&
            XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
          found = children[i];
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return found;
  }
  Window WaitForBox(Clock::duration limit) const {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
      if (const Window box = FindBox()) return box;
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }
  void Rect(Window w, int& x, int& y, int& width, int& height) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, w, &attributes);
    Window child = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
  }
  Window Focus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }
  void Type(KeySym key) const {
    const KeyCode code = XKeysymToKeycode(display_, key);
    for (Bool down : {True, False}) {
      XTestFakeKeyEvent(display_, code, down, CurrentTime);
      XSync(display_, False);
      std::this_thread::sleep_for(50ms);
    }
  }

  Display* display_ = nullptr;
  std::string savedHeadless_;
};

using X11MessageBox = TDisplayTest;

// A box on the program's window: centred on it, with the keyboard. Keys typed into the window
// while the box showed (a window manager may hand the window the focus) are dropped; the focus
// goes back to the window, and keys typed after the box closed reach the program as usual.
TEST_F(X11MessageBox, TakesTheKeysAndNothingTypedMeanwhileReachesTheProgram) {
  Application().Initialize();
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
    DestroyApplication();
    GTEST_SKIP() << "SDL does not run on X11 here";
  }
  SDL_Window* window = SDL_CreateWindow("BoxOwner", 40, 30, 640, 480, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  Application().SetMainWindow(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  const Window xwindow = info.info.x11.window;
  for (const auto end = Clock::now() + 5s; Clock::now() < end;) {
    SDL_PumpEvents();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, xwindow, &attributes) && attributes.map_state == IsViewable) break;
    std::this_thread::sleep_for(20ms);
  }
  XSetInputFocus(display_, xwindow, RevertToParent, CurrentTime);
  XSync(display_, False);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  std::atomic<bool> placed{false}, focused{false}, closed{false};
  std::string where;
  std::thread user([&] {
    const Window box = WaitForBox(10s);
    if (!box) return;
    std::this_thread::sleep_for(200ms);
    int gx = 0, gy = 0, gw = 0, gh = 0, bx = 0, by = 0, bw = 0, bh = 0;
    Rect(xwindow, gx, gy, gw, gh);
    Rect(box, bx, by, bw, bh);
    where = "window " + std::to_string(gx) + "," + std::to_string(gy) + " box " + std::to_string(bx) + "," +
            std::to_string(by) + " " + std::to_string(bw) + "x" + std::to_string(bh);
    placed = std::abs((bx + bw / 2) - (gx + gw / 2)) <= 2 && std::abs((by + bh / 2) - (gy + gh / 2)) <= 2;
    focused = Focus() == box;
    // Keys typed into the program's window while the box shows.
    XSetInputFocus(display_, xwindow, RevertToParent, CurrentTime);
    for (KeySym key : {XK_a, XK_Return, XK_Down}) Type(key);
    // The box's own Enter closes it.
    XSetInputFocus(display_, box, RevertToParent, CurrentTime);
    Type(XK_Return);
    closed = true;
  });
  ShowMessageBox("A message that the test closes with Enter.", "Box test", TMessageBoxKind::Warning);
  user.join();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(placed) << where;
  EXPECT_TRUE(focused) << "the box did not take the keyboard";
  EXPECT_EQ(FindBox(), 0u);
  EXPECT_EQ(Focus(), xwindow) << "the focus did not come back";

  // Nothing of what was typed while the box showed.
  std::this_thread::sleep_for(100ms);
  SDL_PumpEvents();
  std::vector<SDL_Event> events(64);
  const int keys = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT);
  EXPECT_EQ(keys, 0);
  for (int i = 0; i < keys; ++i) ADD_FAILURE() << "event " << events[size_t(i)].type;

  // What is typed now reaches the program.
  Type(XK_b);
  bool seen = false;
  for (const auto end = Clock::now() + 3s; !seen && Clock::now() < end;) {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_b) seen = true;
  }
  EXPECT_TRUE(seen);
  Application().SetMainWindow(nullptr);
  SDL_DestroyWindow(window);
  DestroyApplication();
}

// SIGTERM or SIGINT while a box shows closes it at once; the handler that was there before
// hears of it (SDL's turns it into the loop's quit request). With no handler there, the
// process is not killed: the application is terminated instead, so the program ends through its
// own path with its own exit code. Later boxes are not shown. Each case runs in a child process
// of its own.
TEST_F(X11MessageBox, ASignalClosesTheBoxAndEndsTheProgramsLoop) {
  static std::atomic<int> heard{0};
  const struct Case {
    const char* label;
    int signal;
    bool handlerBefore;
  } cases[] = {
      {"SIGTERM, heard before", SIGTERM, true},
      {"SIGINT, heard before", SIGINT, true},
      {"SIGTERM, no handler before", SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pid_t child = fork();
    if (child == 0) {
      signal(c.signal, SIG_DFL);
      if (c.handlerBefore) signal(c.signal, [](int) { heard.fetch_add(1); });
      Application();  // exists, not initialized: terminated without a loop
      ShowMessageBox("A box that a signal closes.", "Box test", TMessageBoxKind::Error);
      if (!EndSignalledDuringBox()) _exit(10);
      if (c.handlerBefore && heard.load() != 1) _exit(11);
      if (!c.handlerBefore && !Application().Terminated()) _exit(12);
      // Not shown: it would wait for a click that never comes.
      ShowMessageBox("A later box.", "Box test", TMessageBoxKind::Error);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_NE(WaitForBox(30s), 0u);
    kill(child, c.signal);
    int status = 0;
    bool ended = false;
    for (const auto end = Clock::now() + 2s; !ended && Clock::now() < end;) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the box was still open 2 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FindBox(), 0u);
  }
}

}  // namespace

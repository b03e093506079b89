// Message boxes on an X display, shown as the programs show them (not headless): where a box
// goes, that it takes the keys and gives the focus back, that nothing typed while it showed
// reaches the program's queue, and that SIGTERM or SIGINT close it. The display tests are
// skipped without an X display with the XTest extension.
#include <gtest/gtest.h>

// Ours first: Xlib's macros (None, Bool, ...) would break their declarations.
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/X11MessageBox.h"
#include "tests/support/Snapshot.h"
#include "tests/support/X11Grab.h"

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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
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

  // Every viewable box on the display.
  std::vector<Window> Boxes() const {
    std::vector<Window> boxes;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return boxes;
    for (unsigned i = 0; i < count; ++i) {
      XClassHint hint{};
      XWindowAttributes attributes{};
      if (XGetClassHint(display_, children[i], &hint)) {
        if (hint.res_class && std::strcmp(hint.res_class, kX11MessageBoxClass) == 0 &&
            XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
          boxes.push_back(children[i]);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return boxes;
  }
  // The first of them, or 0.
  Window FindBox() const {
    const std::vector<Window> boxes = Boxes();
    return boxes.empty() ? 0 : boxes.front();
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

  void Press(KeySym key, bool down) const {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, CurrentTime);
    XSync(display_, False);
  }
  void Button(unsigned button, bool down) const {
    XTestFakeButtonEvent(display_, button, down, CurrentTime);
    XSync(display_, False);
  }
  // The window as the screen shows it.
  TSnapshot Grab(Window w) const { return GrabX11Window(display_, w); }

  Display* display_ = nullptr;
  std::string savedHeadless_;
};

// The application on X11 with a mapped, focused main window; skipped where SDL runs elsewhere.
class X11MessageBoxOnWindow : public TDisplayTest {
protected:
  void SetUp() override {
    TDisplayTest::SetUp();
    if (IsSkipped()) return;
    Application().Initialize();
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) GTEST_SKIP() << "SDL does not run on X11 here";
    window_ = SDL_CreateWindow("BoxOwner", 40, 30, 640, 480, SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    Application().SetMainWindow(window_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    xwindow_ = info.info.x11.window;
    for (const auto end = Clock::now() + 5s; Clock::now() < end;) {
      SDL_PumpEvents();
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, xwindow_, &attributes) && attributes.map_state == IsViewable) break;
      std::this_thread::sleep_for(20ms);
    }
    XSetInputFocus(display_, xwindow_, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(display_, -1, 40 + 20, 30 + 20, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(100ms);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    handler_ = Application().AddEventHandler([this](const SDL_Event& e) { events_.push_back(e); });
  }
  void TearDown() override {
    if (HasApplication()) {
      if (handler_) Application().RemoveEventHandler(handler_);
      Application().SetMainWindow(nullptr);
    }
    if (window_) SDL_DestroyWindow(window_);
    DestroyApplication();
    TDisplayTest::TearDown();
  }
  // The program's loop for a while: what reaches its event handlers lands in events_.
  void RunLoopFor(Clock::duration time) {
    for (const auto end = Clock::now() + time; Clock::now() < end;) {
      Application().ProcessMessages();
      std::this_thread::sleep_for(10ms);
    }
  }
  // Until pred holds for what reached the program, or the time is up.
  template <class Pred>
  bool RunLoopUntil(Pred pred, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
      Application().ProcessMessages();
      if (pred()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return pred();
  }
  int Count(Uint32 type, SDL_Keycode key = SDLK_UNKNOWN) const {
    return int(std::count_if(events_.begin(), events_.end(), [&](const SDL_Event& e) {
      if (e.type != type) return false;
      const bool keyEvent = type == SDL_KEYDOWN || type == SDL_KEYUP;
      return key == SDLK_UNKNOWN || (keyEvent && e.key.keysym.sym == key);
    }));
  }

  SDL_Window* window_ = nullptr;
  Window xwindow_ = 0;
  int handler_ = 0;
  std::vector<SDL_Event> events_;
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

// A key held on a box closes it once, at its release: the server's repeats neither close it
// early nor reach the program. A key still down as a box closes (Return held while its close
// button closes it) does not act in the program: its repeats are dropped until its release, and the next
// press of it reaches the program as usual.
TEST_F(X11MessageBoxOnWindow, AHeldKeyClosesTheBoxOnceAndItsRepeatsDoNotReachTheProgram) {
  XKeyboardState keyboard{};
  XGetKeyboardControl(display_, &keyboard);
  if (keyboard.global_auto_repeat != AutoRepeatModeOn) GTEST_SKIP() << "the X server does not repeat held keys";

  // Return held 1.5 s, well past the server's first repeat.
  std::atomic<bool> openWhileHeld{false};
  std::thread user([&] {
    const Window box = WaitForBox(10s);
    if (!box) return;
    XSetInputFocus(display_, box, RevertToParent, CurrentTime);
    Press(XK_Return, true);
    std::this_thread::sleep_for(1200ms);
    openWhileHeld = FindBox() == box;
    std::this_thread::sleep_for(300ms);
    Press(XK_Return, false);
  });
  ShowMessageBox("Return is held on this box.", "Box test", TMessageBoxKind::Information);
  user.join();
  EXPECT_TRUE(openWhileHeld) << "a repeat of the held key closed the box";
  RunLoopFor(500ms);
  EXPECT_EQ(Count(SDL_KEYDOWN, SDLK_RETURN), 0) << "the held key's repeats reached the program";
  events_.clear();

  // Return pressed and held in the box, which its close button closes meanwhile.
  std::thread closer([&] {
    const Window box = WaitForBox(10s);
    if (!box) return;
    XSetInputFocus(display_, box, RevertToParent, CurrentTime);
    Press(XK_Return, true);
    std::this_thread::sleep_for(100ms);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = box;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, box, False, NoEventMask, &close);
    XSync(display_, False);
  });
  ShowMessageBox("The close button closes this box while Return is held.", "Box test",
                 TMessageBoxKind::Information);
  closer.join();
  EXPECT_EQ(FindBox(), 0u);
  EXPECT_EQ(Focus(), xwindow_) << "the focus did not come back";
  // The server repeats Return into the program's window now.
  RunLoopFor(1500ms);
  Press(XK_Return, false);
  ASSERT_TRUE(RunLoopUntil([&] { return Count(SDL_KEYUP, SDLK_RETURN) > 0; }, 3s)) << "no release of Return";
  EXPECT_EQ(Count(SDL_KEYDOWN, SDLK_RETURN), 0) << "the held key's repeats reached the program";
  // A new press is the program's.
  events_.clear();
  Type(XK_Return);
  EXPECT_TRUE(RunLoopUntil([&] { return Count(SDL_KEYDOWN, SDLK_RETURN) > 0; }, 3s));
}

// A mouse button and a key held as a box appears and released while it shows: their releases
// reach the program after the box, so neither stays down there; the presses, motion and wheel
// made meanwhile do not.
TEST_F(X11MessageBoxOnWindow, ReleasesOfWhatWasHeldAsTheBoxAppearedReachTheProgram) {
  Button(1, true);
  Press(XK_a, true);
  ASSERT_TRUE(RunLoopUntil([&] { return Count(SDL_MOUSEBUTTONDOWN) > 0 && Count(SDL_KEYDOWN, SDLK_a) > 0; }, 3s));
  events_.clear();

  std::thread user([&] {
    const Window box = WaitForBox(10s);
    if (!box) return;
    std::this_thread::sleep_for(100ms);
    // The button's grab keeps the pointer's events in the program's window.
    XTestFakeMotionEvent(display_, -1, 40 + 60, 30 + 60, CurrentTime);
    Button(4, true);
    Button(4, false);
    Button(1, false);
    Press(XK_a, false);
    XSetInputFocus(display_, box, RevertToParent, CurrentTime);
    Type(XK_Return);
  });
  ShowMessageBox("A box shown while a button and a key are held.", "Box test", TMessageBoxKind::Warning);
  user.join();
  EXPECT_EQ(FindBox(), 0u);
  RunLoopFor(300ms);
  EXPECT_EQ(Count(SDL_MOUSEBUTTONUP), 1) << "the button stays down in the program";
  EXPECT_EQ(Count(SDL_KEYUP, SDLK_a), 1) << "the key stays down in the program";
  for (const Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEMOTION), Uint32(SDL_MOUSEWHEEL),
                            Uint32(SDL_KEYDOWN), Uint32(SDL_TEXTINPUT)})
    EXPECT_EQ(Count(type), 0) << "event " << type << " made while the box showed reached the program";
}

// Boxes raised on other threads while the program's loop runs (an exception on the music
// thread): one shows at a time, the second once the first is closed; the loop goes on pumping
// SDL's events meanwhile. Enter closes each, and the loop then ends as the program asks;
// SIGTERM closes the shown one, the other is not shown, and the loop ends on the quit request
// SDL made of the signal. Each case runs in a child process of its own.
TEST_F(X11MessageBox, BoxesFromOtherThreadsShowOneAtATimeWhileTheLoopRuns) {
  const struct Case {
    const char* label;
    bool bySignal;
  } cases[] = {{"closed by Enter", false}, {"ended by SIGTERM", true}};
  Application().Initialize();
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  DestroyApplication();
  if (!x11) GTEST_SKIP() << "SDL does not run on X11 here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      Application().Initialize();  // SDL's handlers turn the signals into its quit request
      std::atomic<int> returned{0};
      bool quitRequest = false;
      Application().AddEventHandler([&](const SDL_Event& e) {
        if (e.type == SDL_QUIT) quitRequest = true;
      });
      Application().SetIdleHandler([&](bool& done) {
        done = false;  // a game loop: SDL's events are pumped all along
        if (returned.load() == 2) Application().Terminate();
        SDL_Delay(5);
      });
      const auto box = [&](const char* text) {
        ShowMessageBox(text, "Box test", TMessageBoxKind::Error);
        returned.fetch_add(1);
      };
      std::thread first(box, "A box from a thread."), second(box, "Another box from a thread.");
      Application().Run();
      first.join();
      second.join();
      if (returned.load() != 2) _exit(10);
      if (c.bySignal && !(EndSignalledDuringBox() && quitRequest)) _exit(11);
      if (!c.bySignal && (EndSignalledDuringBox() || quitRequest)) _exit(12);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    bool twoAtOnce = false;
    const auto waitForOne = [&] {
      for (const auto end = Clock::now() + 30s; Clock::now() < end;) {
        const std::vector<Window> boxes = Boxes();
        twoAtOnce = twoAtOnce || boxes.size() > 1;
        if (!boxes.empty()) {
          std::this_thread::sleep_for(200ms);
          twoAtOnce = twoAtOnce || Boxes().size() > 1;
          return boxes.front();
        }
        std::this_thread::sleep_for(20ms);
      }
      return Window(0);
    };
    const Window firstBox = waitForOne();
    EXPECT_NE(firstBox, 0u) << "no box appeared";
    if (c.bySignal) {
      kill(child, SIGTERM);
    } else {
      for (int k = 0; k < 2; ++k) {
        const Window box = k == 0 ? firstBox : waitForOne();
        if (!box) break;
        XSetInputFocus(display_, box, RevertToParent, CurrentTime);
        Type(XK_Return);
        for (const auto end = Clock::now() + 5s; FindBox() == box && Clock::now() < end;)
          std::this_thread::sleep_for(20ms);
      }
    }
    int status = 0;
    bool ended = false;
    for (const auto end = Clock::now() + 5s; !ended && Clock::now() < end;) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    EXPECT_FALSE(twoAtOnce) << "two boxes showed at once";
    ASSERT_TRUE(ended) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FindBox(), 0u);
  }
}

// A box of each kind, as it shows without a window manager: its caption in bold at the top,
// beside the kind's sign in the kind's colour; the text below, the button at the bottom.
// Snapshots: message_box_<kind>.png.
TEST_F(X11MessageBox, ShowsItsCaptionAndTheSignOfItsKind) {
  const struct Case {
    const char* name;
    TMessageBoxKind kind;
    uint8_t r, g, b;  // the sign's colour
  } cases[] = {
      {"error", TMessageBoxKind::Error, 0xC6, 0x28, 0x28},
      {"warning", TMessageBoxKind::Warning, 0xF0, 0xA0, 0x00},
      {"information", TMessageBoxKind::Information, 0x1E, 0x63, 0xB0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSnapshot shot = TSnapshot::FromTopDownRgba(0, 0, {});
    std::thread user([&] {
      const Window box = WaitForBox(10s);
      if (!box) return;
      std::this_thread::sleep_for(300ms);  // drawn after it was mapped
      shot = Grab(box);
      XSetInputFocus(display_, box, RevertToParent, CurrentTime);
      Type(XK_Return);
    });
    ShowMessageBox("The settings file could not be read: the defaults are used.\nA second line of text.",
                   std::string("Caption of the ") + c.name + " box", c.kind);
    user.join();
    ASSERT_GT(shot.Width(), 0) << "no box to look at";
    shot.WritePng(std::string("message_box_") + c.name);
    // Rows from the top: At counts them from the bottom.
    const auto at = [&](int x, int y) { return shot.At(x, shot.Height() - 1 - y); };
    const auto dark = [](const TSnapshotPixel& p) { return p.r < 80 && p.g < 80 && p.b < 80; };
    // The sign: its colour in the top left corner.
    int sign = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const TSnapshotPixel p = at(x, y);
        sign += p.r == c.r && p.g == c.g && p.b == c.b;
      }
    EXPECT_GT(sign, 300) << "no sign of the kind";
    // The caption: dark ink right of the sign, above the text.
    int caption = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 60; x < shot.Width(); ++x) caption += dark(at(x, y));
    EXPECT_GT(caption, 150) << "no caption at the top";
  }
}

}  // namespace

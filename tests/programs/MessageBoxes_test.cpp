// The game's message boxes as a player meets them: the game is started on the display as a
// player starts it (not headless), and its box is found as a new top-level dialog window,
// whichever code drew it.
//  - A start-up error (a texture size no card has): the box is readable and closes on Enter,
//    and the program ends with exit code 1; or a signal ends it within 2 s with the same code.
//  - A damaged profile's warning at 640 x 480 on a 1280 x 1024 screen: the box lies on the
//    screen, centred on the game window, and takes the keys (the Enter that closes it does not
//    reach the menus); SIGINT while it shows ends the game within 2 s with exit code 0 and the
//    new profile written.
// The game leads a process group of its own, which is ended as a whole, so nothing it started
// outlives a test. Skipped without an X display with the XTest extension.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/Snapshot.h"
#include "tests/support/X11Grab.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A program folder with the shipped data; settings as the test gives them.
class TBoxFolder {
public:
  explicit TBoxFolder(const std::string& name)
      : root_(fs::temp_directory_path() / ("engine-box-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    const fs::path dist = TEST_DIST_DIR;
    fs::create_directories(root_ / "user");
    for (const char* file : {"FS.ini", "Development.ini"}) fs::copy(dist / file, root_ / file);
    fs::copy(dist / "data", root_ / "data", fs::copy_options::recursive);
    fs::copy(dist / "user" / "Engine.ini", root_ / "user" / "Engine.ini");
  }
  ~TBoxFolder() { fs::remove_all(root_); }
  TBoxFolder(const TBoxFolder&) = delete;
  TBoxFolder& operator=(const TBoxFolder&) = delete;
  const fs::path& Root() const { return root_; }
  fs::path User(const std::string& file) const { return root_ / "user" / file; }

private:
  fs::path root_;
};

// The game started on the display; it leads its own process group, ended whole at the end.
class TGame {
public:
  explicit TGame(const fs::path& root) : root_(root) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      // As a launcher starts it: whatever the test runner ignores is not passed on.
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      const int fd = open((root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
      setenv("ENGINE_BASE_DIR", root.c_str(), 1);
      unsetenv("ENGINE_HEADLESS");  // as a player starts it: boxes are shown
      setenv("ALSOFT_DRIVERS", "null", 1);
      const std::string exe = std::string(TEST_DIST_DIR) + "/Brisalune";
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // also here, so the group exists before the child runs
  }
  ~TGame() {
    if (pid_ > 0) kill(-pid_, SIGKILL);
    if (pid_ > 0 && !ended_) waitpid(pid_, &status_, 0);
  }
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;

  pid_t Pid() const { return pid_; }
  bool Ended() {
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  // Waits until the program ends or the time is up; true when it ended.
  bool WaitEnd(Clock::duration limit) {
    for (const auto end = Clock::now() + limit; !Ended() && Clock::now() < end;) std::this_thread::sleep_for(20ms);
    return Ended();
  }
  int WaitStatus() const { return status_; }
  std::string Log() const { return ReadText(root_ / "user" / "BrisaluneLog.txt"); }
  // The log and stderr, for a failure's message; read while the folder is still there.
  std::string Context() const { return "log:\n" + Log() + "\nstderr:\n" + ReadText(root_ / "stderr.txt"); }

private:
  fs::path root_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// A window the program makes and destroys while the test looks at the screen (a probe before
// its main window) only makes its look-up fail; Xlib's default handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The display, with what the tests look for on it.
class TScreen {
public:
  TScreen() : display_(XOpenDisplay(nullptr)) {
    XSetErrorHandler(IgnoreXError);
    int event = 0, error = 0, major = 0, minor = 0;
    usable_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  ~TScreen() {
    if (display_) XCloseDisplay(display_);
  }
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;
  bool Usable() const { return usable_; }
  Display* X() const { return display_; }

  std::set<Window> TopLevels() const {
    std::set<Window> windows;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return windows;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
        windows.insert(children[i]);
    }
    if (children) XFree(children);
    return windows;
  }
  // A viewable top-level dialog window that was not there before, or 0.
  Window NewDialog(const std::set<Window>& before) const {
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    for (Window w : TopLevels())
      if (!before.count(w) && Property(w, type, XA_ATOM) == std::optional<unsigned long>(dialog)) return w;
    return 0;
  }
  // The viewable top-level window whose _NET_WM_PID is pid, or 0.
  Window WindowOf(pid_t pid) const {
    const Atom netPid = XInternAtom(display_, "_NET_WM_PID", False);
    for (Window w : TopLevels())
      if (Property(w, netPid, XA_CARDINAL) == std::optional<unsigned long>(static_cast<unsigned long>(pid))) return w;
    return 0;
  }
  // The window's rectangle in screen coordinates.
  void Rect(Window w, int& x, int& y, int& width, int& height) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, w, &attributes);
    Window child = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
  }
  std::string Title(Window w) const {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, w, &name) && name) title = name;
    if (name) XFree(name);
    return title;
  }
  Window Focus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }
  void Key(KeySym key) const {
    const KeyCode code = XKeysymToKeycode(display_, key);
    for (Bool down : {True, False}) {
      XTestFakeKeyEvent(display_, code, down, CurrentTime);
      XFlush(display_);
      std::this_thread::sleep_for(100ms);
    }
  }
  bool RepeatsKeys() const {
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
  }
  void PointerTo(int x, int y) const {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
  }
  // The whole screen.
  TSnapshot Grab() const { return GrabX11Window(display_, DefaultRootWindow(display_)); }

private:
  std::optional<unsigned long> Property(Window w, Atom property, Atom type) const {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, property, 0, 1, False, type, &actual, &format, &items, &after, &data) !=
            Success ||
        !data)
      return std::nullopt;
    std::optional<unsigned long> value;
    if (format == 32 && items == 1) value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return value;
  }

  Display* display_;
  bool usable_ = false;
};

// Waits up to limit for the game's box; 0 when none came (or the game ended first).
Window WaitForBox(TScreen& screen, TGame& game, const std::set<Window>& before, Clock::duration limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end && !game.Ended();) {
    if (const Window box = screen.NewDialog(before)) {
      std::this_thread::sleep_for(500ms);  // drawn after it was mapped
      return box;
    }
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}

// What a box shows, read off the screen: whatever drew it, it has a face of one colour, text
// that stands out from it, and a button (a run of one other colour) below the text.
struct TBoxLook {
  int textPixels = 0;
  int longestButtonRun = 0;
};
TBoxLook LookAt(const TSnapshot& shot, int left, int top, int width, int height) {
  const auto pixel = [&](int x, int y) { return shot.At(x, shot.Height() - 1 - y); };
  const auto key = [](const TSnapshotPixel& p) { return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b; };
  const auto luma = [](const TSnapshotPixel& p) { return (299 * p.r + 587 * p.g + 114 * p.b) / 1000; };
  std::map<uint32_t, int> counts;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) ++counts[key(pixel(x, y))];
  const uint32_t face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                        })->first;
  const int faceLuma = (299 * int(face >> 16) + 587 * int((face >> 8) & 0xFF) + 114 * int(face & 0xFF)) / 1000;
  TBoxLook look;
  for (int y = top; y < top + height; ++y) {
    int run = 0;
    uint32_t runColour = face;
    for (int x = left; x < left + width; ++x) {
      const TSnapshotPixel p = pixel(x, y);
      if (std::abs(luma(p) - faceLuma) > 96) ++look.textPixels;
      const uint32_t k = key(p);
      run = k == runColour ? run + 1 : 1;
      runColour = k;
      if (k != face && y > top + height / 2) look.longestButtonRun = std::max(look.longestButtonRun, run);
    }
  }
  return look;
}

void ExpectReadableBox(const TScreen& screen, Window box, const std::string& snapshot) {
  int left = 0, top = 0, width = 0, height = 0;
  screen.Rect(box, left, top, width, height);
  const TSnapshot shot = screen.Grab();
  ASSERT_GT(shot.Width(), 0);
  shot.WritePng(snapshot);
  // Wholly on the screen, of a readable size.
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(left + width, shot.Width());
  EXPECT_LE(top + height, shot.Height());
  EXPECT_GE(width, 200);
  EXPECT_GE(height, 80);
  const TBoxLook look = LookAt(shot, std::max(0, left), std::max(0, top), std::min(width, shot.Width() - left),
                               std::min(height, shot.Height() - top));
  EXPECT_GT(look.textPixels, 300) << "no text";
  EXPECT_GE(look.longestButtonRun, 40) << "no button";
}

// Enter on a fatal error's box closes it, and the program ends with exit code 1.
void ExpectEnterEndsWithCodeOne(const TScreen& screen, TGame& game, Window box) {
  // Focused by hand: whichever code drew the box, Enter is meant for it.
  XSetInputFocus(screen.X(), box, RevertToParent, CurrentTime);
  screen.Key(XK_Return);
  const bool ended = game.WaitEnd(60s);
  const std::string context = game.Context();
  ASSERT_TRUE(ended) << "the box did not close on Enter\n" << context;
  ASSERT_TRUE(WIFEXITED(game.WaitStatus())) << "signal " << WTERMSIG(game.WaitStatus()) << "\n" << context;
  EXPECT_EQ(WEXITSTATUS(game.WaitStatus()), 1) << context;
}

// A signal to the game while its box shows ends it within 2 s, with exit code code.
void ExpectSignalEndsWithCode(TGame& game, int sig, int code) {
  kill(game.Pid(), sig);
  const bool ended = game.WaitEnd(2s);
  const std::string context = game.Context();
  ASSERT_TRUE(ended) << "still running 2 s after " << (sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "the signal")
                     << "\n" << context;
  ASSERT_TRUE(WIFEXITED(game.WaitStatus())) << "signal " << WTERMSIG(game.WaitStatus()) << "\n" << context;
  EXPECT_EQ(WEXITSTATUS(game.WaitStatus()), code) << context;
}

// A program folder whose settings ask for a texture size no card has: start-up fails.
void WriteBadTextureSize(const TBoxFolder& folder) {
  std::string engineIni = ReadText(fs::path(TEST_DIST_DIR) / "user" / "Engine.ini");
  const size_t at = engineIni.find("MaxSize=");
  ASSERT_NE(at, std::string::npos);
  engineIni.replace(at, engineIni.find('\n', at) - at, "MaxSize=-1");
  std::ofstream(folder.User("Engine.ini")) << engineIni;
  std::ofstream(folder.User("System.ini")) << "[WindowSettings]\nWidth=640\nHeight=480\n";
}

// Enter closes a fatal start-up error's box, and the program ends with exit code 1; the
// developer's report (class, address) is in the log, and stderr has no copy of the box.
TEST(FatalBox, AStartUpErrorShowsItsBoxAndEndsWithCodeOneOnEnter) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  TBoxFolder folder("fatal-enter");
  ASSERT_NO_FATAL_FAILURE(WriteBadTextureSize(folder));

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  const Window box = WaitForBox(screen, game, before, 180s);
  ASSERT_NE(box, 0u) << "no box appeared\n" << game.Context();
  ExpectReadableBox(screen, box, "fatal_box_start_up_error");

  ASSERT_NO_FATAL_FAILURE(ExpectEnterEndsWithCodeOne(screen, game, box));
  EXPECT_EQ(screen.NewDialog(before), 0u) << "the box outlived the program";
  const std::string log = game.Log();
  EXPECT_NE(log.find("Unhandled exception: EEngineError at address "), std::string::npos) << log;
  EXPECT_NE(log.find("[Textures] MaxSize: MaxSize must be a power of 2 from 64 to 65536, not \"-1\""),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadText(folder.Root() / "stderr.txt").find("The details are kept in"), std::string::npos) << game.Context();
}

// A launcher's SIGTERM ends the program while its fatal box shows, within 2 s, with the exit
// code the box would have given, and takes the box with it.
TEST(FatalBox, ASignalEndsTheProgramWhileItsBoxShows) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  TBoxFolder folder("fatal-signal");
  ASSERT_NO_FATAL_FAILURE(WriteBadTextureSize(folder));

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  ASSERT_NE(WaitForBox(screen, game, before, 180s), 0u) << "no box appeared\n" << game.Context();
  ASSERT_NO_FATAL_FAILURE(ExpectSignalEndsWithCode(game, SIGTERM, 1));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(screen.NewDialog(before), 0u) << "the box outlived the program";
}

// A damaged profile's warning at the default window size on a 1280 x 1024 screen: the box lies
// on the screen centred on the game window and takes the keys although the pointer is over the
// game. The Enter that closes it does not reach the menus: the main menu comes up with its first
// choice focused (the game's title names the focused control), and stays so. SIGTERM at the
// home dock then writes the new profile.
TEST(ProfileBox, ItIsCentredOnTheGameAndTheEnterThatClosesItStaysThere) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  TBoxFolder folder("profile-enter");
  // Away from the screen's centre, so a box centred on the screen would miss the window's.
  std::ofstream(folder.User("System.ini"))
      << "[WindowSettings]\nPositionX=40\nPositionY=30\nWidth=640\nHeight=480\n[General]\nProfiles=profiles.xml\n";
  std::ofstream(folder.User("profiles.xml")) << "<?xml version=\"1.0\"?>\n<Profiles><Player Id=";

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  const Window box = WaitForBox(screen, game, before, 180s);
  ASSERT_NE(box, 0u) << "no box appeared\n" << game.Context();
  const Window window = screen.WindowOf(game.Pid());
  ASSERT_NE(window, 0u) << "no game window";
  int gx = 0, gy = 0, gw = 0, gh = 0, bx = 0, by = 0, bw = 0, bh = 0;
  screen.Rect(window, gx, gy, gw, gh);
  screen.Rect(box, bx, by, bw, bh);
  EXPECT_EQ(gw, 640);
  EXPECT_EQ(gh, 480);
  EXPECT_EQ(gx, 40);
  EXPECT_EQ(gy, 30);
  EXPECT_NEAR(bx + bw / 2, gx + gw / 2, 2) << "box " << bx << "," << by << " " << bw << "x" << bh;
  EXPECT_NEAR(by + bh / 2, gy + gh / 2, 2) << "box " << bx << "," << by << " " << bw << "x" << bh;
  ExpectReadableBox(screen, box, "message_box_damaged_profile_640x480");

  // The pointer over the game, away from the box: the keys still go to the box.
  screen.PointerTo(gx + 5, gy + 5);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(screen.Focus(), box);
  screen.Key(XK_Return);
  for (const auto end = Clock::now() + 10s; screen.NewDialog(before) && Clock::now() < end;)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(screen.NewDialog(before), 0u) << "the box did not close on Enter";

  // The menus come up on their first choice and stay there.
  const auto title = [&] { return screen.Title(window); };
  for (const auto end = Clock::now() + 120s; title() != "freeride" && Clock::now() < end && !game.Ended();)
    std::this_thread::sleep_for(100ms);
  ASSERT_EQ(title(), "freeride") << game.Context();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(title(), "freeride") << "the Enter reached the menus";

  kill(game.Pid(), SIGTERM);
  const bool ended = game.WaitEnd(30s);
  const std::string context = game.Context();
  ASSERT_TRUE(ended) << context;
  ASSERT_TRUE(WIFEXITED(game.WaitStatus())) << "signal " << WTERMSIG(game.WaitStatus()) << "\n" << context;
  EXPECT_EQ(WEXITSTATUS(game.WaitStatus()), 0) << context;
  EXPECT_NE(ReadText(folder.User("profiles.xml")).find("<Player Id=\"Player\""), std::string::npos) << context;
  EXPECT_FALSE(ReadText(folder.User("profiles.xml.damaged")).empty());
}

// Return held on the damaged profile's warning, as a player leaning on the key: 1.5 s, or, when
// the box closes before, until the menus behind it are up and a second more. The box closes
// once, at the release, and none of the key's repeats reach the menus (the FREE RIDE panel does
// not open): the main menu stays on its first choice.
TEST(ProfileBox, AHeldEnterClosesItOnceAndOpensNothingBehindIt) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  if (!screen.RepeatsKeys()) GTEST_SKIP() << "the X server does not repeat held keys";
  TBoxFolder folder("profile-held");
  std::ofstream(folder.User("System.ini")) << "[WindowSettings]\nWidth=640\nHeight=480\n[General]\nProfiles=profiles.xml\n";
  std::ofstream(folder.User("profiles.xml")) << "<?xml version=\"1.0\"?>\n<Profiles><Player Id=";

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  const Window box = WaitForBox(screen, game, before, 180s);
  ASSERT_NE(box, 0u) << "no box appeared\n" << game.Context();
  const Window window = screen.WindowOf(game.Pid());
  ASSERT_NE(window, 0u) << "no game window";
  EXPECT_EQ(screen.Focus(), box);
  const auto title = [&] { return screen.Title(window); };

  const KeyCode enter = XKeysymToKeycode(screen.X(), XK_Return);
  XTestFakeKeyEvent(screen.X(), enter, True, CurrentTime);
  XFlush(screen.X());
  const auto pressed = Clock::now();
  bool closedWhileHeld = false;
  for (;;) {
    std::this_thread::sleep_for(50ms);
    const bool open = screen.NewDialog(before) != 0;
    closedWhileHeld = closedWhileHeld || !open;
    if (open && Clock::now() - pressed >= 1500ms) break;
    if (!open && title() == "freeride") {
      std::this_thread::sleep_for(1s);
      break;
    }
    if (Clock::now() - pressed > 120s || game.Ended()) break;
  }
  XTestFakeKeyEvent(screen.X(), enter, False, CurrentTime);
  XFlush(screen.X());
  EXPECT_FALSE(closedWhileHeld) << "a repeat of the held key closed the box";
  for (const auto end = Clock::now() + 10s; screen.NewDialog(before) && Clock::now() < end;)
    std::this_thread::sleep_for(50ms);
  ASSERT_EQ(screen.NewDialog(before), 0u) << "the box did not close on the release";

  for (const auto end = Clock::now() + 120s; title() != "freeride" && Clock::now() < end && !game.Ended();)
    std::this_thread::sleep_for(100ms);
  ASSERT_EQ(title(), "freeride") << game.Context();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(title(), "freeride") << "the held Enter's repeats reached the menus";
}

// Ctrl+C in the terminal while the damaged profile's warning shows: the game ends within 2 s
// with exit code 0, as after the box's OK and a clean exit, with the new profile written and
// the damaged one kept aside.
TEST(ProfileBox, ASignalEndsTheGameWhileItShowsAndTheNewProfileIsWritten) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  TBoxFolder folder("profile-signal");
  std::ofstream(folder.User("System.ini")) << "[WindowSettings]\nWidth=640\nHeight=480\n[General]\nProfiles=profiles.xml\n";
  const std::string damaged = "<?xml version=\"1.0\"?>\n<Profiles><Player Id=";
  std::ofstream(folder.User("profiles.xml")) << damaged;

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  ASSERT_NE(WaitForBox(screen, game, before, 180s), 0u) << "no box appeared\n" << game.Context();
  ASSERT_NO_FATAL_FAILURE(ExpectSignalEndsWithCode(game, SIGINT, 0));
  const std::string context = game.Context();
  EXPECT_NE(ReadText(folder.User("profiles.xml")).find("<Player Id=\"Player\""), std::string::npos) << context;
  EXPECT_EQ(ReadText(folder.User("profiles.xml.damaged")), damaged);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(screen.NewDialog(before), 0u) << "the box outlived the program";
}

// A game folder without its GUI file: the menus are the way to play, so the start stops with
// the fatal box naming the file, as for any other missing data file; Enter ends the program
// with exit code 1.
TEST(FatalBox, AMissingGuiFileStopsTheStartWithItsBox) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  TBoxFolder folder("fatal-no-ui");
  for (const auto& entry : fs::recursive_directory_iterator(folder.Root() / "data"))
    if (entry.path().filename() == "UI.xml") fs::remove(entry.path());
  std::ofstream(folder.User("System.ini")) << "[WindowSettings]\nWidth=640\nHeight=480\n";

  const std::set<Window> before = screen.TopLevels();
  TGame game(folder.Root());
  const Window box = WaitForBox(screen, game, before, 180s);
  ASSERT_NE(box, 0u) << "no box appeared\n" << game.Context();
  ExpectReadableBox(screen, box, "fatal_box_missing_gui_file");
  ASSERT_NO_FATAL_FAILURE(ExpectEnterEndsWithCodeOne(screen, game, box));
  const std::string context = game.Context();
  EXPECT_NE(game.Log().find("File not found: UI.xml"), std::string::npos) << context;
  EXPECT_EQ(game.Log().find("Session started"), std::string::npos) << context;
}

// A signal while a warning shows early in the start (a window size of 0 in System.ini), before
// the game chose a player: the program ends within 2 s, loading nothing more, and a good
// profile is left byte for byte as it was, however often that happens.
TEST(ProfileBox, ASignalDuringAnEarlyWarningLeavesAGoodProfileAsItWas) {
  TScreen screen;
  if (!screen.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  const std::string good = ReadText(fs::path(TEST_DIST_DIR) / "user" / "profiles.xml");
  ASSERT_NE(good.find("<Player"), std::string::npos);
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    TBoxFolder folder("early-signal");
    std::ofstream(folder.User("System.ini")) << "[WindowSettings]\nWidth=0\nHeight=480\n[General]\nProfiles=profiles.xml\n";
    std::ofstream(folder.User("profiles.xml"), std::ios::binary) << good;

    const std::set<Window> before = screen.TopLevels();
    TGame game(folder.Root());
    ASSERT_NE(WaitForBox(screen, game, before, 180s), 0u) << "no box appeared\n" << game.Context();
    ASSERT_NO_FATAL_FAILURE(ExpectSignalEndsWithCode(game, sig, 0));
    const std::string context = game.Context();
    EXPECT_EQ(ReadText(folder.User("profiles.xml")), good) << context;
    const std::string log = game.Log();
    EXPECT_NE(log.find("Start-up ended by a signal"), std::string::npos) << context;
    EXPECT_EQ(log.find("Session started"), std::string::npos) << context;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(screen.NewDialog(before), 0u) << "the box outlived the program";
  }
}

}  // namespace

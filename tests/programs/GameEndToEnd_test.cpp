// The game played as a real process on the virtual display, with real mouse clicks and keys
// injected into its window and a fixed frame time: main menu -> "CUP RACE" -> race 1 (the one
// selected) -> "GO!" -> a one-lap race (the human's craft drives itself through the program's
// test switch) -> results -> Enter back to the menus -> "EXIT" -> "YES", and the program ends by
// itself with exit code 0; a test-switch race leaves no record in the player's profile. Each
// step waits on the program's log. Skipped without an X display.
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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "game/race/RaceTrackFile.h"
#include "platform/IniFile.h"
#include "tests/programs/ProgramTestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kTitle = "BrisaluneEndToEnd";

int Occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The game in a copy of the built program folder, run as a child process; killed if the test
// ends before it does.
class GameProcess {
public:
  GameProcess() {
    root_ = fs::temp_directory_path() / ("engine-e2e-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path dist = TEST_DIST_DIR;
    fs::create_directories(root_ / "user");
    for (const char* file : {"FS.ini", "Development.ini"}) fs::copy(dist / file, root_ / file);
    fs::copy(dist / "data", root_ / "data", fs::copy_options::recursive);
    for (const char* file : {"Engine.ini", "profiles.xml"}) fs::copy(dist / "user" / file, root_ / "user" / file);
    {
      // Shadows off, as a player may set them: what is tested here is the way through the game,
      // and every frame of it is drawn.
      TIniFile engine((root_ / "user" / "Engine.ini").string());
      engine.WriteString("Shadows", "UseQuality", "ShadowsOff");
    }
    std::ofstream(root_ / "user" / "System.ini")
        << "[WindowSettings]\nHideCursor=0\nPositionX=0\nPositionY=0\nWidth=320\nHeight=240\nFullscreen=0\n"
        << "Title=" << kTitle << "\n[General]\nProfiles=profiles.xml\n";
    // Race 1 on a small oval on the open water, so its lap is short.
    TOvalTrack track;
    track.centreY = -235.0f;
    track.radiusX = track.radiusY = 35.0f;
    track.buoyInset = 15.0f;
    std::ofstream(root_ / "data" / "Race1.xml", std::ios::trunc) << OvalTrackGameScene(track);
  }
  ~GameProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }
  const fs::path& Root() const { return root_; }
  std::string Log() const { return ReadText(root_ / "user" / "BrisaluneLog.txt"); }

  void Start() {
    const std::string exe = std::string(TEST_DIST_DIR) + "/Brisalune";
    const std::string errPath = (root_ / "stderr.txt").string();
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
      setenv("ENGINE_BASE_DIR", root_.c_str(), 1);
      unsetenv("ENGINE_HEADLESS");  // a real window on the display
      // Frames of 0.1 s: a frame's logic steps all see the craft where the frame's physics left
      // it, so longer frames could carry a craft's front and rear over a gate line unseen.
      setenv("ENGINE_FIXED_DT", "0.1", 1);
      setenv("BRISALUNE_TEST_SELF_RACE", "1", 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // True once the program has ended (its status kept).
  bool Ended() {
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }
  int WaitStatus() const { return status_; }
  pid_t Pid() const { return pid_; }

private:
  fs::path root_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

// The pointer and keyboard of the display, worked through XTest on one window.
class Injector {
public:
  Injector() : display_(XOpenDisplay(nullptr)) {}
  ~Injector() {
    if (display_) XCloseDisplay(display_);
  }
  bool Usable() {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  // The mapped top-level window of process pid (named in its _NET_WM_PID), if there is one yet.
  // Not found by its title: the game shows the focused menu control's name there.
  bool Find(pid_t pid) {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    window_ = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
    const Atom netPid = XInternAtom(display_, "_NET_WM_PID", False);
    for (unsigned i = 0; i < count && !window_; ++i) {
      XWindowAttributes attributes{};
      if (OwnedBy(children[i], netPid, pid) && XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        window_ = children[i];
    }
    if (children) XFree(children);
    return window_ != 0;
  }
  // A left click at a point of the 800 x 600 design, stretched over the window where it is now.
  void Click(float x, float y) {
    XWindowAttributes attributes{};
    Window child = 0;
    int left = 0, top = 0;
    XGetWindowAttributes(display_, window_, &attributes);
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &left, &top, &child);
    Focus();
    XTestFakeMotionEvent(display_, -1, left + int(x * float(attributes.width) / 800.0f),
                         top + int(y * float(attributes.height) / 600.0f), CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(150ms);
    for (Bool down : {True, False}) {
      XTestFakeButtonEvent(display_, 1, down, CurrentTime);
      XFlush(display_);
      std::this_thread::sleep_for(150ms);
    }
  }
  void PressEnter() {
    Focus();
    const KeyCode code = XKeysymToKeycode(display_, XK_Return);
    for (Bool down : {True, False}) {
      XTestFakeKeyEvent(display_, code, down, CurrentTime);
      XFlush(display_);
      std::this_thread::sleep_for(150ms);
    }
  }

private:
  bool OwnedBy(Window window, Atom property, pid_t pid) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) != Success || !data)
      return false;
    const bool same = format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
    XFree(data);
    return same;
  }
  // No window manager on the virtual display: the keys go where the focus is put.
  void Focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XFlush(display_);
  }
  Display* display_;
  Window window_ = 0;
};

// Polls until done() or the program ends or the time is up; true when done() held.
bool WaitFor(GameProcess& game, std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    if (game.Ended()) return done();
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

// Repeats act() and waits up to `each` for done(), until done() or the time is up: a click that
// came while the screen was still changing is given again.
bool RetryUntil(GameProcess& game, std::chrono::seconds limit, std::chrono::seconds each,
                const std::function<void()>& act, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && !game.Ended()) {
    act();
    if (WaitFor(game, each, done)) return true;
  }
  return done();
}

TEST(GameEndToEnd, MenusRaceResultsAndExitWithTheMouse) {
  Injector input;
  if (!input.Usable()) GTEST_SKIP() << "no X display with the XTest extension";
  GameProcess game;
  game.Start();
  const auto logHas = [&](const std::string& needle, int times = 1) {
    return Occurrences(game.Log(), needle) >= times;
  };
  const auto context = [&] { return game.Log() + "\nstderr:\n" + ReadText(game.Root() / "stderr.txt"); };

  ASSERT_TRUE(WaitFor(game, 180s, [&] { return logHas("Engine: Run "); })) << context();
  ASSERT_TRUE(logHas("Game: Session started: home")) << context();
  ASSERT_TRUE(WaitFor(game, 60s, [&] { return input.Find(game.Pid()); })) << "no window of the game's process";

  // "CUP RACE", then "GO!" on the race menu (race 1 is selected) until the race starts. A click
  // is given again only after the switch had time to happen: each request starts the curtain's
  // fade anew.
  ASSERT_TRUE(RetryUntil(
      game, 240s, 1s,
      [&] {
        input.Click(150, 231);
        RetryUntil(game, 40s, 4s, [&] { input.Click(695, 537); },
                   [&] { return logHas("Game: Session started: race"); });
      },
      [&] { return logHas("Game: Session started: race"); }))
      << context();

  // One lap by itself; then Enter on the results goes home to the menus.
  ASSERT_TRUE(WaitFor(game, 480s, [&] { return logHas("Game: Race finished: place "); })) << context();
  ASSERT_TRUE(RetryUntil(game, 120s, 4s, [&] { input.PressEnter(); },
                         [&] { return logHas("Game: Session started: home", 2); }))
      << context();

  // "EXIT", then "YES" in its dialog: the program ends by itself.
  ASSERT_TRUE(RetryUntil(
      game, 120s, 3s,
      [&] {
        input.Click(150, 431);
        input.Click(98, 418);
      },
      [&] { return game.Ended(); }))
      << context();
  ASSERT_TRUE(WIFEXITED(game.WaitStatus())) << "signal " << WTERMSIG(game.WaitStatus()) << "\n" << context();
  EXPECT_EQ(WEXITSTATUS(game.WaitStatus()), 0) << context();

  // One race, between two home sessions, and nothing failed.
  const std::string log = game.Log();
  const size_t race = log.find("Game: Session started: race");
  const size_t finished = log.find("Game: Race finished: place ");
  const size_t home = log.find("Game: Session started: home", finished);
  EXPECT_LT(log.find("Game: Session started: home"), race) << log;
  EXPECT_LT(race, finished) << log;
  EXPECT_NE(home, std::string::npos) << log;
  EXPECT_EQ(Occurrences(log, "Game: Session started: race"), 1) << log;
  EXPECT_EQ(Occurrences(log, "Game: Race finished: place "), 1) << log;
  // The frame times the player saw, counted over the race.
  const size_t frameTimes = log.find("Game: Race frame times: ", finished);
  ASSERT_NE(frameTimes, std::string::npos) << log;
  EXPECT_NE(log.find(" frames: median ", frameTimes), std::string::npos) << log.substr(frameTimes, 200);
  EXPECT_EQ(log.find("could not start"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(game.Root() / "user" / "ExceptionLog.txt"));

  // The race of the test switch is not the player's: the profile keeps no record of it.
  const std::string profile = ReadText(game.Root() / "user" / "profiles.xml");
  EXPECT_EQ(profile.find("<Race Id=\"1\""), std::string::npos) << profile;
  EXPECT_NE(profile.find("<Player Id=\"Player\">"), std::string::npos) << profile;
}

}  // namespace

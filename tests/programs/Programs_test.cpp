// Each program started as a real process in a temporary program folder: it starts in order,
// runs frames, and SIGTERM ends it cleanly; a missing settings file or a missing display ends it
// with exit code 1. And the program folder the build assembles keeps the player's settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/programs/ProgramTestSupport.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class ProgramFolder {
public:
  explicit ProgramFolder(const std::string& tag) {
    root_ = fs::temp_directory_path() / ("engine-program-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(root_);
    WriteText(root_ / "FS.ini", "[Path]\ndata\n");
    WriteText(root_ / "Development.ini", "[Editor]\n");
    WriteText(root_ / "user" / "System.ini", "[WindowSettings]\nWidth=320\nHeight=240\nTitle=Test\n");
    WriteText(root_ / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=0\n"
              "[QuadtreeScene]\nSceneWidth=1024\nSceneHeight=256\nSegmentsWidth=8\n");
  }
  ~ProgramFolder() { fs::remove_all(root_); }
  const fs::path& Root() const { return root_; }
  // The data, search paths, start settings and engine settings the build ships (the editor loads a venue).
  void UseShippedData() {
    const fs::path dist = TEST_DIST_DIR;
    for (const char* file : {"FS.ini", "Development.ini"})
      fs::copy(dist / file, root_ / file, fs::copy_options::overwrite_existing);
    fs::copy(dist / "data", root_ / "data", fs::copy_options::recursive);
    fs::copy(dist / "user" / "Engine.ini", root_ / "user" / "Engine.ini", fs::copy_options::overwrite_existing);
  }

private:
  fs::path root_;
};

struct RunResult {
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
};

// Starts the program with its base folder pointed at `folder` and its stderr in
// folder/stderr.txt; with `terminate`, waits until the log shows the frame loop running, lets
// it run, then sends SIGTERM. Without `headless` it runs as a player would, with no display.
// prepareChild runs in the child before the program starts; when it fails the child ends with
// kChildNotPrepared.
constexpr int kChildNotPrepared = 77;
RunResult RunProgram(const std::string& name, const fs::path& folder, bool terminate, bool headless = true,
                     const std::function<bool()>& prepareChild = nullptr) {
  std::string exe = std::string(TEST_DIST_DIR) + "/" + name;
  const std::string errPath = (folder / "stderr.txt").string();
  pid_t pid = fork();
  if (pid == 0) {
    if (prepareChild && !prepareChild()) _exit(kChildNotPrepared);
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    setenv("ENGINE_BASE_DIR", folder.c_str(), 1);
    if (headless) {
      setenv("ENGINE_HEADLESS", "1", 1);
    } else {
      unsetenv("ENGINE_HEADLESS");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
    }
    setenv("ENGINE_FIXED_DT", "0.01", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fs::path log = folder / "user" / (name + "Log.txt");
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  int status = 0;
  bool done = false;
  if (terminate) {
    // Wait for the message loop to start, then let frames run.
    while (elapsed() < std::chrono::seconds(60)) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        done = true;
        break;
      }
      if (ReadText(log).find("Engine: Run ") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      kill(pid, SIGTERM);
    }
  }
  while (!done && elapsed() < std::chrono::seconds(90)) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      done = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RunResult r;
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return r;
  }
  r.exited = WIFEXITED(status);
  r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

// True when every needle occurs in text, in the given order.
bool InOrder(const std::string& text, const std::vector<std::string>& needles, std::string& missing) {
  size_t pos = 0;
  for (const std::string& n : needles) {
    size_t at = text.find(n, pos);
    if (at == std::string::npos) {
      missing = n;
      return false;
    }
    pos = at + n.size();
  }
  return true;
}

class Programs : public ::testing::TestWithParam<const char*> {};

TEST_P(Programs, StartsRunsFramesAndEndsOnSigterm) {
  const std::string name = GetParam();
  ProgramFolder folder(name);
  folder.UseShippedData();
  RunResult r = RunProgram(name, folder.Root(), true);
  std::string log = ReadText(folder.Root() / "user" / (name + "Log.txt"));
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << log;
  EXPECT_EQ(r.exitCode, 0) << log;
  // The first line names this build's day and version.
  EXPECT_THAT(log.substr(0, log.find('\n')),
              testing::MatchesRegex("System: Build [0-9]{4}-[0-9]{2}-[0-9]{2}, version [0-9]+\\.[0-9]+\\.[0-9]+"));
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"Engine: Starting, GraphicVersion=0.9 18.4.2007",
                       "Engine: Starting, PhysicsVersion=0.9 18.4.2007", "Engine: Starting, SoundVersion=0.7 10.4.2007",
                       "ObjectRenderer: Renderer: ", "ObjectRenderer: Vendor: ", "ObjectRenderer: GLExtensions: ",
                       "ObjectRenderer: GL version=", "TextureManager: Initialized, MaxSize=",
                       "SoundManager: === Initializing Sound Engine ===", "SoundManager: Opened Device: ",
                       "SoundManager: === Sound Engine initialized ===", "Engine: Run "},
                      missing))
      << "missing " << missing << " in\n"
      << log;
  EXPECT_FALSE(fs::exists(folder.Root() / "user" / "ExceptionLog.txt"));
  // The game opens the home dock before it runs.
  if (name == "Brisalune") {
    EXPECT_TRUE(InOrder(log, {"Game: Session started: home", "Engine: Run "}, missing)) << log;
  }
  // The tools load the venue and the game scene their start settings name before they run.
  if (name != "Brisalune") {
    EXPECT_TRUE(InOrder(log, {"SceneBuilder: === BuildScene ends ===", "Engine: Run "}, missing)) << log;
  }
}

// A settings file missing from the user folder ends the program with exit code 1, the
// "File not found" line in the log and a copy of the log.
class MissingSettings : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(MissingSettings, EndsWithExitCodeOneAndACrashCopy) {
  const std::string name = std::get<0>(GetParam());
  const std::string file = std::get<1>(GetParam());
  ProgramFolder folder(name + "-no-" + file);
  if (name == "Brisalune") folder.UseShippedData();  // the game reads its data before the engine starts
  fs::remove(folder.Root() / "user" / file);
  RunResult r = RunProgram(name, folder.Root(), false);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1);
  std::string log = ReadText(folder.Root() / "user" / (name + "Log.txt"));
  // The whole path it was looked for at.
  EXPECT_NE(log.find("File not found: " + (folder.Root() / "user" / file).string()), std::string::npos) << log;
  EXPECT_NE(log.find("Unhandled exception: "), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(folder.Root() / "user" / "ExceptionLog.txt"));
  // Nothing ran past the failed step.
  EXPECT_EQ(log.find("Engine: Run "), std::string::npos) << log;
}

// Without a display (and not headless) a program does not run unseen: it ends at start-up
// with exit code 1 and says why on stderr, once.
TEST(NoDisplay, StartUpEndsWithACleanErrorOnStderr) {
  ProgramFolder folder("Brisalune-no-display");
  folder.UseShippedData();  // the game reads its data before it opens the window
  RunResult r = RunProgram("Brisalune", folder.Root(), false, false);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1);
  const std::string err = ReadText(folder.Root() / "stderr.txt");
  const std::string needle = "no display to show the window on";
  const size_t first = err.find(needle);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(needle, first + 1), std::string::npos) << err;
}

// Replaces the first occurrence of from in a file of the program folder.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadText(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  WriteText(file, text);
}

// A damaged data file stops the game at start-up with exit code 1 and a message that says
// which file is broken, and where in it.
TEST(DamagedData, StartUpEndsNamingTheFile) {
  const struct {
    const char* tag;
    const char* file;  // in the program folder
    const char* from;
    const char* to;
    const char* said;  // in the log
  } cases[] = {
      {"segments", "user/Engine.ini", "SegmentsWidth=16", "SegmentsWidth=12",
       "Engine.ini, [QuadtreeScene] SegmentsWidth: SegmentsWidth must be power of 2 (1, 2, 4, 8, ..., 256), not \"12\""},
      {"skins", "data/Game.ini", "SkinTh1=0", "SkinTh1=first",
       "Game.ini, [PWC1] SkinTh1: 'first' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ProgramFolder folder(std::string("Brisalune-damaged-") + c.tag);
    folder.UseShippedData();
    Edit(folder.Root() / c.file, c.from, c.to);
    RunResult r = RunProgram("Brisalune", folder.Root(), false);
    const std::string log = ReadText(folder.Root() / "user" / "BrisaluneLog.txt");
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1) << log;
    EXPECT_NE(log.find((folder.Root() / c.file).string()), std::string::npos) << log;
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
  }
}

// Without a sound device the game cannot start, and says how to start it without sound.
TEST(DamagedData, NoSoundDeviceNamesTheSettingThatPlaysWithoutSound) {
  ProgramFolder folder("Brisalune-no-sound");
  folder.UseShippedData();
  // A sound library with no driver to open a device with.
  RunResult r = RunProgram("Brisalune", folder.Root(), false, true, [] {
    return setenv("ALSOFT_DRIVERS", "no-such-driver", 1) == 0;
  });
  const std::string log = ReadText(folder.Root() / "user" / "BrisaluneLog.txt");
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1) << log;
  EXPECT_NE(log.find("can't open preferred device. To play without sound, set Disabled=1 under [Sound] in " +
                     (folder.Root() / "user" / "Engine.ini").string()),
            std::string::npos)
      << log;
}

// When the home dock itself cannot start, the game says why and ends with exit code 1 the
// normal way: the loop stops and the process ends as on any exit. A process ended from inside
// the session through exit() runs the exit-time checks instead: the sound library complains of
// its open device, and in the test build the leak checker reports what the program keeps.
TEST(DamagedData, AHomeDockThatCannotStartEndsTheGameNormally) {
  ProgramFolder folder("Brisalune-no-home");
  folder.UseShippedData();
  Edit(folder.Root() / "data" / "Ride.xml", "Name=\"CameraMain\"", "Name=\"CameraGone\"");
  RunResult r = RunProgram("Brisalune", folder.Root(), false);
  const std::string log = ReadText(folder.Root() / "user" / "BrisaluneLog.txt");
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1) << log;
  EXPECT_NE(log.find("The session could not start: "), std::string::npos) << log;
  EXPECT_NE(log.find("CameraMain"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(folder.Root() / "user" / "ExceptionLog.txt"));
  const std::string err = ReadText(folder.Root() / "stderr.txt");
  EXPECT_EQ(err.find("alc_cleanup"), std::string::npos) << err;
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
}

// The profile is the game's own file: a missing one is a new player, a damaged one is moved
// aside beside it and the player is told once, naming both files; the game starts either way,
// and SIGTERM at the home dock, a clean exit, writes the new profile. One that cannot be opened
// (here a folder of that name) is left alone, and the player is told what is wrong.
TEST(Profiles, AMissingOrDamagedProfileDoesNotLockThePlayerOut) {
  const std::string shipped = ReadText(fs::path(TEST_DIST_DIR) / "user" / "profiles.xml");
  ASSERT_FALSE(shipped.empty());
  enum Kind { Missing, Damaged, Unreadable };
  for (const Kind kind : {Missing, Damaged, Unreadable}) {
    const char* label = kind == Missing ? "missing" : kind == Damaged ? "truncated" : "a folder";
    SCOPED_TRACE(label);
    ProgramFolder folder(std::string("Brisalune-profile-") + (kind == Missing ? "none" : kind == Damaged ? "damaged" : "folder"));
    folder.UseShippedData();
    std::ofstream(folder.Root() / "user" / "System.ini", std::ios::app) << "[General]\nProfiles=profiles.xml\n";
    const fs::path profile = folder.Root() / "user" / "profiles.xml";
    const std::string truncated = shipped.substr(0, shipped.size() / 2);
    if (kind == Damaged) WriteText(profile, truncated);
    if (kind == Unreadable) fs::create_directory(profile);
    RunResult r = RunProgram("Brisalune", folder.Root(), true);
    const std::string log = ReadText(folder.Root() / "user" / "BrisaluneLog.txt");
    const std::string err = ReadText(folder.Root() / "stderr.txt");
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << log;
    EXPECT_EQ(r.exitCode, 0) << log;
    std::string missing;
    EXPECT_TRUE(InOrder(log, {"Game: Session started: home", "Engine: Run "}, missing)) << log;
    EXPECT_FALSE(fs::exists(folder.Root() / "user" / "ExceptionLog.txt"));
    if (kind == Unreadable) {
      EXPECT_TRUE(fs::is_directory(profile));
      EXPECT_TRUE(fs::is_empty(profile));
      const std::string told = "Your profile " + profile.string() + " cannot be opened: it is a folder";
      const size_t first = err.find(told);
      ASSERT_NE(first, std::string::npos) << err;
      EXPECT_EQ(err.find(told, first + 1), std::string::npos) << err;
      EXPECT_EQ(err.find("File not found"), std::string::npos) << err;
      continue;
    }
    // Written at the exit the signal asked for.
    const std::string written = ReadText(profile);
    EXPECT_NE(written.find("<Player Id=\"Player\""), std::string::npos) << written << "\n" << log;
    if (kind == Missing) {
      EXPECT_NE(log.find("No profiles file " + profile.string() + " yet: a new player"), std::string::npos) << log;
      EXPECT_FALSE(fs::exists(profile.string() + ".damaged"));
      continue;
    }
    EXPECT_EQ(ReadText(profile.string() + ".damaged"), truncated);
    // Told once (headless, the box's words are on stderr), with both names.
    const std::string told = "Your profile " + profile.string() + " could not be read";
    const size_t first = err.find(told);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(told, first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("kept as " + profile.string() + ".damaged"), std::string::npos) << err;
  }
}

// An installed game sits in a folder it may not write to: with no caches anywhere and the data
// folder read-only, the game makes its wave frames and ground heights into user/cache and
// starts as usual.
TEST(ReadOnlyData, GameStartsAndKeepsItsCachesInTheUserFolder) {
  ProgramFolder folder("Brisalune-read-only");
  folder.UseShippedData();
  const fs::path data = folder.Root() / "data";
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.path().extension() == ".cache") fs::remove(entry.path());
  std::vector<std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(data)) before.push_back(entry.path().string());
  // As root, permissions do not stop writes: the child mounts the folder read-only in a mount
  // namespace of its own instead.
  const bool root = geteuid() == 0;
  if (!root) fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
  RunResult r = RunProgram("Brisalune", folder.Root(), true, true, [&] {
    if (!root) return true;
    const std::string path = data.string();
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(path.c_str(), path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
           access(path.c_str(), W_OK) != 0;
  });
  if (!root) fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
  if (r.exited && r.exitCode == kChildNotPrepared) GTEST_SKIP() << "no way to make a read-only folder here";
  const std::string log = ReadText(folder.Root() / "user" / "BrisaluneLog.txt");
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << log;
  EXPECT_EQ(r.exitCode, 0) << log;
  std::string missing;
  EXPECT_TRUE(InOrder(log, {"Game: Session started: home", "Engine: Run "}, missing)) << log;
  EXPECT_FALSE(fs::exists(folder.Root() / "user" / "ExceptionLog.txt"));
  EXPECT_TRUE(fs::exists(folder.Root() / "user" / "cache" / "waves.cache")) << log;
  bool groundCached = false;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Root() / "user" / "cache"))
    groundCached |= entry.path().filename() == "ground.cache";
  EXPECT_TRUE(groundCached) << log;
  std::vector<std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(data)) after.push_back(entry.path().string());
  EXPECT_EQ(after, before) << "the program wrote into its data";
}

// ---- The program folder the build assembles: data refreshed, the player's settings kept ----

// What the build runs to assemble the program folder.
int Assemble(const fs::path& source, const fs::path& dest) {
  const std::string command = std::string("\"") + CMAKE_COMMAND_PATH + "\" -DSOURCE=\"" + source.string() +
                              "\" -DDEST=\"" + dest.string() + "\" -P \"" + DIST_SCRIPT_PATH + "\"";
  return std::system(command.c_str());
}

TEST(ProgramFolder, RebuildKeepsThePlayersSettingsAndRefreshesTheData) {
  const fs::path root = fs::temp_directory_path() / ("engine-dist-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path source = root / "data", dist = root / "dist";
  WriteText(source / "FS.ini", "[Path]\ndata\n");
  WriteText(source / "user" / "System.ini", "[WindowSettings]\nWidth=640\n");
  WriteText(source / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=1\n");
  WriteText(source / "data" / "Nature.xml", "<Nature v=\"1\"/>");

  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=640\n");
  EXPECT_EQ(ReadText(dist / "data" / "Nature.xml"), "<Nature v=\"1\"/>");

  // The player changes the window size; the sources change too; then the program is rebuilt.
  WriteText(dist / "user" / "System.ini", "[WindowSettings]\nWidth=1024\n");
  WriteText(source / "user" / "System.ini", "[WindowSettings]\nWidth=800\n");
  WriteText(source / "user" / "Game.ini", "[General]\n");
  WriteText(source / "data" / "Nature.xml", "<Nature v=\"2\"/>");
  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=1024\n");
  EXPECT_EQ(ReadText(dist / "user" / "Engine.ini"), "[ObjectRenderer]\nWaitVerticalBlank=1\n");
  EXPECT_EQ(ReadText(dist / "user" / "Game.ini"), "[General]\n");  // a new settings file is installed
  EXPECT_EQ(ReadText(dist / "data" / "Nature.xml"), "<Nature v=\"2\"/>");

  // A settings file the player deleted comes back with the shipped values.
  fs::remove(dist / "user" / "System.ini");
  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=800\n");
  fs::remove_all(root);
}

// The editor saves into the program folder: a rebuild keeps that save and says so, refreshes
// the data nobody changed, and a deleted save comes back as the source's.
TEST(ProgramFolder, ASaveInTheProgramFolderSurvivesARebuild) {
  const fs::path root = fs::temp_directory_path() / ("engine-dist-save-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path source = root / "data", dist = root / "dist", log = root / "assemble.txt";
  WriteText(source / "data" / "Race1.xml", "<GameScene v=\"1\"/>");
  WriteText(source / "data" / "Ride.xml", "<GameScene v=\"1\"/>");
  auto assemble = [&] {
    const std::string command = std::string("\"") + CMAKE_COMMAND_PATH + "\" -DSOURCE=\"" + source.string() +
                                "\" -DDEST=\"" + dist.string() + "\" -P \"" + DIST_SCRIPT_PATH + "\" > \"" +
                                log.string() + "\" 2>&1";
    return std::system(command.c_str());
  };
  ASSERT_EQ(assemble(), 0);
  EXPECT_EQ(ReadText(dist / "data" / "Race1.xml"), "<GameScene v=\"1\"/>");

  // The designer saves Race1 in the program folder; the sources of both scenes change.
  WriteText(dist / "data" / "Race1.xml", "<GameScene saved=\"1\"/>");
  WriteText(source / "data" / "Race1.xml", "<GameScene v=\"2\"/>");
  WriteText(source / "data" / "Ride.xml", "<GameScene v=\"2\"/>");
  for (int build = 0; build < 2; ++build) {
    ASSERT_EQ(assemble(), 0);
    EXPECT_EQ(ReadText(dist / "data" / "Race1.xml"), "<GameScene saved=\"1\"/>") << build;
    EXPECT_EQ(ReadText(dist / "data" / "Ride.xml"), "<GameScene v=\"2\"/>");
    const std::string said = ReadText(log);
    EXPECT_NE(said.find("Kept " + (dist / "data" / "Race1.xml").string()), std::string::npos) << said;
    EXPECT_EQ(said.find("Ride.xml"), std::string::npos) << said;
  }

  // Copied back into the sources, the save is the shipped version and is quiet again.
  WriteText(source / "data" / "Race1.xml", "<GameScene saved=\"1\"/>");
  ASSERT_EQ(assemble(), 0);
  EXPECT_EQ(ReadText(log).find("Kept"), std::string::npos) << ReadText(log);
  WriteText(source / "data" / "Race1.xml", "<GameScene v=\"3\"/>");
  ASSERT_EQ(assemble(), 0);
  EXPECT_EQ(ReadText(dist / "data" / "Race1.xml"), "<GameScene v=\"3\"/>");

  // A save the designer deletes gives the source's again.
  WriteText(dist / "data" / "Race1.xml", "<GameScene saved=\"2\"/>");
  ASSERT_EQ(assemble(), 0);
  fs::remove(dist / "data" / "Race1.xml");
  ASSERT_EQ(assemble(), 0);
  EXPECT_EQ(ReadText(dist / "data" / "Race1.xml"), "<GameScene v=\"3\"/>");
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(All, MissingSettings,
                         ::testing::Combine(::testing::Values("Brisalune", "Tessaloure", "Pellucivar"),
                                            ::testing::Values("Engine.ini", "System.ini")),
                         [](const auto& info) {
                           std::string file = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param)) + "_" + file.substr(0, file.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(All, Programs, ::testing::Values("Brisalune", "Tessaloure", "Pellucivar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

/*
 * Checks the console's log file, its listener and its crash reports. Ordinary tests build a
 * TConsole in the test process and read the log back after each call, which shows that every line
 * is already on disk. Crash tests run their body in a forked child through RunChild, with
 * ENGINE_HEADLESS set so that the box text goes to stderr. They then check the exit code, the
 * log's last line, the numbered ExceptionLog or ErrorLog copy and stderr. While a TConsole lives
 * it is the global Console() and holds the SIGSEGV and terminate handlers, and the last test
 * checks that both are put back when it goes.
 */
#include "core/Console.h"

#include "TempFolder_support.h"
#include "core/FileServices.h"
#include "platform/MessageBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Keeps every line handed to WriteLine in arrival order, so a test can compare them all with
// ElementsAre.
struct TLineCollector : IConsoleOutListener {
  std::vector<std::string> lines;
  void WriteLine(const std::string& text) override { lines.push_back(text); }
};

// The outcome of a child process: its exit, and what it wrote to stderr.
struct TChildResult {
  // A reaped child either exited or was signalled, so only one of exitCode and signal is filled.
  // exitCode stays -1 after a signal, and signal stays 0 after a normal exit.
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
  // Set only when RunChild killed the child at its deadline.
  bool timedOut = false;
  std::string stderrText;
};

// Runs body in a forked child with ENGINE_HEADLESS=1 and its stderr in a file. A child that
// has not ended within 30 s (a blocking message box) is killed and reported as timed out.
TChildResult RunChild(const TTempFolder& folder, const std::function<void()>& body) {
  // The capture file lives in the test's own temporary folder, so each case reads only its own
  // child's output.
  std::string errPath = folder.Path() + "stderr.txt";
  // Flushing every C stream before the fork keeps output buffered in the parent from being written
  // a second time by the child.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ENGINE_HEADLESS", "1", 1);
    // If open fails, the child keeps the inherited stderr and the parent later reads an empty
    // stderrText.
    int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, STDERR_FILENO);
    // A body that returns falls through to _exit(99), which skips atexit handlers copied from the
    // parent and fails the exit-code check.
    body();
    ::_exit(99); // the crash paths never return
  }
  TChildResult result;
  int status = 0;
  // Polls with WNOHANG every 10 ms instead of blocking, so that a child stuck in a message box can
  // still be killed. The second waitpid reaps the killed child so that status holds its SIGKILL
  // end.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Read only after the child has been reaped, so the file is complete. A file that was never
  // created reads as an empty string.
  result.stderrText = ReadWholeFile(errPath);
  return result;
}

// Each message carries the child's stderr, so a failing case shows what the child printed before
// it ended.
void ExpectEndedWithCodeOne(const TChildResult& r) {
  EXPECT_FALSE(r.timedOut) << "the child blocked";
  EXPECT_TRUE(r.exited) << "ended by signal " << r.signal << "; stderr: " << r.stderrText;
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
}

// Throws out of a noexcept frame, so std::terminate runs (a plain throw would be caught by the
// test framework around the test body).
[[gnu::noinline]] void Throw(int kind) {
  // Kind 0 throws an engine error, 1 a standard library exception, and any other value a plain
  // int. These are the three terminate cases below.
  if (kind == 0) throw EEngineError("TGame.Start: no venue");
  if (kind == 1) throw std::out_of_range("vector index");
  throw 42;
}
// The call goes through a volatile pointer, so the compiler cannot see that the noexcept function
// throws. The exception still leaves that frame at run time and std::terminate is called.
void (*volatile g_throw)(int) = Throw;
void ThrowThroughNoexcept(int kind) noexcept { g_throw(kind); }

// A real fault, not the sanitizers' report of it.
__attribute__((no_sanitize("address", "undefined"), noinline)) void WriteThroughNull() {
  // Because both the pointer and its target are volatile, the store to null is kept and the
  // process gets a real memory fault.
  volatile int* volatile p = nullptr;
  *p = 1;
}

// The quotient goes to a volatile object, so an optimised build must divide (and trap) even
// though the caller drops the result.
volatile int g_quotient = 0;
__attribute__((no_sanitize("undefined"), noinline)) void DivideBy(int d) {
  // Reading the divisor from a volatile local keeps the compiler from folding 100 / 0 at compile
  // time.
  volatile int divisor = d;
  g_quotient = 100 / divisor;
}

// noinline hides the index 7 from the caller. The case below expects this read to end in the same
// log line as RangeCheck(false).
[[gnu::noinline]] int ReadPastTheEnd(const std::vector<int>& v, size_t i) { return v[i]; }

} // namespace

TEST(Console, LogFileIsRewrittenAtStartAndEveryLineIsOnDiskAtOnce) {
  TTempFolder base;
  base.Write("user/GameLog.txt", "a previous run\n");
  // With an empty folder argument the console takes its folder from this TFileServices, which
  // gives base/user/GameLog.txt. So fs has to be built first.
  TFileServices fs("FS.ini", base.Path());
  TLineCollector lines;
  {
    TConsole console(true, "", "Game", false);
    EXPECT_EQ(Console(), &console);
    EXPECT_EQ(console.LogFileName(), base.Path() + "user/GameLog.txt");
    EXPECT_TRUE(console.Opened());
    // The previous run's text is gone as soon as the console opens: the log is truncated, not
    // appended to.
    EXPECT_EQ(ReadWholeFile(console.LogFileName()), "");

    console.Log("System", "Starting", true);
    EXPECT_EQ(ReadWholeFile(console.LogFileName()), "System: Starting\n");
    // The listener is attached only after "System: Starting", so the final check expects three
    // lines, not four.
    console.SetOutListener(&lines);
    ConsoleLog("Engine", "100% ready");
    console.Log("Engine", "not flushed", false);
    // The line logged with false is also on disk when read straight away.
    EXPECT_EQ(ReadWholeFile(console.LogFileName()), "System: Starting\nEngine: 100% ready\nEngine: not flushed\n");

    // A muted line reaches neither the file nor the listener. WriteLine writes its text with no
    // "Section: " prefix.
    console.SetMuted(true);
    ConsoleLog("Engine", "muted");
    console.SetMuted(false);
    console.WriteLine("plain line");
    EXPECT_EQ(ReadWholeFile(console.LogFileName()),
              "System: Starting\nEngine: 100% ready\nEngine: not flushed\nplain line\n");
  }
  // When the console's scope ends the global is cleared, and ConsoleLog without a console writes
  // nothing and does not throw.
  EXPECT_EQ(Console(), nullptr);
  ConsoleLog("Engine", "no console: nothing happens");
  EXPECT_THAT(lines.lines, ElementsAre("Engine: 100% ready", "Engine: not flushed", "plain line"));
}

// While the console lives, each box is also logged as "MessageBox: caption: text". The box shown
// after it is destroyed leaves no line.
TEST(Console, MessageBoxesAreLoggedWhileTheConsoleLives) {
  ::setenv("ENGINE_HEADLESS", "1", 1);
  TTempFolder base;
  // The console raises ELogFileError when its folder is missing, so this file exists only to
  // create user/.
  base.Write("user/keep", "");
  {
    TConsole console(true, base.Path() + "user/", "Game", false);
    ShowMessageBox("Profile saved", "Information");
  }
  ShowMessageBox("after the console", "Information");
  EXPECT_EQ(ReadWholeFile(base.Path() + "user/GameLog.txt"), "MessageBox: Information: Profile saved\n");
}

TEST(Console, WithoutLogFileOnlyTheListenerSeesLines) {
  TTempFolder base;
  TLineCollector lines;
  // With false there is no log file, so a missing folder is no error and nothing is created. The
  // final Exists check confirms this.
  TConsole console(false, base.Path() + "missing/", "Game", false);
  EXPECT_FALSE(console.Opened());
  console.SetOutListener(&lines);
  console.Log("SoundManager", "no device");
  console.SaveLogCopy(""); // nothing to copy
  EXPECT_THAT(lines.lines, ElementsAre("SoundManager: no device"));
  EXPECT_FALSE(Exists(base.Path() + "missing"));
}

// The constructor throws before the console is complete, so the global Console() is never left
// pointing at it.
TEST(Console, MissingUserFolderRaisesALogFileError) {
  TTempFolder base;
  try {
    TConsole console(true, base.Path() + "user/", "Game", false);
    ADD_FAILURE() << "no exception";
  } catch (const ELogFileError& e) {
    EXPECT_THAT(e.Message(), HasSubstr(base.Path() + "user/GameLog.txt"));
  }
  EXPECT_EQ(Console(), nullptr);
}

TEST(Console, LogCopiesTakeTheFirstFreeNumberedName) {
  // A "%" in the folder name must not disturb the names of the copies.
  TTempFolder base("%s%d%n");
  std::string user = base.Path() + "user/";
  base.Write("user/ExceptionLog.txt", "old 0");
  base.Write("user/ExceptionLog1.txt", "old 1");
  // ExceptionLog.txt and ExceptionLog1.txt are taken, so the copy saved below must land in
  // ExceptionLog2.txt.
  TConsole console(true, user, "Game", false);
  console.Log("System", "Started");

  console.SaveLogCopy(user + "ExceptionLog.txt");
  EXPECT_EQ(ReadWholeFile(user + "ExceptionLog2.txt"), "System: Started\n");
  EXPECT_EQ(ReadWholeFile(user + "ExceptionLog.txt"), "old 0");
  EXPECT_EQ(ReadWholeFile(user + "ExceptionLog1.txt"), "old 1");

  // An empty name means Log.txt in the user folder, and the next empty name gives Log1.txt. Each
  // copy holds the log as it was at that moment, so only Log1.txt has "System: More".
  console.SaveLogCopy("");
  console.Log("System", "More");
  console.SaveLogCopy("");
  EXPECT_EQ(ReadWholeFile(user + "Log.txt"), "System: Started\n");
  EXPECT_EQ(ReadWholeFile(user + "Log1.txt"), "System: Started\nSystem: More\n");

  // The extension stays at the end; a name without one gets the number at its end; a dot in a
  // folder name is not an extension.
  base.Write("user/my.dir/keep", "");
  // The first round writes Copy.log, Plain and my.dir/Dump. The second finds those names taken and
  // writes Copy1.log, Plain1 and my.dir/Dump1.
  for (int i = 0; i < 2; ++i) {
    console.SaveLogCopy(user + "Copy.log");
    console.SaveLogCopy(user + "Plain");
    console.SaveLogCopy(user + "my.dir/Dump");
  }
  for (const char* name : {"Copy.log", "Copy1.log", "Plain", "Plain1", "my.dir/Dump", "my.dir/Dump1"})
    EXPECT_TRUE(Exists(user + name)) << name;
}

struct TUnhandledCase {
  const char* label;
  std::function<void()> fail;
  const char* lineRegex;           // the log line
  // When boxText is null, the test checks no box text for that case.
  const char* boxText = nullptr;   // what the box tells the player (none from a signal)
};

TEST(ConsoleCrash, UnhandledExceptionLogsCopiesAndEndsWithCodeOne) {
  // The first three cases reach the report through std::terminate. The last two call the handlers
  // themselves from inside a catch.
  const TUnhandledCase cases[] = {
      {"terminate with an engine error", [] { ThrowThroughNoexcept(0); },
       "Unhandled exception: EEngineError at address 0x[0-9a-f]+ with message: TGame\\.Start: no venue",
       "TGame.Start: no venue"},
      {"terminate with a library exception", [] { ThrowThroughNoexcept(1); },
       "Unhandled exception: std::out_of_range at address 0x[0-9a-f]+ with message: vector index", "vector index"},
      {"terminate with a foreign type", [] { ThrowThroughNoexcept(2); },
       "Unhandled exception: unknown exception int at address 0x[0-9a-f]+",
       "The program stopped on an unexpected error."},
      {"catch-all in main",
       [] {
         try {
           Throw(0);
         } catch (...) {
           HandleCurrentException();
         }
       },
       "Unhandled exception: EEngineError at address 0x[0-9a-f]+ with message: TGame\\.Start: no venue",
       "TGame.Start: no venue"},
      {"explicit call",
       [] {
         try {
           Throw(1);
         } catch (const std::exception& e) {
           HandleUnhandledException(e);
         }
       },
       "Unhandled exception: std::out_of_range at address 0x[0-9a-f]+ with message: vector index", "vector index"},
  };
  for (const TUnhandledCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh folder with the same two old copies, so every case expects its copy
    // in ExceptionLog2.txt.
    TTempFolder base("%d");
    std::string user = base.Path() + "user/";
    base.Write("user/ExceptionLog.txt", "old 0");
    base.Write("user/ExceptionLog1.txt", "old 1");
    TChildResult r = RunChild(base, [&] {
      TConsole console(true, user, "Game");
      console.Log("System", "Started");
      c.fail();
    });
    ExpectEndedWithCodeOne(r);
    std::string log = ReadWholeFile(user + "GameLog.txt");
    // The log holds only "System: Started" and the report, so everything after the first newline
    // is the report line.
    std::string lastLine = log.substr(log.find('\n') + 1);
    EXPECT_THAT(log, testing::StartsWith("System: Started\n"));
    EXPECT_THAT(lastLine, MatchesRegex(std::string(c.lineRegex) + "\n"));
    // The copy is taken after the report line is written, so it equals the whole log. ErrorLog.txt
    // belongs to runtime errors and must not appear.
    EXPECT_EQ(ReadWholeFile(user + "ExceptionLog2.txt"), log);
    EXPECT_EQ(ReadWholeFile(user + "ExceptionLog.txt"), "old 0");
    EXPECT_FALSE(Exists(user + "ErrorLog.txt"));
    // The 20 characters after the prefix cover the class name but not the address. For example,
    // "EEngineError at addr" or "std::out_of_range at".
    EXPECT_THAT(r.stderrText, HasSubstr(lastLine.substr(std::string("Unhandled exception: ").size(), 20)));
    // Headless, the box's words follow on stderr: the message and where the details are, not
    // the class or the address.
    EXPECT_THAT(r.stderrText, HasSubstr(ExecutableTitle() + ": " + c.boxText + "\n\nThe details are kept in " +
                                        user + "ExceptionLog2.txt\n"));
  }
}

TEST(ConsoleCrash, CatchAllInMainReportsAfterTheConsoleWasUnwound) {
  TTempFolder base;
  // The empty FS.ini lets TFileServices start, and the keep file creates user/ for the console's
  // log.
  base.Write("FS.ini", "");
  base.Write("user/keep", "");
  TChildResult r = RunChild(base, [&] {
    try {
      TFileServices fs("FS.ini", base.Path());
      TConsole console(true, "", "Game");
      console.Log("System", "Started");
      // System.ini is absent, so this throws, and the console and fs are destroyed before the
      // catch-all runs.
      fs.UserFile("System.ini");
    } catch (...) {
      HandleCurrentException();
    }
  });
  ExpectEndedWithCodeOne(r);
  std::string log = ReadWholeFile(base.Path() + "user/GameLog.txt");
  EXPECT_THAT(log, MatchesRegex("System: Started\n"
                                "Unhandled exception: Exception at address 0x[0-9a-f]+ with message: "
                                "File not found: .*/user/System.ini\n"));
  // No older copies exist here, so the copy takes the plain name ExceptionLog.txt.
  EXPECT_EQ(ReadWholeFile(base.Path() + "user/ExceptionLog.txt"), log);
  EXPECT_THAT(r.stderrText, HasSubstr("Unhandled exception: Exception at address"));
}

TEST(ConsoleCrash, RuntimeErrorsLogCopiesAndEndWithCodeOne) {
  const TUnhandledCase cases[] = {
      {"write through null", [] { WriteThroughNull(); }, "Runtime Error: Runtime Error 216 at address 0x[0-9a-f]+"},
      {"failed library range check",
       [] {
         std::vector<int> v(3);
         ReadPastTheEnd(v, 7);
       },
       "Runtime Error: Runtime Error 201 at address 0x[0-9a-f]+"},
      {"integer division by zero", [] { DivideBy(0); }, "Runtime Error: Runtime Error 200 at address 0x[0-9a-f]+"},
      {"checked helper", [] { RangeCheck(false); }, "Runtime Error: Runtime Error 201 at address 0x[0-9a-f]+",
       "The program stopped on an internal error (Runtime Error 201)."},
      {"overflow", [] { CheckedAdd<int>(2147483647, 1); }, "Runtime Error: Runtime Error 215 at address 0x[0-9a-f]+",
       "The program stopped on an internal error (Runtime Error 215)."},
  };
  for (const TUnhandledCase& c : cases) {
    SCOPED_TRACE(c.label);
    TTempFolder base("%s");
    std::string user = base.Path() + "user/";
    // ErrorLog.txt is taken, so each case expects its copy in ErrorLog1.txt. The log is named
    // after "Viewer", the console's third argument.
    base.Write("user/ErrorLog.txt", "old 0");
    TChildResult r = RunChild(base, [&] {
      TConsole console(true, user, "Viewer");
      console.Log("System", "Started");
      c.fail();
    });
    ExpectEndedWithCodeOne(r);
    std::string log = ReadWholeFile(user + "ViewerLog.txt");
    EXPECT_THAT(log, MatchesRegex(std::string("System: Started\n") + c.lineRegex + "\n"));
    EXPECT_EQ(ReadWholeFile(user + "ErrorLog1.txt"), log);
    EXPECT_EQ(ReadWholeFile(user + "ErrorLog.txt"), "old 0");
    EXPECT_FALSE(Exists(user + "ExceptionLog.txt"));
    // Every code in this table starts with "Runtime Error 2", so one substring check covers all
    // five cases.
    EXPECT_THAT(r.stderrText, HasSubstr("Runtime Error 2"));
    if (c.boxText) {
      EXPECT_THAT(r.stderrText, HasSubstr(ExecutableTitle() + ": " + c.boxText + "\n\nThe details are kept in " +
                                          user + "ErrorLog1.txt\n"));
    }
  }
}

// The report reaches stderr exactly once, whether the box goes there (headless) or cannot be
// shown at all (no display).
TEST(ConsoleCrash, ReportIsOnStderrOnceWhenNoBoxCanBeShown) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "no display");
    TTempFolder base;
    TChildResult r = RunChild(base, [&] {
      // With headless off and every display variable removed, the box cannot be shown at all.
      if (!headless) {
        ::setenv("ENGINE_HEADLESS", "0", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
      }
      try {
        Throw(0);
      } catch (...) {
        HandleCurrentException();
      }
    });
    ExpectEndedWithCodeOne(r);
    // A second search starting one past the first match must fail, which proves the report appears
    // exactly once.
    const std::string needle = "with message: TGame.Start: no venue";
    const size_t first = r.stderrText.find(needle);
    ASSERT_NE(first, std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find(needle, first + 1), std::string::npos) << r.stderrText;
    // A whole line: whatever the terminal or a log collector prints next starts on its own.
    EXPECT_EQ(r.stderrText.substr(first + needle.size(), 1), "\n") << r.stderrText;
  }
}

TEST(ConsoleCrash, MissingUserFolderIsReportedOnStderrWithCodeOne) {
  TTempFolder base;
  TChildResult r = RunChild(base, [&] {
    try {
      TFileServices fs("FS.ini", base.Path());
      // With no FS.ini and no user folder, the default log name built from the executable title,
      // test_coreLog.txt, cannot be created. That ELogFileError is what gets reported.
      TConsole console(true);
    } catch (...) {
      HandleCurrentException();
    }
  });
  ExpectEndedWithCodeOne(r);
  EXPECT_THAT(r.stderrText, HasSubstr("ELogFileError"));
  EXPECT_THAT(r.stderrText, HasSubstr(base.Path() + "user/test_coreLog.txt"));
}

TEST(ConsoleCrash, HandlersAreRestoredWhenTheConsoleGoes) {
  // Calling sigaction with a null new action only reads the current handler, so these three reads
  // change nothing.
  struct sigaction before {}, during {}, after {};
  ::sigaction(SIGSEGV, nullptr, &before);
  std::terminate_handler terminateBefore = std::get_terminate();
  {
    TTempFolder base;
    // Even without a log file, the console replaces both handlers while it lives.
    TConsole console(false, base.Path(), "Game");
    ::sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    EXPECT_NE(std::get_terminate(), terminateBefore);
  }
  ::sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
  EXPECT_EQ(std::get_terminate(), terminateBefore);
}

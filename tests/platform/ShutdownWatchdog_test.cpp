// SIGTERM ends a program whose frame never returns: the program runs as a child process (this
// test binary again, running only the disabled child test), stuck in its idle handler; the
// watchdog ends it after its grace time. A loop that is alive returns by itself and the
// program ends in order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Application.h"
#include "platform/Exception.h"

namespace {

struct TChild {
  bool ended = false;
  int status = 0;
};

// Starts the child test with mode ("stuck" or "alive") and waits for it to write its ready byte;
// then sends SIGTERM and waits up to a minute for it to end.
TChild RunAndTerminate(const char* mode) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    setenv("WATCHDOG_CHILD_MODE", mode, 1);
    setenv("WATCHDOG_CHILD_READY_FD", std::to_string(ready[1]).c_str(), 1);
    setenv("ENGINE_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    execl("/proc/self/exe", "child", "--gtest_also_run_disabled_tests",
          "--gtest_filter=ShutdownWatchdog.DISABLED_ChildProgram", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  char byte = 0;
  TChild child;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (started) kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &child.status, WNOHANG) == pid) {
      child.ended = true;
      return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &child.status, 0);
  return child;
}

TEST(ShutdownWatchdog, SigtermEndsAProgramStuckInAFrame) {
  const TChild child = RunAndTerminate("stuck");
  ASSERT_TRUE(child.ended) << "still running a minute after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(child.status)) << "exit status " << WEXITSTATUS(child.status);
  EXPECT_EQ(WTERMSIG(child.status), SIGTERM);
}

TEST(ShutdownWatchdog, ALiveLoopReturnsAndEndsInOrder) {
  const TChild child = RunAndTerminate("alive");
  ASSERT_TRUE(child.ended);
  ASSERT_TRUE(WIFEXITED(child.status)) << "signal " << WTERMSIG(child.status);
  EXPECT_EQ(WEXITSTATUS(child.status), 42) << "the code after the loop ran";
}

// The child program: a loop whose idle handler either never returns or keeps returning.
TEST(ShutdownWatchdog, DISABLED_ChildProgram) {
  const char* mode = std::getenv("WATCHDOG_CHILD_MODE");
  const char* fd = std::getenv("WATCHDOG_CHILD_READY_FD");
  if (!mode || !fd) GTEST_SKIP();
  TApplication& app = Application();
  app.Initialize();
  const bool stuck = std::string(mode) == "stuck";
  bool told = false;
  app.SetIdleHandler([&](bool& done) {
    done = false;
    if (!told) {
      told = true;
      (void)!write(std::atoi(fd), "r", 1);
    }
    while (stuck) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  app.Run();
  // The orderly path: what a program does after its loop.
  _exit(42);
}

}  // namespace

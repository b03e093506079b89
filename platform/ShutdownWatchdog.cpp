#include "platform/ShutdownWatchdog.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kSignals[2] = {SIGTERM, SIGINT};

sem_t gWake;
struct sigaction gPrevious[2];
std::atomic<int> gSignal{0};
std::atomic<int> gRunning{0};           // loops running now
std::atomic<unsigned> gReturns{0};      // loops that have returned
std::once_flag gInstalled;

// False when the signal now takes its default course (ends the process).
bool PassOn(int sig, siginfo_t* info, void* context) {
  const int k = sig == SIGTERM ? 0 : 1;
  const struct sigaction& previous = gPrevious[k];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    // Nothing was there to turn it into a quit request: what the signal would have done.
    signal(sig, SIG_DFL);
    raise(sig);
    return false;
  } else if (previous.sa_handler != SIG_IGN && previous.sa_handler) {
    previous.sa_handler(sig);
  }
  return true;
}

void OnSignal(int sig, siginfo_t* info, void* context);

void InstallHandler(int k) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(kSignals[k], &action, &gPrevious[k]);
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  const int saved = errno;
  gSignal.store(sig);
  sem_post(&gWake);
  if (!PassOn(sig, info, context)) {
    errno = saved;
    return;
  }
  // SDL's handler puts itself back in place when it runs: stay first in line for the next one.
  struct sigaction current {};
  const int k = sig == SIGTERM ? 0 : 1;
  if (sigaction(sig, nullptr, &current) == 0 && !((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnSignal))
    InstallHandler(k);
  errno = saved;
}

void EndProcess(int sig) {
  char text[160];
  const int n = std::snprintf(text, sizeof text,
                              "The frame loop did not answer signal %d within %.0f s: ending the program.\n", sig,
                              ShutdownGraceSeconds);
  if (n > 0) (void)!write(STDERR_FILENO, text, size_t(n));
  signal(sig, SIG_DFL);
  kill(getpid(), sig);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  _exit(128 + sig);
}

void Watch() {
  for (;;) {
    while (sem_wait(&gWake) != 0 && errno == EINTR) {
    }
    if (gRunning.load() == 0) continue;  // no loop to wait for: the orderly path has it
    const unsigned returns = gReturns.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(ShutdownGraceSeconds);
    bool returned = false;
    while (std::chrono::steady_clock::now() < deadline) {
      if (gReturns.load() != returns) {
        returned = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!returned) EndProcess(gSignal.load());
    // Signals that came while waiting were answered by the same return.
    while (sem_trywait(&gWake) == 0) {
    }
  }
}

void Install() {
  sem_init(&gWake, 0, 0);
  for (int k = 0; k < 2; ++k) InstallHandler(k);
  std::thread(Watch).detach();
}

}  // namespace

void ShutdownWatchdogLoopStarted() {
  std::call_once(gInstalled, Install);
  gRunning.fetch_add(1);
}

void ShutdownWatchdogLoopReturned() {
  gRunning.fetch_sub(1);
  gReturns.fetch_add(1);
}

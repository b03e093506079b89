#include "engine/sound/MusicUpdateThread.h"

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "engine/sound/SoundManager.h"

std::mutex& MusicMutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& MusicThreadEnded() {
  static std::condition_variable ended;
  return ended;
}

namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TMusicUpdateThread* TMusicUpdateThread::Create(TSoundManager& manager) {
  std::unique_ptr<TMusicUpdateThread> thread(new TMusicUpdateThread(manager));
  // It waits for MusicMutex, which the caller holds, before it reads anything.
  std::thread([self = thread.get()] { self->Run(); }).detach();
  return thread.release();
}

void TMusicUpdateThread::Resume() {
  suspended_ = false;
  resumed_ = true;
  wake_.notify_all();
}

void TMusicUpdateThread::Terminate() {
  terminated_ = true;
  wake_.notify_all();
}

void TMusicUpdateThread::Run() {
  {
    std::unique_lock lock(MusicMutex());
    std::exception_ptr failure;
    try {
      TMusicFadeClock clock;
      while (!terminated_) {
        if (suspended_) {
          wake_.wait(lock, [this] { return !suspended_ || terminated_; });
          continue;
        }
        if (resumed_) {
          clock.Restart();
          resumed_ = false;
        }
        clock.Round(Now(), [this](float dt) { manager_.MusicFade(dt); });
        wake_.wait_for(lock, std::chrono::milliseconds(kRoundMilliseconds),
                       [this] { return terminated_ || suspended_; });
      }
    } catch (...) {
      // An exception must not end the process from this thread: the manager hands it to the
      // main thread.
      failure = std::current_exception();
    }
    // The manager waits for this before it goes, so it is still there.
    manager_.UnlinkMusicThread(this, failure);
    MusicThreadEnded().notify_all();
  }
  delete this;
}

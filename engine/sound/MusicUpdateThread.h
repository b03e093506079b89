#pragma once
// The thread that runs the sound manager's music fades and the music's stream refills when
// threaded music is on (TSoundManager::SetThreadedMusic). Internal to the sound folder.
//
// Every round it measures the time since the last round, runs the fades in 0.025 s steps and
// the remainder as one last step, then sleeps 30 ms. It starts suspended; the manager resumes it
// while the music plays, and a fade-out that ends suspends it. Asked to terminate, it clears the
// manager's link to it and frees itself.
//
// Locking: one mutex (MusicMutex) guards the manager's music state (the music source, its gain
// and fade times, ThreadedMusic and the thread link) and every field of the thread object that
// both threads read. The thread holds it for a whole round, so a round never interleaves with the
// main thread's changes to the music; it is released while the thread sleeps or is suspended.
#include <condition_variable>
#include <mutex>

class TSoundManager;

// Guards the music state of the sound manager and the music thread's control fields.
std::mutex& MusicMutex();
// Signalled whenever a music thread ends (its manager may be waiting for it).
std::condition_variable& MusicThreadEnded();

// The time accounting of one round: 0.025 s steps while the accumulated time holds one, then
// the rest as one step, so the fades advance by exactly the time that passed.
class TMusicFadeClock {
public:
  static constexpr double kStep = 0.025;

  // now: seconds on a monotonic clock. The first round after construction or Restart measures
  // no time.
  template <class Fade>
  void Round(double now, Fade&& fade) {
    const double dt = started_ ? now - previous_ : 0.0;
    previous_ = now;
    started_ = true;
    accumulator_ += dt;
    while (accumulator_ >= kStep) {
      fade(float(kStep));
      accumulator_ -= kStep;
    }
    if (accumulator_ > 0) {
      fade(float(accumulator_));
      accumulator_ = 0;
    }
  }
  // Time spent suspended is not music time: the next round measures from itself.
  void Restart() { started_ = false; }

private:
  double previous_ = 0, accumulator_ = 0;
  bool started_ = false;
};

class TMusicUpdateThread {
public:
  static constexpr int kRoundMilliseconds = 30;

  // Starts a suspended thread for the manager; the thread owns itself. Call with MusicMutex held.
  static TMusicUpdateThread* Create(TSoundManager& manager);

  // All of these with MusicMutex held.
  bool Suspended() const { return suspended_; }
  bool Terminated() const { return terminated_; }
  // A resumed thread measures its time afresh.
  void Resume();
  void Suspend() { suspended_ = true; }
  // Ends the loop after the current round; the thread then frees itself.
  void Terminate();

private:
  explicit TMusicUpdateThread(TSoundManager& manager) : manager_(manager) {}
  void Run();

  TSoundManager& manager_;
  std::condition_variable wake_;
  bool suspended_ = true;
  bool terminated_ = false;
  bool resumed_ = false;
};

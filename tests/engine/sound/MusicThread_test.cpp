// Threaded music: the fades and the music's stream refills run on the music thread while the
// main thread does nothing; the thread sleeps when a fade-out ends and while paused, ends when
// switched off, and never outlives its manager. The music streams into a real source on the
// null output device.
#include <AL/al.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "SoundTestSupport.h"
#include "engine/sound/MusicUpdateThread.h"
#include "platform/Assert.h"

namespace {

using Clock = std::chrono::steady_clock;

// Endless silence, 16-bit mono; counts its reads (they come from the music thread). With
// overrun set, the next read claims one byte more than asked.
class TSilence : public ISoundStream {
public:
  size_t Read(void* buffer, size_t size) override {
    std::memset(buffer, 0, size);
    ++Reads;
    return overrun.exchange(false) ? size + 1 : size;
  }
  void Rewind() override {}
  int GetFormat() const override { return AL_FORMAT_MONO16; }
  int GetFrequency() const override { return 22050; }
  std::atomic<int> Reads = 0;
  std::atomic<bool> overrun = false;
};

// A streamed music on its own real source: starting queues three fresh buffers of the stream
// and plays; stopping stops.
class TStreamedMusic : public TSoundSource {
public:
  explicit TStreamedMusic(TSilence& stream) {
    alGenSources(1, &source_);
    alGenBuffers(kBuffers, buffers_.data());
    AssignSource(source_);
    Stream = &stream;
    StreamBufferSize = 5512 * 2;  // 0.25 s: a slow machine does not run dry between rounds
  }
  ~TStreamedMusic() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_.data());
  }
  void Start() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    std::vector<char> data(StreamBufferSize);
    for (ALuint buffer : buffers_) {
      Stream->Read(data.data(), data.size());
      alBufferData(buffer, Stream->GetFormat(), data.data(), ALsizei(data.size()), Stream->GetFrequency());
      alSourceQueueBuffers(source_, 1, &buffer);
    }
    alSourcePlay(source_);
    State = ssPlaying;
    ++Starts;
  }
  void Stop(bool) override {
    alSourceStop(source_);
    State = ssStopped;
    ++Stops;
  }
  // What OpenAL holds, which the main thread may read while the music thread writes it.
  float RealGain() const {
    float gain = -1;
    alGetSourcef(source_, AL_GAIN, &gain);
    return gain;
  }
  std::atomic<int> Starts = 0, Stops = 0;

private:
  static constexpr int kBuffers = 3;
  ALuint source_ = 0;
  std::array<ALuint, kBuffers> buffers_{};
};

// Polls until done() holds; false after a generous deadline (the machine may be loaded).
template <class Done>
bool WaitFor(Done done) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs work on a thread of its own and waits for it a generous while. Work still running then
// hangs: the test fails and the process ends here, as the stuck work holds the sound singleton
// that every later test needs.
void EndsInTime(std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread worker([work = std::move(work), done] {
    work();
    done->set_value();
  });
  if (ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
    worker.join();
    return;
  }
  worker.detach();
  ADD_FAILURE() << "still running after 20 s: it would never end";
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

class MusicThread : public ::testing::Test {
protected:
  void SetUp() override {
    sound.Initialize();
    ASSERT_TRUE(sound.manager->HasContext());
    auto owned = std::make_unique<TStreamedMusic>(stream);
    music = owned.get();
    sound.manager->SetMusicSource(std::move(owned), 0.8f);
  }
  TSilence stream;
  TSoundFixture sound;
  TStreamedMusic* music = nullptr;
};

TEST(MusicFadeClock, StepsOfAFortiethWithTheRemainderAndNoTimeAcrossARestart) {
  struct Round {
    double now;
    std::vector<float> steps;
  } rounds[] = {
      {10.0, {}},                    // the first round measures nothing
      {10.03, {0.025f, 0.005f}},     // one step and the rest
      {10.09, {0.025f, 0.025f, 0.01f}},
      {10.1, {0.01f}},               // less than a step: the rest alone
      {-1, {}},                      // restart (a resume)
      {55.0, {}},                    // the time while suspended is not counted
      {55.05, {0.025f, 0.025f}},
  };
  TMusicFadeClock clock;
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.now);
    if (r.now < 0) {
      clock.Restart();
      continue;
    }
    std::vector<float> steps;
    clock.Round(r.now, [&](float dt) { steps.push_back(dt); });
    ASSERT_EQ(steps.size(), r.steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], r.steps[i], 1e-5f) << i;
  }
}

TEST_F(MusicThread, FadesAndRefillsRunOnTheThreadWhileTheMainThreadWaits) {
  TSoundManager& manager = *sound.manager;
  manager.SetThreadedMusic(true);
  EXPECT_TRUE(manager.GetThreadedMusic());
  ASSERT_TRUE(manager.HasMusicThread());
  EXPECT_TRUE(manager.MusicThreadSuspended());  // nothing plays yet

  // From here on the main thread never calls Update: whatever moves, the thread moved.
  manager.FadeInMusic(0.5f);
  EXPECT_FALSE(manager.MusicThreadSuspended());
  ASSERT_TRUE(WaitFor([&] { return music->Starts >= 1; }));
  ASSERT_TRUE(WaitFor([&] { return music->RealGain() > 0.2f; }));
  ASSERT_TRUE(WaitFor([&] { return manager.GetFadeInTime() <= 0; }));
  EXPECT_NEAR(music->RealGain(), 0.8f, 0.8f * 0.025f / 0.5f + 1e-5f);  // within the last step
  // The device plays the buffers out and the thread refills them from the stream.
  const int reads = stream.Reads;
  ASSERT_TRUE(WaitFor([&] { return stream.Reads >= reads + 2; }));
  ALint state = 0;
  alGetSourcei(music->SourceName, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  // The fade-out ends the music, puts its gain back and lays the thread to sleep.
  manager.FadeOutMusic(0.25f);
  ASSERT_TRUE(WaitFor([&] { return music->Stops == 1; }));
  ASSERT_TRUE(WaitFor([&] { return manager.MusicThreadSuspended(); }));
  EXPECT_FLOAT_EQ(music->RealGain(), 0.8f);
  EXPECT_EQ(music->State, ssStopped);  // read while the thread sleeps

  // Switched off, the thread ends and unlinks itself; the fades are the step's again.
  manager.SetThreadedMusic(false);
  ASSERT_TRUE(WaitFor([&] { return !manager.HasMusicThread(); }));
  const int starts = music->Starts;
  manager.FadeInMusic(1.0f);
  manager.Update(0.025);
  EXPECT_EQ(music->Starts, starts + 1);
  EXPECT_NEAR(manager.GetFadeInTime(), 0.975f, 1e-6f);
}

TEST_F(MusicThread, PauseHoldsTheFadeAndResumeDoesNotCountThePause) {
  TSoundManager& manager = *sound.manager;
  manager.SetThreadedMusic(true);
  manager.FadeInMusic(30.0f);
  ASSERT_TRUE(WaitFor([&] { return manager.GetFadeInTime() < 29.95f; }));

  manager.SetPaused(true);
  EXPECT_TRUE(manager.MusicThreadSuspended());
  const float held = manager.GetFadeInTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(manager.GetFadeInTime(), held);

  const auto resumed = Clock::now();
  manager.SetPaused(false);
  EXPECT_FALSE(manager.MusicThreadSuspended());
  ASSERT_TRUE(WaitFor([&] { return manager.GetFadeInTime() < held; }));
  // Only time measured after the resume counts: at most what has passed since.
  const double since = std::chrono::duration<double>(Clock::now() - resumed).count();
  EXPECT_LE(held - manager.GetFadeInTime(), since + 1e-3);
}

TEST_F(MusicThread, SwitchedOnAgainWhileTheOldThreadEndsRunsANewOne) {
  TSoundManager& manager = *sound.manager;
  manager.SetThreadedMusic(true);
  manager.FadeInMusic(30.0f);
  ASSERT_TRUE(WaitFor([&] { return music->Starts >= 1; }));
  manager.SetThreadedMusic(false);
  manager.SetThreadedMusic(true);
  ASSERT_TRUE(manager.HasMusicThread());
  EXPECT_FALSE(manager.MusicThreadSuspended());  // the music plays: the new thread runs
  const float now = manager.GetFadeInTime();
  EXPECT_TRUE(WaitFor([&] { return manager.GetFadeInTime() < now; }));
}

TEST_F(MusicThread, ManagerGoesWhileTheThreadRuns) {
  sound.manager->SetThreadedMusic(true);
  sound.manager->FadeInMusic(30.0f);
  ASSERT_TRUE(WaitFor([&] { return music->Starts >= 1; }));
  // The destructor waits for the thread; the sanitizers see any touch of the freed manager.
  sound.manager.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(SoundManager(), nullptr);
}

// A stream that claims more bytes than asked fails the refill's assertion on the thread; the
// main thread gets it at its next step instead of the process ending, and from then on the
// steps run the fades: the music still fades with its thread gone.
TEST_F(MusicThread, ThreadFailureIsRaisedByTheNextStepAndTheStepsFadeFromThen) {
  TSoundManager& manager = *sound.manager;
  manager.SetThreadedMusic(true);
  manager.FadeInMusic(30.0f);
  ASSERT_TRUE(WaitFor([&] { return music->Starts >= 1; }));
  stream.overrun = true;
  ASSERT_TRUE(WaitFor([&] { return !manager.HasMusicThread(); }));
  EXPECT_THROW(manager.Update(0.025), EAssertionFailed);
  EXPECT_NO_THROW(manager.Update(0.025));
  EXPECT_FALSE(manager.GetThreadedMusic());

  manager.FadeOutMusic(0.1f);
  manager.Update(0.025);
  manager.Update(0.025);
  EXPECT_NEAR(music->RealGain(), 0.8f * 0.075f / 0.1f, 1e-5f);
  for (int step = 0; step < 4 && music->Stops == 0; ++step) manager.Update(0.025);
  EXPECT_EQ(music->Stops, 1);
  EXPECT_FLOAT_EQ(music->RealGain(), 0.8f);
}

// Switched on before Initialize reads Disabled=1, the thread still ends: Initialize ends it,
// and the manager's destructor, which waits for it, returns.
TEST(MusicThreadDisabled, ThreadSwitchedOnBeforeSoundIsDisabledEnds) {
  TSoundFixture sound("Disabled=1\n");
  sound.manager->SetThreadedMusic(true);
  ASSERT_TRUE(sound.manager->HasMusicThread());
  sound.Initialize();
  ASSERT_TRUE(sound.manager->SoundDisabled());
  EXPECT_TRUE(WaitFor([&] { return !sound.manager->HasMusicThread(); }));
  EndsInTime([manager = sound.manager.release()] { delete manager; });
  EXPECT_EQ(SoundManager(), nullptr);
}

}  // namespace

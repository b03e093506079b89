// The sound manager on the null output device: start-up and its log, the [Sound] keys, the
// singleton rule, the listener, and the pool of real sources handed to the most audible.
#include <AL/al.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "SoundTestSupport.h"
#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"

namespace {

TEST(SoundManager, InitializeLogsTheDeviceAndItsAttributes) {
  TSoundFixture sound;
  sound.Initialize();
  ASSERT_TRUE(sound.manager->HasContext());
  const auto& lines = sound.log.Lines;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "SoundManager: === Initializing Sound Engine ===");
  EXPECT_EQ(lines.back(), "SoundManager: === Sound Engine initialized ===");
  for (const char* prefix : {"SoundManager: Device: ", "SoundManager: Opened Device: ", "SoundManager: AL_VENDOR = ",
                             "SoundManager: AL_VERSION = ", "SoundManager: AL_RENDERER = ",
                             "SoundManager: AL_EXTENSIONS = ", "SoundManager: ALC_EXTENSIONS = ",
                             "SoundManager: ALC_FREQUENCY = ", "SoundManager: ALC_MONO_SOURCES = ",
                             "SoundManager: ALC_STEREO_SOURCES = "})
    EXPECT_TRUE(sound.log.HasPrefix(prefix)) << prefix;
  EXPECT_TRUE(sound.log.Has("SoundManager: ALC_FREQUENCY = 44100"));

  // What a fresh source looks like, read from the device.
  const TDefaultSourceParams& d = sound.manager->GetDefaultSourceParams();
  EXPECT_EQ(d.Pitch, 1.0f);
  EXPECT_EQ(d.Gain, 1.0f);
  EXPECT_EQ(d.ReferenceDistance, 1.0f);
  EXPECT_EQ(d.RolloffFactor, 1.0f);
  EXPECT_EQ(d.MaxDistance, FLT_MAX);
  EXPECT_EQ(d.ConeOuterAngle, 360.0f);
  EXPECT_EQ(d.Looping, AL_FALSE);
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
}

TEST(SoundManager, SoundKeysReachTheDevice) {
  TSoundFixture sound("DopplerFactor=0.5\nGain=0.25\nMaxSources=12\n");
  sound.Initialize();
  EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 0.5f);
  float gain = 0;
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.25f);
  EXPECT_EQ(sound.manager->GetMaxSources(), 12);
  sound.manager->SetMasterGain(0.75f);
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.75f);
}

// A name that is not listed still plays, on the preferred device, and the log says which
// setting was passed over and what plays instead.
TEST(SoundManager, DeviceNameChoosesAListedDeviceElseThePreferredOneWithAWarning) {
  std::string listed;
  {
    TSoundFixture probe;
    probe.Initialize();
    for (const auto& l : probe.log.Lines)
      if (l.rfind("SoundManager: Device: ", 0) == 0) listed = l.substr(22);
  }
  ASSERT_FALSE(listed.empty());
  for (const std::string& name : {std::string("No Such Device"), listed}) {
    SCOPED_TRACE(name);
    TSoundFixture sound("DeviceName=" + name + "\n");
    ASSERT_NO_THROW(sound.Initialize());
    EXPECT_TRUE(sound.manager->HasContext());
    std::string opened, warning;
    for (const auto& l : sound.log.Lines) {
      if (l.rfind("SoundManager: Opened Device: ", 0) == 0) opened = l.substr(29);
      if (l.rfind("Warning: ", 0) == 0) warning = l;
    }
    EXPECT_FALSE(opened.empty());
    if (name == listed) {
      EXPECT_EQ(opened, listed);
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_EQ(warning, "Warning: " + sound.scratch.File("Engine.ini") +
                             ", [Sound] DeviceName: \"No Such Device\" is not a listed device; the preferred device \"" +
                             opened + "\" is used");
    }
  }
}

TEST(SoundManager, DisabledOpensNothingAndSkipsEveryStep) {
  TSoundFixture sound("Disabled=1\n");
  sound.Initialize();
  EXPECT_TRUE(sound.manager->SoundDisabled());
  EXPECT_FALSE(sound.manager->HasContext());
  EXPECT_TRUE(sound.log.Lines.empty());
  TFakeSource s;
  s.State = ssPlaying;
  s.Length = 1;
  s.StartPending = true;
  s.RemainingDelay = s.InitialDelay = 0.1f;
  sound.manager->RegisterSource(&s);
  sound.manager->Update(0.5);
  EXPECT_EQ(s.PlayTime, 0.0f);
  EXPECT_EQ(s.RemainingDelay, 0.1f);
  EXPECT_EQ(sound.manager->GetAudibleSources().GetCount(), 0);
  sound.manager->CreateSourcePool(4);
  EXPECT_TRUE(sound.manager->GetSlots().empty());
}

TEST(SoundManager, SecondInstanceRaises) {
  TSoundManager first;
  try {
    TSoundManager second;
    FAIL() << "a second manager was made";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TSoundManager.Create: trying create multiple instances of TSoundManager singleton.");
  }
  EXPECT_EQ(SoundManager(), &first);
}

TEST(SoundManager, AlcErrorNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "ALC_NO_ERROR"},
      {0xA001, "ALC_INVALID_DEVICE"},
      {0xA002, "ALC_INVALID_CONTEXT"},
      {0xA003, "ALC_INVALID_ENUM"},
      {0xA004, "ALC_INVALID_VALUE"},
      {0xA005, "ALC_OUT_OF_MEMORY"},
      {0xA006, "Unknown OpenAL context error: a006"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(AlcErrorName(code), name);
}

TEST(SoundManager, ListenerFollowsItsCameraEveryStep) {
  TSoundFixture sound;
  sound.Initialize();
  TSceneNode camera;
  camera.SetPosition({1, 2, 3});
  camera.UpdateWorld(true);
  sound.manager->SetListener(&camera);
  sound.manager->Update(0.025);
  TVec3 p;
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
  // Turned a quarter about Z: it looks along its new +Y axis, up stays +Z.
  camera.RotateLocalZ(float(M_PI / 2));
  camera.SetPosition({-4, 0, 0});
  camera.UpdateWorld(true);
  const TVec3 at = camera.GetWorldAxisY();
  ASSERT_NEAR(std::fabs(at.x), 1.0f, 1e-6f);
  sound.manager->Update(0.025);
  float o[6] = {};
  alGetListenerfv(AL_ORIENTATION, o);
  EXPECT_NEAR(o[0], at.x, 1e-6f);
  EXPECT_NEAR(o[1], at.y, 1e-6f);
  EXPECT_NEAR(o[5], 1.0f, 1e-6f);
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  EXPECT_EQ(p.x, -4.0f);
  sound.manager->SetListener(nullptr);
  sound.manager->Update(0.025);
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  EXPECT_EQ(p.x, 0.0f);
}

// Three sources, two real sources: the two most audible hold them; a source that becomes the
// loudest takes over the slot of the least audible holder.
TEST(SoundManager, PoolServesTheMostAudibleSources) {
  TSoundFixture sound;
  sound.Initialize();
  sound.manager->CreateSourcePool(2);
  ASSERT_EQ(sound.manager->GetSlots().size(), 2u);
  TFakeSource a, b, c;
  for (auto [s, gain] : {std::pair{&a, 0.9f}, {&b, 0.7f}, {&c, 0.5f}}) {
    s->State = ssPlaying;
    s->Gain = gain;
    sound.manager->RegisterSource(s);
  }
  sound.manager->Update(0.025);
  EXPECT_TRUE(a.HasRealSource());
  EXPECT_TRUE(b.HasRealSource());
  EXPECT_FALSE(c.HasRealSource());
  const uint32_t bName = b.SourceName;

  c.Gain = 1.0f;
  sound.manager->Update(0.025);
  EXPECT_TRUE(a.HasRealSource());
  EXPECT_FALSE(b.HasRealSource());
  EXPECT_EQ(c.SourceName, bName);
  EXPECT_EQ(b.Assigned, (std::vector<uint32_t>{bName, 0}));
  EXPECT_EQ(sound.manager->GetSlots()[1].Source == &c || sound.manager->GetSlots()[0].Source == &c, true);
}

TEST(SoundManager, RealSourceStateGainAndPitch) {
  TSoundFixture sound;
  sound.Initialize();
  sound.manager->CreateSourcePool(1);
  TFakeSource s;
  s.State = ssPlaying;
  EXPECT_EQ(s.GetState(), ssNone);  // no real source yet
  sound.manager->RegisterSource(&s);
  sound.manager->Update(0.025);
  ASSERT_TRUE(s.HasRealSource());
  EXPECT_EQ(s.GetState(), ssInitial);

  // Out of the box the factors leave gains and pitches as they are.
  float value = 0;
  s.SetGain(0.8f);
  alGetSourcef(s.SourceName, AL_GAIN, &value);
  EXPECT_FLOAT_EQ(value, 0.8f);

  sound.manager->GainFactor = 0.5f;
  sound.manager->PitchFactor = 2.0f;
  s.SetGain(0.8f);
  s.SetPitch(0.75f);
  alGetSourcef(s.SourceName, AL_GAIN, &value);
  EXPECT_FLOAT_EQ(value, 0.4f);
  alGetSourcef(s.SourceName, AL_PITCH, &value);
  EXPECT_FLOAT_EQ(value, 1.5f);
  s.AbsoluteGain = s.AbsolutePitch = true;
  s.SetGain(0.8f);
  s.SetPitch(0.75f);
  alGetSourcef(s.SourceName, AL_GAIN, &value);
  EXPECT_FLOAT_EQ(value, 0.8f);
  alGetSourcef(s.SourceName, AL_PITCH, &value);
  EXPECT_FLOAT_EQ(value, 0.75f);

  // A one-shot whose real source OpenAL reports stopped is stopped for the manager too.
  alSourcePlay(s.SourceName);  // with nothing queued it stops at once
  EXPECT_EQ(s.GetState(), ssStopped);
  sound.manager->Update(0.025);
  EXPECT_EQ(s.State, ssStopped);
}

}  // namespace

namespace {

// Hands out a fixed number of bytes, in pieces as asked.
class TFakeStream : public ISoundStream {
public:
  explicit TFakeStream(size_t total) : total_(total) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t n = std::min(size, total_ - pos_);
    std::memset(buffer, 0x40, n);
    pos_ += n;
    return n;
  }
  void Rewind() override {
    pos_ = 0;
    ++Rewinds;
  }
  int GetFormat() const override { return AL_FORMAT_MONO16; }
  int GetFrequency() const override { return 22050; }
  int Rewinds = 0;

private:
  size_t total_, pos_ = 0;
};

// A streamed source whose two buffers OpenAL has finished with (it stopped): each step refills
// what the stream still has, rewinds a looping stream, and stops the source when nothing is
// left queued; a source that still has buffers but is not playing is started again.
TEST(SoundManager, StreamRefillsProcessedBuffers) {
  constexpr size_t kBuffer = 88200;  // two seconds: still playing when the test looks
  struct Case {
    size_t streamBytes;
    bool looping;
    int queued, rewinds, state, starts;
  } cases[] = {
      {kBuffer, false, 1, 0, ssPlaying, 1},  // one buffer's worth left: queued, playback restarted
      {kBuffer, true, 2, 1, ssPlaying, 1},   // the loop starts over for the second buffer
      {0, false, 0, 0, ssStopped, 0},     // nothing left: the source ends
  };
  TSoundFixture sound;
  sound.Initialize();
  sound.manager->CreateSourcePool(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.streamBytes << (c.looping ? " looping" : ""));
    TFakeStream stream(c.streamBytes);
    TFakeSource s;
    s.State = ssPlaying;
    s.Looping = c.looping;
    s.Stream = &stream;
    s.StreamBufferSize = kBuffer;
    sound.manager->RegisterSource(&s);
    sound.manager->RegisterStream(&s);
    sound.manager->Update(0.025);
    ASSERT_TRUE(s.HasRealSource());
    ALuint buffers[2];
    alGenBuffers(2, buffers);
    const std::vector<char> pcm(500, 0);
    for (ALuint b : buffers) alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size()), 22050);
    alSourceQueueBuffers(s.SourceName, 2, buffers);
    alSourcePlay(s.SourceName);
    alSourceStop(s.SourceName);

    sound.manager->Update(0.025);
    ALint queued = -1;
    alGetSourcei(s.SourceName, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(stream.Rewinds, c.rewinds);
    EXPECT_EQ(s.State, c.state);
    EXPECT_EQ(s.Starts, c.starts);
    if (queued > 0) {
      ALint size = 0;
      alGetBufferi(buffers[0], AL_SIZE, &size);
      EXPECT_EQ(size_t(size), kBuffer);
    }
    alSourceStop(s.SourceName);
    alSourcei(s.SourceName, AL_BUFFER, 0);
    s.Stream = nullptr;
    sound.manager->Forget(&s);
    alDeleteBuffers(2, buffers);
  }
}

}  // namespace

TEST(SoundManager, PauseAllPausesPlayingSlotsAndResumeAllPlaysThemAgainWithTheListenerRefreshed) {
  TSoundFixture sound;
  sound.Initialize();
  sound.manager->CreateSourcePool(1);
  TFakeSource s;
  s.State = ssPlaying;
  sound.manager->RegisterSource(&s);
  sound.manager->Update(0.025);
  ASSERT_TRUE(s.HasRealSource());
  // A looping second of silence keeps the real source playing.
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  std::vector<int16_t> silence(22050, 0);
  alBufferData(buffer, AL_FORMAT_MONO16, silence.data(), ALsizei(silence.size() * 2), 22050);
  alSourcei(s.SourceName, AL_BUFFER, ALint(buffer));
  alSourcei(s.SourceName, AL_LOOPING, AL_TRUE);
  alSourcePlay(s.SourceName);
  auto state = [&] {
    ALint st = 0;
    alGetSourcei(s.SourceName, AL_SOURCE_STATE, &st);
    return st;
  };
  ASSERT_EQ(state(), AL_PLAYING);

  TSceneNode listener("ears");
  sound.manager->SetListener(&listener);
  sound.manager->PauseAll();
  sound.manager->PauseAll();
  EXPECT_TRUE(sound.manager->Paused);
  EXPECT_EQ(state(), AL_PAUSED);

  listener.SetPosition({3, -4, 5});
  listener.UpdateWorld(true);
  sound.manager->ResumeAll();
  EXPECT_FALSE(sound.manager->Paused);
  EXPECT_EQ(state(), AL_PLAYING);
  ALfloat p[3] = {0, 0, 0};
  alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
  EXPECT_FLOAT_EQ(p[0], 3);
  EXPECT_FLOAT_EQ(p[1], -4);
  EXPECT_FLOAT_EQ(p[2], 5);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);

  sound.manager->SetListener(nullptr);
  alSourceStop(s.SourceName);
  alSourcei(s.SourceName, AL_BUFFER, 0);
  alDeleteBuffers(1, &buffer);
}

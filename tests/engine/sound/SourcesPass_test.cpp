// The per-step pass over registered sources, without a device: audibility by distance, the
// sorted list of audible sources, delayed starts by sound travel time, virtual play time and
// music fades. Sources here hold no real source, so no OpenAL call is made.
#include <cmath>

#include "SoundTestSupport.h"
#include "engine/scene/SceneNode.h"

namespace {

class SourcesPass : public ::testing::Test {
protected:
  TSoundManager manager;
  TSceneNode owner;

  // A playing positional source at distance d along +X from the origin listener.
  TFakeSource& Positional(float d, float gain = 1, float ref = 1, float max = 100, float rolloff = 1) {
    auto& s = Add();
    s.Owner = &owner;
    s.Positional = true;
    s.Position = {d, 0, 0};
    s.Gain = gain;
    s.ReferenceDistance = ref;
    s.MaxDistance = max;
    s.RolloffFactor = rolloff;
    return s;
  }
  TFakeSource& Add(float gain = 1) {
    sources_.push_back(std::make_unique<TFakeSource>());
    TFakeSource& s = *sources_.back();
    s.State = ssPlaying;
    s.Gain = gain;
    manager.RegisterSource(&s);
    return s;
  }
  std::vector<TSoundSource*> Audible() const {
    std::vector<TSoundSource*> list;
    for (int i = 0; i < manager.GetAudibleSources().GetCount(); ++i) list.push_back(manager.GetAudibleSources().Get(i));
    return list;
  }

private:
  std::vector<std::unique_ptr<TFakeSource>> sources_;
};

TEST_F(SourcesPass, AudibilityFollowsTheClampedInverseDistanceLaw) {
  struct Case {
    float distance, gain, ref, max, rolloff, expected;
  } cases[] = {
      {0.5f, 0.8f, 1, 100, 1, 0.8f},           // inside the reference distance: full gain
      {1, 0.8f, 1, 100, 1, 0.8f},              // at it
      {4, 1, 1, 100, 1, 0.25f},                // 1 / ((4 - 1) + 1)
      {4, 1, 2, 100, 0.5f, 2.0f / 3.0f},       // 2 / ((4 - 2) * 0.5 + 2)
      {500, 1, 1, 9, 1, 1.0f / 9.0f},          // clamped at the maximum distance
      {0, 3, 1, 100, 1, 1.0f},                 // a gain above 1 is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    TFakeSource& s = Positional(c.distance, c.gain, c.ref, c.max, c.rolloff);
    EXPECT_NEAR(manager.ComputeAudibility(s), c.expected, 1e-6f);
  }
}

TEST_F(SourcesPass, NonPositionalOwnerlessAndStoppedSources) {
  TFakeSource& far = Positional(1000, 0.6f);
  far.Positional = false;
  EXPECT_FLOAT_EQ(manager.ComputeAudibility(far), 0.6f);
  TFakeSource& ownerless = Positional(1000, 0.7f);
  ownerless.Owner = nullptr;
  EXPECT_FLOAT_EQ(manager.ComputeAudibility(ownerless), 0.7f);
  TFakeSource& stopped = Positional(1, 1);
  stopped.State = ssStopped;
  EXPECT_EQ(manager.ComputeAudibility(stopped), -1.0f);
}

TEST_F(SourcesPass, DistanceIsMeasuredFromTheListenerAndProvidedPosition) {
  struct Provider : ISoundPositionProvider {
    void WritePosition(TVec3& p) override { p = {0, 10, 0}; }
  } provider;
  TFakeSource& s = Positional(0);
  s.PositionProvider = &provider;
  TSceneNode camera;
  camera.SetPosition({0, 6, 0});
  camera.UpdateWorld(true);
  manager.SetListener(&camera);
  EXPECT_NEAR(manager.ComputeAudibility(s), 0.25f, 1e-6f);  // 4 m away
  manager.SetListener(nullptr);
  EXPECT_EQ(manager.GetListener(), &manager.GetOwnListener());
  EXPECT_NEAR(manager.ComputeAudibility(s), 0.1f, 1e-6f);  // 10 m from the origin
}

TEST_F(SourcesPass, OnlySourcesAboveTheThresholdAreListedMostAudibleFirst) {
  TFakeSource& edge = Add(0.05f);  // the float nearest 0.05 lies just above it
  TFakeSource& below = Add(0.0499999f);
  TFakeSource& loud = Add(0.9f);
  TFakeSource& mid = Add(0.3f);
  TFakeSource& silent = Add(0.0f);
  manager.Update(0.025);
  EXPECT_EQ(Audible(), (std::vector<TSoundSource*>{&loud, &mid, &edge}));
  (void)below;
  (void)silent;
}

TEST_F(SourcesPass, EqualAudibilitiesListTheNewestFirst) {
  TFakeSource& a = Add(0.5f);
  TFakeSource& b = Add(0.5f);
  TFakeSource& c = Add(0.7f);
  TFakeSource& d = Add(0.5f);
  manager.Update(0.025);
  EXPECT_EQ(Audible(), (std::vector<TSoundSource*>{&c, &d, &b, &a}));
}

TEST_F(SourcesPass, ListGrowsPastItsFirstBlockAndKeepsItsMemory) {
  for (int i = 0; i < 40; ++i) Add(0.1f + 0.01f * float(i));
  manager.Update(0.025);
  ASSERT_EQ(manager.GetAudibleSources().GetCount(), 40);
  EXPECT_EQ(manager.GetAudibleSources().GetCapacity(), 64);
  for (int i = 1; i < 40; ++i)
    EXPECT_GE(manager.GetAudibleSources().Get(i - 1)->Audibility, manager.GetAudibleSources().Get(i)->Audibility);
  manager.Update(0.025);
  EXPECT_EQ(manager.GetAudibleSources().GetCapacity(), 64);
}

TEST_F(SourcesPass, WithoutAPoolNoSourceIsHandedARealOne) {
  TFakeSource& s = Add(0.9f);
  manager.Update(0.025);
  EXPECT_EQ(manager.GetAudibleSources().GetCount(), 1);
  EXPECT_TRUE(s.Assigned.empty());
  EXPECT_FALSE(s.HasRealSource());
}

TEST_F(SourcesPass, DelayedStartWaitsForTheSoundToTravel) {
  // 340 m: one second of travel.
  TFakeSource& s = Positional(340);
  s.State = ssInitial;
  s.StartPending = true;
  s.InitialDelay = s.RemainingDelay = 1.0f;
  for (int step = 1; step <= 3; ++step) {
    manager.Update(0.25);
    EXPECT_EQ(s.Starts, 0) << step;
    EXPECT_NEAR(s.RemainingDelay, 1.0f - 0.25f * float(step), 1e-6f);
  }
  manager.Update(0.25);
  EXPECT_EQ(s.Starts, 1);
  EXPECT_FALSE(s.StartPending);
  manager.Update(0.25);
  EXPECT_EQ(s.Starts, 1);
}

TEST_F(SourcesPass, DelayedStartComesEarlierWhenTheListenerApproaches) {
  TFakeSource& s = Positional(340);
  s.State = ssInitial;
  s.StartPending = true;
  s.InitialDelay = s.RemainingDelay = 1.0f;
  manager.Update(0.25);
  // The listener runs to 200 m from the source; after 0.5 s the sound has come 170 m.
  manager.GetOwnListener().SetPosition({140, 0, 0});
  manager.GetOwnListener().UpdateWorld(true);
  manager.Update(0.25);
  EXPECT_EQ(s.Starts, 0);
  EXPECT_NEAR(s.RemainingDelay, 30.0f / 340.0f, 1e-5f);
  manager.Update(0.25);
  EXPECT_EQ(s.Starts, 1);
}

TEST_F(SourcesPass, VirtualPlayTime) {
  struct Case {
    bool looping;
    float pitch, pitchFactor;
    bool absolutePitch;
    int steps;
    float expectedTime;
    int expectedState;
  } cases[] = {
      {false, 1, 1, false, 3, 0.9f, ssPlaying},
      {false, 1, 1, false, 4, 1.0f, ssStopped},   // a one-shot ends at its length
      {false, 2, 1, false, 2, 1.0f, ssStopped},
      {false, 1, 0.5f, false, 4, 0.6f, ssPlaying},  // the manager's pitch factor slows it
      {false, 1, 0.5f, true, 4, 1.0f, ssStopped},   // unless the pitch is absolute
      {true, 1, 1, false, 4, 0.2f, ssPlaying},      // a loop wraps by its length
      {true, 2, 1, false, 3, 0.8f, ssPlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.looping << " pitch " << c.pitch << " factor " << c.pitchFactor << " steps "
                                    << c.steps);
    manager.PitchFactor = c.pitchFactor;
    TFakeSource& s = Add();
    s.Length = 1.0f;
    s.Looping = c.looping;
    s.Pitch = c.pitch;
    s.AbsolutePitch = c.absolutePitch;
    for (int i = 0; i < c.steps; ++i) manager.Update(0.3);
    EXPECT_NEAR(s.PlayTime, c.expectedTime, 1e-5f);
    EXPECT_EQ(s.State, c.expectedState);
    s.State = ssStopped;  // out of the following cases
  }
}

TEST_F(SourcesPass, SourceWithoutALengthKeepsPlaying) {
  TFakeSource& s = Add();
  for (int i = 0; i < 10; ++i) manager.Update(0.5);
  EXPECT_EQ(s.State, ssPlaying);
  EXPECT_EQ(s.PlayTime, 0.0f);
}

TEST_F(SourcesPass, MusicFadesInAndOut) {
  auto music = std::make_unique<TFakeSource>();
  TFakeSource* m = music.get();
  manager.SetMusicSource(std::move(music), 0.8f);
  manager.FadeInMusic(1.0f);
  const float fadeIn[] = {0.0f, 0.2f, 0.4f, 0.6f};
  for (float expected : fadeIn) {
    manager.Update(0.25);
    EXPECT_NEAR(m->Gain, expected, 1e-6f);
  }
  EXPECT_EQ(m->Starts, 1);
  EXPECT_EQ(m->State, ssPlaying);
  manager.Update(0.25);  // the fade-in has run out: the gain stays
  EXPECT_NEAR(m->Gain, 0.6f, 1e-6f);

  manager.FadeOutMusic(0.5f);
  manager.Update(0.25);
  EXPECT_NEAR(m->Gain, 0.8f, 1e-6f);
  EXPECT_EQ(m->Stops, 0);
  manager.Update(0.25);
  // The last step of the fade stops the music and puts its gain back for the next start.
  EXPECT_EQ(m->Stops, 1);
  EXPECT_NEAR(m->Gain, 0.8f, 1e-6f);
  manager.Update(0.25);
  EXPECT_EQ(m->Stops, 1);
}

TEST_F(SourcesPass, PausedManagerSkipsThePass) {
  TFakeSource& s = Add();
  s.Length = 1;
  manager.Paused = true;
  manager.Update(0.5);
  EXPECT_EQ(s.PlayTime, 0.0f);
  EXPECT_EQ(manager.GetAudibleSources().GetCount(), 0);
}

TEST_F(SourcesPass, DestroyedSourceLeavesEveryList) {
  auto doomed = std::make_unique<TFakeSource>();
  doomed->State = ssPlaying;
  manager.RegisterSource(doomed.get());
  manager.RegisterStream(doomed.get());
  manager.Update(0.025);
  ASSERT_EQ(manager.GetAudibleSources().GetCount(), 1);
  doomed.reset();
  EXPECT_EQ(manager.GetAudibleSources().GetCount(), 0);
  manager.Update(0.025);  // nothing left pointing at it
  EXPECT_EQ(manager.GetAudibleSources().GetCount(), 0);
}

}  // namespace

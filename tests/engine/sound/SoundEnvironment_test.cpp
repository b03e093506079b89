// The ambient layer as it stands: never switched on, so its update touches nothing; Clear
// empties it; its wind and height formulas.
#include "SoundTestSupport.h"
#include "platform/Exception.h"

namespace {

// An area that holds every point and always reports a gain of 0.5, so an ambient sound using it is
// never silenced for lying outside.
struct TEverywhere : ISoundArea {
  bool Contains(const TVec3&, float& gain) const override {
    gain = 0.5f;
    return true;
  }
};

TEST(SoundEnvironment, InactiveUpdateTouchesNothingAndClearEmptiesIt) {
  TSoundManager manager;
  TSoundEnvironment env;
  // Constructing the environment makes it the instance that SoundEnvironment() hands back.
  EXPECT_EQ(SoundEnvironment(), &env);
  auto wind = std::make_unique<TFakeSource>();
  wind->State = ssPlaying;
  wind->Gain = 0.1f;
  TFakeSource* windSource = wind.get();
  env.SetWindSource(std::move(wind));
  // The third field is the entry's RemainingTime, as read back below.
  env.AddTimedEntry({0, 1, 0.01f});
  auto ambient = std::make_unique<TAmbientSound>();
  ambient->Source = std::make_unique<TFakeSource>();
  ambient->Source->State = ssPlaying;
  ambient->Area = std::make_unique<TEverywhere>();
  TSoundSource* ambientSource = ambient->Source.get();
  env.AddAmbientSound(std::move(ambient));
  env.AddOwnedObject(std::make_shared<int>(3));
  EXPECT_TRUE(env.AddName("surf"));
  EXPECT_TRUE(env.AddName("gulls"));
  // A name already held is refused, and the list comes back sorted rather than in the order added.
  EXPECT_FALSE(env.AddName("surf"));
  EXPECT_EQ(env.GetNames(), (std::vector<std::string>{"gulls", "surf"}));

  // At this listener speed an active environment would move the wind gain toward 0.2 × 30 / 33.
  manager.ListenerVelocity = {30, 0, 0};
  env.Update(1.0);
  EXPECT_FALSE(env.IsActive());
  EXPECT_EQ(windSource->Gain, 0.1f);
  EXPECT_EQ(windSource->Pitch, 1.0f);
  EXPECT_EQ(ambientSource->Gain, 1.0f);
  ASSERT_EQ(env.GetTimedEntries().size(), 1u);
  EXPECT_EQ(env.GetTimedEntries()[0].RemainingTime, 0.01f);

  // Clear drops the wind source, the entries, the ambient sounds, the owned objects and the names
  // together.
  env.Clear();
  EXPECT_FALSE(env.IsActive());
  EXPECT_EQ(env.GetWindSource(), nullptr);
  EXPECT_TRUE(env.GetTimedEntries().empty());
  EXPECT_EQ(env.GetAmbientSoundCount(), 0);
  EXPECT_EQ(env.GetOwnedObjectCount(), 0);
  EXPECT_TRUE(env.GetNames().empty());
}

// While one instance lives, constructing another throws, so FAIL is reached only if no exception
// comes.
TEST(SoundEnvironment, SecondInstanceRaises) {
  TSoundEnvironment first;
  try {
    TSoundEnvironment second;
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TSoundEnvironment.Create: trying create multiple instances of TSoundEnvironment singleton.");
  }
}

TEST(SoundEnvironment, WindAndHeightFormulas) {
  // The wind gain moves toward 0.2 x speed / 33, by dt of the gap per step.
  EXPECT_FLOAT_EQ(WindGainStep(0, 33, 1), 0.2f);
  // 66 would aim at 0.4, yet half a step gives 0.1, so the expected target stops at 0.2. The
  // fourth case already sits on its target of 0.1 and stays there.
  EXPECT_FLOAT_EQ(WindGainStep(0, 66, 0.5f), 0.1f);
  EXPECT_FLOAT_EQ(WindGainStep(0.2f, 0, 0.25f), 0.15f);
  EXPECT_FLOAT_EQ(WindGainStep(0.1f, 16.5f, 0.025f), 0.1f);
  // Gain falls off with the distance from the reference height.
  EXPECT_FLOAT_EQ(AmbientGain(10, 10, 0.1f, true, 0.5f, 0.8f, 1), 0.4f);
  // The cases read as 0.5 × 0.8 × 1 = 0.4 at the reference height. Five above it takes 5 × 0.1 off
  // a factor of 1, giving 0.2, and 30 below clamps to 0. With the flag false the height is
  // ignored: 0.5 × 0.8 × 0.5.
  EXPECT_FLOAT_EQ(AmbientGain(15, 10, 0.1f, true, 0.5f, 0.8f, 1), 0.2f);
  EXPECT_FLOAT_EQ(AmbientGain(0, 30, 0.1f, true, 0.5f, 0.8f, 1), 0.0f);
  EXPECT_FLOAT_EQ(AmbientGain(0, 30, 0.1f, false, 0.5f, 0.8f, 0.5f), 0.2f);

  TAmbientSound ambient;
  ambient.Source = std::make_unique<TFakeSource>();
  ambient.Area = std::make_unique<TEverywhere>();
  ambient.HeightReference = 2;
  ambient.HeightFalloff = 0.25f;
  ambient.Update({0, 0, 4});
  EXPECT_EQ(ambient.Source->Gain, 1.0f);  // not playing: untouched
  ambient.Source->State = ssPlaying;
  ambient.Update({0, 0, 4});
  // Here 2 above the reference with falloff 0.25 halves the area's 0.5.
  EXPECT_FLOAT_EQ(ambient.Source->Gain, 0.25f);
}

}  // namespace

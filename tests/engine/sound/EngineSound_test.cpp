// The engine's use of the sound managers: created with the engine, the device opened by
// Initialize, the listener on the engine's camera, one update per logic step unless sound is
// disabled, the environment cleared by Stop.
#include <functional>

#include "SoundTestSupport.h"
#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "platform/Exception.h"

namespace {

class TNoLoopHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)> h) override { handler_ = std::move(h); }
  bool HasIdleHandler() const override { return static_cast<bool>(handler_); }
  void RunMessageLoop() override {}

private:
  std::function<void(bool&)> handler_;
};

class EngineSound : public ::testing::Test {
protected:
  void Start(const std::string& soundSection) {
    const std::string ini = scratch_.Write("Engine.ini", "[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=8\n[Sound]\n" + soundSection);
    engine = std::make_unique<TEngine>(std::make_unique<TIniFile>(ini), &host_, std::make_unique<TFixedStepClock>(0.01));
    console_.SetOutListener(&log);
    engine->Initialize(nullptr);
    console_.SetOutListener(nullptr);
  }
  // A playing source with a length: its play time shows how far the sound pass ran.
  TFakeSource& Register() {
    source_.State = ssPlaying;
    source_.Length = 10;
    engine->SoundManager()->RegisterSource(&source_);
    return source_;
  }

  TLogLines log;
  std::unique_ptr<TEngine> engine;

private:
  TScratch scratch_;
  TConsole console_{false, {}, {}, false};
  TNoLoopHost host_;
  TFakeSource source_;  // declared after the engine: leaves its lists before they go
};

TEST_F(EngineSound, EngineOpensTheDeviceAndUpdatesEachLogicStep) {
  Start("");
  ASSERT_NE(engine->SoundManager(), nullptr);
  EXPECT_EQ(SoundManager(), engine->SoundManager());
  EXPECT_EQ(SoundEnvironment(), engine->SoundEnvironment());
  EXPECT_NE(engine->SampleManager(), nullptr);
  EXPECT_TRUE(engine->SoundManager()->HasContext());
  EXPECT_TRUE(log.Has("SoundManager: === Sound Engine initialized ==="));

  TCamera camera;
  engine->SetCamera(&camera);
  EXPECT_EQ(engine->SoundManager()->GetListener(), &camera);
  engine->SetCamera(nullptr);
  EXPECT_EQ(engine->SoundManager()->GetListener(), &engine->SoundManager()->GetOwnListener());

  TFakeSource& s = Register();
  engine->AddTime(0.05);
  engine->LogicSteps();
  EXPECT_NEAR(s.PlayTime, 0.05f, 1e-6f);

  ASSERT_TRUE(engine->SoundEnvironment()->AddName("surf"));
  engine->Stop();
  EXPECT_TRUE(engine->SoundEnvironment()->GetNames().empty());

  engine.reset();
  EXPECT_EQ(SoundManager(), nullptr);
  EXPECT_EQ(SoundEnvironment(), nullptr);
}

TEST_F(EngineSound, DisabledSoundIsNeverUpdated) {
  Start("Disabled=1\n");
  EXPECT_FALSE(engine->SoundManager()->HasContext());
  EXPECT_FALSE(log.HasPrefix("SoundManager:"));
  TFakeSource& s = Register();
  engine->AddTime(0.05);
  engine->LogicSteps();
  EXPECT_EQ(s.PlayTime, 0.0f);
}

TEST(EngineSoundCreation, FailedCreationLeavesNoEngineBehind) {
  TSoundManager taken;
  TNoLoopHost host;
  EXPECT_THROW(TEngine(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01)), EEngineError);
  EXPECT_EQ(Engine(), nullptr);
  EXPECT_EQ(SoundManager(), &taken);
}

}  // namespace

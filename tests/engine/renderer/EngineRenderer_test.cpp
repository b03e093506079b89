// The engine's side of the renderer: created at initialization, counters reset once per
// rendered frame (after the render hook, before the scene passes), freed with the engine.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "platform/IniFile.h"
#include "tests/engine/renderer/RecordingBinder.h"
#include "tests/support/TestEngineIni.h"

namespace {

// The counter never moves, so no time passes between frames.
class TStillClock : public IFrameClock {
public:
  int64_t Counter() override { return 0; }
  int64_t Frequency() override { return 1000000; }
};

// Has no idle handler and no message loop, so the test drives Render itself.
class TNoHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

TEST(EngineRenderer, CreatedAtInitializeResetPerFrameFreedWithTheEngine) {
  TNoHost host;
  TTestEngineIni ini;
  auto engine = std::make_unique<TEngine>(ini.Open(), &host, std::make_unique<TStillClock>());
  // The global accessor is empty until Initialize creates the renderer.
  EXPECT_EQ(GeometryRenderer(), nullptr);
  engine->Initialize(nullptr);
  ASSERT_NE(engine->GeometryRenderer(), nullptr);
  EXPECT_EQ(GeometryRenderer(), engine->GeometryRenderer());

  TCallLog log;
  TRecordingBinder binder(log);
  TGeometryRenderer& renderer = *engine->GeometryRenderer();
  renderer.SetBinder(&binder);
  TFakeItem item(log, "A", 1, 1);
  renderer.Add(&item);
  renderer.DrawOpaque();
  // One draw is counted before the frame starts.
  ASSERT_EQ(renderer.DrawCallCount(), 1);

  TCamera camera("Camera");
  engine->SetCamera(&camera);
  EXPECT_EQ(RenderCamera(), &camera);
  int callsInHook = -1, callsInScene = -1;
  // The hook still sees the earlier count of 1. ApplyLight, which runs in the scene passes, sees 0
  // because the counters are reset in between.
  engine->OnRender = [&](TEngine&, double) { callsInHook = renderer.DrawCallCount(); };
  engine->SceneDraw.ApplyLight = [&] { callsInScene = renderer.DrawCallCount(); };
  engine->Render(true);
  EXPECT_EQ(callsInHook, 1);
  EXPECT_EQ(callsInScene, 0);
  EXPECT_EQ(renderer.TriangleCount(), 0);

  // Destroying the engine clears both the global renderer and the render camera.
  engine.reset();
  EXPECT_EQ(GeometryRenderer(), nullptr);
  EXPECT_EQ(RenderCamera(), nullptr);
}

}  // namespace

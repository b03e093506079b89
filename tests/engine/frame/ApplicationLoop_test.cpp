// The engine's own idle handler on the real application loop: an exception thrown by a frame or
// by a load goes to the loop's error handling, and the next idle call follows at once instead of
// the loop waiting for an event that may never come.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameClock.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {

class TApplicationHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)> handler) override { Application().SetIdleHandler(std::move(handler)); }
  bool HasIdleHandler() const override { return Application().HasIdleHandler(); }
  void RunMessageLoop() override { Application().Run(); }
};

TEST(ApplicationLoop, AnExceptionInAFrameOrALoadIsFollowedByTheNextIdleCallAtOnce) {
  enum class TFault { Frame, Load };
  struct Case {
    const char* label;
    TFault fault;
  };
  const Case cases[] = {{"frame", TFault::Frame}, {"load", TFault::Load}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Application().Initialize();
    std::vector<std::string> errors;
    Application().SetExceptionHandler([&](const std::exception& e) { errors.push_back(e.what()); });
    TApplicationHost host;
    TEngine engine(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01));
    int frames = 0;
    engine.OnBeforeFrame = [&](TEngine& e, double) {
      ++frames;
      if (frames == 1 && c.fault == TFault::Frame) throw EEngineError("TTest.Frame: broken");
      if (frames == 1 && c.fault == TFault::Load) e.StartLoading([] { throw EEngineError("TTest.Load: broken"); });
      if (frames == 4) Application().Terminate();
    };
    // A stalled loop sleeps in its wait with nothing to wake it: the watchdog ends it and
    // the test fails.
    std::atomic<bool> finished{false}, rescued{false};
    std::thread watchdog([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!finished) {
        rescued = true;
        Application().Terminate();
      }
    });
    engine.Run(false);
    finished = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the loop waited after the exception";
    EXPECT_EQ(frames, 4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken"), std::string::npos);
    EXPECT_FALSE(engine.LoadPending());
    DestroyApplication();
  }
}

}  // namespace

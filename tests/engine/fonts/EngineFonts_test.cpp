// The engine registers the font files of [FontResources] at initialisation and forgets them when
// it goes; a file that is not a font stops the start.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/FrameClock.h"
#include "engine/gui/FontManager.h"
#include "platform/Exception.h"
#include "tests/support/TestEngineIni.h"

namespace {

struct TNullHost : IIdleHost {
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(EngineFonts, FontResourcesLiveWithTheEngine) {
  if (!std::filesystem::exists(kFace)) GTEST_SKIP() << kFace << " is not installed";
  TNullHost host;
  TFontManager fonts;
  // Without file services the base folder is empty: an absolute name stays as written.
  TTestEngineIni ini(std::string("[FontResources]\nbold=") + kFace + "\n");
  {
    TEngine engine(ini.Open(), &host, std::make_unique<TFixedStepClock>(0.01));
    engine.Initialize(nullptr);
    EXPECT_EQ(fonts.ResourceFiles(), std::vector<std::string>{kFace});
  }
  EXPECT_TRUE(fonts.ResourceFiles().empty());

  TTestEngineIni bad("[FontResources]\nbad=/nonexistent/face.ttf\n");
  TEngine engine(bad.Open(), &host, std::make_unique<TFixedStepClock>(0.01));
  try {
    engine.Initialize(nullptr);
    ADD_FAILURE();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Can't add font resource /nonexistent/face.ttf");
  }
}

}  // namespace

// The engine's GUI framework: made at initialisation, replaced by the run manager's, back when
// that one is removed, and emptied when the engine stops.
#include <gtest/gtest.h>

#include "tests/support/TestEngineIni.h"

#include "GuiTestSupport.h"
#include "engine/Engine.h"
#include "platform/IniFile.h"

namespace {

struct TNullHost : IIdleHost {
  void SetIdleHandler(std::function<void(bool&)>) override {}
  bool HasIdleHandler() const override { return false; }
  void RunMessageLoop() override {}
};

TEST(GuiEngineHook, EngineFrameworkInstallAndStop) {
  TNullHost host;
  TTestEngineIni ini;
  TEngine engine(ini.Open(), &host, std::make_unique<TFixedStepClock>(0.01));
  EXPECT_EQ(engine.GuiFramework(), nullptr);
  engine.Initialize(nullptr);
  TGuiFramework* own = engine.GuiFramework();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(GetActiveGuiFramework(), own);
  EXPECT_EQ(own->Width(), 1);

  {
    TGuiFramework menus(800, 600);  // made later: sprites and fonts now use this one
    EXPECT_EQ(GetActiveGuiFramework(), &menus);
    engine.SetGuiFramework(&menus);
    EXPECT_EQ(engine.GuiFramework(), &menus);
    menus.AddFrame("main", true);
    engine.Stop();
    EXPECT_EQ(menus.GetFrameCount(), 0);
    EXPECT_EQ(own->GetFrameCount(), 1);  // only the framework drawn is emptied
    engine.guiOnly = true;
    engine.RenderPhase();  // no GL: nothing drawn, nothing touched
    engine.SetGuiFramework(nullptr);
  }
  EXPECT_EQ(engine.GuiFramework(), own);
  EXPECT_EQ(GetActiveGuiFramework(), own);
}

}  // namespace

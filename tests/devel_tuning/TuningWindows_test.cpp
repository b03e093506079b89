// The tuning windows behind the engine's Ctrl+Alt keys: made on first use, shown, handed to the
// tools' window host once, and unhooked when freed.
#include <gtest/gtest.h>

#include <algorithm>

#include "devel/DevelWindow.h"
#include "devel/TuningWindows.h"
#include "devel/WaterTuning.h"
#include "engine/DevelAdditions.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/devel_tuning/TuningTestSupport.h"

using namespace tuning_test;

namespace {

class TFakeWindowHost : public IToolWindowHost {
public:
  std::vector<IToolWindow*> windows;
  int added = 0;
  void AddToolWindow(IToolWindow* window) override {
    windows.push_back(window);
    ++added;
  }
  void RemoveToolWindow(IToolWindow* window) override { std::erase(windows, window); }
};

class TuningWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto n = std::make_unique<TFakeNatureTuning>();
    auto w = std::make_unique<TFakeWaterTuning>();
    nature = n.get();
    water = w.get();
    (*water)[TWaterValue::WavesInvSize1] = 0.25f;
    windows = std::make_unique<TTuningWindows>(std::move(n), std::move(w), [this] { return projectedGrid; });
  }
  void TearDown() override {
    windows.reset();
    SetToolWindowHost(nullptr);
  }
  TFakeNatureTuning* nature = nullptr;
  TFakeWaterTuning* water = nullptr;
  bool projectedGrid = true;
  std::unique_ptr<TTuningWindows> windows;
};

TEST_F(TuningWindowsTest, WithoutAHostTheWindowsStillOpen) {
  windows->ShowLightingWindow();
  windows->ShowWaterTuning();
  ASSERT_NE(windows->LightingWindow(), nullptr);
  ASSERT_NE(windows->WaterTuning(), nullptr);
  EXPECT_TRUE(windows->LightingWindow()->Visible());
  EXPECT_TRUE(windows->WaterTuning()->Visible());
  EXPECT_EQ(windows->WaterTuning()->Position(TWaterValue::WavesInvSize1), 4000);
}

TEST_F(TuningWindowsTest, ShownWindowsJoinTheHostOnceAndLeaveItWhenFreed) {
  TFakeWindowHost host;
  SetToolWindowHost(&host);
  windows->ShowLightingWindow();
  TDevelWindow* lighting = windows->LightingWindow();
  lighting->SetVisible(false);  // closed with the window's close box
  windows->ShowLightingWindow();
  EXPECT_EQ(windows->LightingWindow(), lighting);  // made once
  EXPECT_TRUE(lighting->Visible());
  EXPECT_EQ(host.added, 1);
  EXPECT_EQ(host.windows, std::vector<IToolWindow*>{lighting});
  EXPECT_EQ(lighting->Title(), "Devel Win");

  windows->ShowWaterTuning();
  ASSERT_EQ(host.windows.size(), 2u);
  EXPECT_EQ(host.windows[1]->Title(), "WaterTuning");

  windows.reset();
  EXPECT_TRUE(host.windows.empty());
}

TEST_F(TuningWindowsTest, TheWaterWindowOpensOnlyOnProjectedGridWater) {
  projectedGrid = false;
  windows->ShowWaterTuning();
  EXPECT_EQ(windows->WaterTuning(), nullptr);
  projectedGrid = true;
  windows->ShowWaterTuning();
  EXPECT_NE(windows->WaterTuning(), nullptr);
}

TEST_F(TuningWindowsTest, AFailingButtonShowsItsErrorAndTheWindowStays) {
  TTempFolder folder;
  nature->file = water->file = folder.File("missing.xml");
  windows->ShowLightingWindow();
  windows->ShowWaterTuning();
  for (TTuningWindow* window : {static_cast<TTuningWindow*>(windows->LightingWindow()),
                                static_cast<TTuningWindow*>(windows->WaterTuning())}) {
    EXPECT_NO_THROW(window->PressSave());
    EXPECT_NE(window->LastError().find("File not found"), std::string::npos) << window->LastError();
    EXPECT_TRUE(window->Visible());
    EXPECT_NO_THROW(window->PressReset());
    EXPECT_NE(window->LastError().find("missing.xml"), std::string::npos) << window->LastError();
  }
  // With the file there the buttons work and the error goes.
  nature->file = water->file = folder.Write("Nature.xml", FixtureText());
  windows->LightingWindow()->PressReset();
  EXPECT_EQ(windows->LightingWindow()->LastError(), "");
  windows->WaterTuning()->PressSave();
  EXPECT_EQ(windows->WaterTuning()->LastError(), "");
}

TEST_F(TuningWindowsTest, TheEnginesCtrlAltKeysOpenThemUntilTheWindowsAreFreed) {
  TTempFolder folder;
  const std::string ini = folder.Write("Engine.ini", "[Sound]\nDisabled=1\n");
  devel_test::TFakeHost idle;
  std::unique_ptr<TEngine> engine = devel_test::MakeEngine(ini, idle);
  engine->EnableDevel(false);
  windows->Install(*engine);
  constexpr int kCtrlAlt = kDevelCtrl | kDevelAlt;

  // Without Ctrl and Alt together the keys are not the tools'.
  EXPECT_FALSE(engine->HandleDevelKey('D', kDevelCtrl));
  EXPECT_EQ(windows->LightingWindow(), nullptr);
  EXPECT_TRUE(engine->HandleDevelKey('D', kCtrlAlt));
  ASSERT_NE(windows->LightingWindow(), nullptr);
  EXPECT_TRUE(windows->LightingWindow()->Visible());

  projectedGrid = false;
  EXPECT_TRUE(engine->HandleDevelKey('W', kCtrlAlt));
  EXPECT_EQ(windows->WaterTuning(), nullptr);
  projectedGrid = true;
  EXPECT_TRUE(engine->HandleDevelKey('W', kCtrlAlt));
  ASSERT_NE(windows->WaterTuning(), nullptr);

  windows.reset();
  EXPECT_FALSE(engine->Devel().showLightingWindow);
  EXPECT_FALSE(engine->Devel().showWaterTuning);
  EXPECT_TRUE(engine->HandleDevelKey('D', kCtrlAlt));  // still the tools' key: nothing happens
}

}  // namespace

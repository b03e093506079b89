// The tuning windows behind the engine's Ctrl+Alt keys: made on first use, shown, handed to the
// tools' window host once, and unhooked when freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devel/DevelWindow.h"
#include "devel/TuningWindows.h"
#include "devel/WaterTuning.h"
#include "engine/DevelAdditions.h"
#include "engine/environment/NatureFile.h"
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

// Tuning is not dropped without a word: with changed values leaving asks (cancel stays, no
// drops them, yes saves them into the "Nature" file); without changes, or after Reset or Save,
// nothing is asked.
TEST_F(TuningWindowsTest, LeavingWithChangedTuningAsksFirst) {
  TTempFolder folder;
  nature->file = water->file = folder.Write("Nature.xml", FixtureText());
  windows->ShowLightingWindow();
  windows->ShowWaterTuning();
  TDevelWindow& lighting = *windows->LightingWindow();
  TWaterTuningForm& waterForm = *windows->WaterTuning();
  std::vector<std::string> questions;
  int answer = -1;
  windows->askSave = [&](const std::string& question) {
    questions.push_back(question);
    return answer;
  };
  EXPECT_TRUE(windows->MayLeave());  // opening changes nothing
  EXPECT_TRUE(questions.empty());

  lighting.SetPosition(TTunedColor::Ambient, 0, 128);
  EXPECT_TRUE(windows->Modified());
  EXPECT_FALSE(windows->MayLeave());  // cancel
  answer = 0;
  EXPECT_TRUE(windows->MayLeave());  // no: the file stays as it was
  EXPECT_EQ(ReadFile(nature->file), FixtureText());
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Save the lighting tuning into \"Nature.xml\"?");

  waterForm.SetPosition(TWaterValue::WavesInvSize1, 2000);
  answer = 1;
  EXPECT_TRUE(windows->MayLeave());
  EXPECT_EQ(questions.back(), "Save the lighting and water tuning into \"Nature.xml\"?");
  EXPECT_FALSE(windows->Modified());
  const auto doc = LoadNatureDocument(nature->file);
  EXPECT_EQ(doc->Root().GetSun().GetAmbient().GetR(), 128);
  EXPECT_FLOAT_EQ(doc->Root().GetWater().GetWavesInvSize1(), 0.5f);

  // A change taken back by Reset is no change.
  waterForm.SetPosition(TWaterValue::WavesBlend, 10);
  EXPECT_TRUE(waterForm.Modified());
  waterForm.ResetClick();
  EXPECT_FALSE(windows->Modified());
  EXPECT_TRUE(windows->MayLeave());
  EXPECT_EQ(questions.size(), 3u);

  // A save that fails keeps the tool running, with the values still changed.
  lighting.SetPosition(TTunedColor::Fog, 1, 7);
  nature->file = folder.File("gone/Nature.xml");
  EXPECT_FALSE(windows->MayLeave());
  EXPECT_TRUE(windows->Modified());
}

// Ended by a signal, changed tuning goes to an autosave beside the "Nature" file (one for both
// windows), never over it.
TEST_F(TuningWindowsTest, ASignalWritesChangedTuningBesideTheNatureFile) {
  TTempFolder folder;
  nature->file = water->file = folder.Write("Nature.xml", FixtureText());
  windows->ShowLightingWindow();
  windows->ShowWaterTuning();
  windows->Interrupted();  // nothing changed: nothing written
  EXPECT_FALSE(std::filesystem::exists(folder.File("Nature.autosave.xml")));
  windows->LightingWindow()->SetPosition(TTunedColor::Ambient, 0, 128);
  windows->WaterTuning()->SetPosition(TWaterValue::WavesInvSize1, 2000);
  windows->Interrupted();
  EXPECT_EQ(ReadFile(nature->file), FixtureText());
  const auto doc = LoadNatureDocument(folder.File("Nature.autosave.xml"));
  EXPECT_EQ(doc->Root().GetSun().GetAmbient().GetR(), 128);
  EXPECT_FLOAT_EQ(doc->Root().GetWater().GetWavesInvSize1(), 0.5f);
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

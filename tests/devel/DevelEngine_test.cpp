// The engine's developer additions without GL: the Ctrl+Alt keys and their write-back, the
// camera-position log, the pauses, and the render window's caption and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileServices.h"
#include "devel/RenderWin.h"
#include "engine/DevelAdditions.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/render/DevelDraw.h"
#include "engine/scene/Camera.h"
#include "engine/scene/TimeManager.h"
#include "engine/sound/SoundManager.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "tests/devel/DevelTestSupport.h"

using namespace devel_test;

namespace {

// Ctrl and Alt together form the devel chord; Shift may be added on top of it, as the second C
// press below shows, but neither Ctrl nor Alt may be left out.
constexpr int kCtrlAlt = kDevelCtrl | kDevelAlt;

// The starting settings, with comment lines, a blank line and sections other than Debug, so a
// write-back can be compared byte for byte to prove that nothing else was lost or reordered.
const char* const kEngineIni =
    "; engine settings\n"
    "[ObjectRenderer]\n"
    "WaitVerticalBlank=0\n"
    "\n"
    "[Debug]\n"
    "; drawing switches\n"
    "Physics_ShowCollisions=0\n"
    "Veyra=0\n"
    "[Sound]\n"
    "Disabled=1\n";

// Each test gets a fresh temporary folder holding kEngineIni and an engine built from it with a
// fake host; devel mode stays off until a test calls EnableDevel.
class DevelEngine : public ::testing::Test {
protected:
  void SetUp() override {
    WriteText(IniPath(), kEngineIni);
    engine_ = MakeEngine(IniPath(), host_);
  }
  void TearDown() override {
    // Scripted dialogs are unregistered so none outlives its test. The engine is released here,
    // ahead of the members, while the host and the folder it was made with still exist.
    SetDialogs(nullptr);
    engine_.reset();
  }
  fs::path IniPath() const { return folder_.Path() / "Engine.ini"; }

  TTempFolder folder_{"engine"};
  TFakeHost host_;
  std::unique_ptr<TEngine> engine_;
};

// The file is rewritten after the engine is made and its switches still take effect, so
// EnableDevel reads them when it is called; its true argument sets the viewer flag.
TEST_F(DevelEngine, EnableDevelReadsTheDebugSwitches) {
  WriteText(IniPath(), "[Debug]\nShowSceneNodes=1\nPhysics_ShowCollisions=0\nPhysics_ShowAnchors=1\n");
  EXPECT_FALSE(engine_->Devel().enabled);
  engine_->EnableDevel(true);
  EXPECT_TRUE(engine_->Devel().enabled);
  EXPECT_TRUE(engine_->Devel().viewer);
  EXPECT_TRUE(engine_->Devel().showSceneNodes);
  EXPECT_FALSE(engine_->Solver()->ShowCollisions);
  EXPECT_TRUE(engine_->Solver()->ShowAnchors);
}

TEST_F(DevelEngine, ToggleKeysNeedCtrlAndAltAndWriteBackKeepingTheRestOfTheFile) {
  engine_->EnableDevel(false);
  // Ctrl alone, Alt alone and no modifier are all refused: the call returns false and neither the
  // flag nor the file changes.
  EXPECT_FALSE(engine_->HandleDevelKey('C', kDevelCtrl));
  EXPECT_FALSE(engine_->HandleDevelKey('C', kDevelAlt));
  EXPECT_FALSE(engine_->HandleDevelKey('C', 0));
  EXPECT_FALSE(engine_->Solver()->ShowCollisions);
  EXPECT_EQ(ReadText(IniPath()), kEngineIni);

  ASSERT_TRUE(engine_->HandleDevelKey('C', kCtrlAlt));
  EXPECT_TRUE(engine_->Solver()->ShowCollisions);
  std::string text = ReadText(IniPath());
  EXPECT_NE(text.find("Physics_ShowCollisions=1"), std::string::npos) << text;
  // The write-back changes only the one value: both comment lines and the entries of the other
  // sections survive.
  for (const char* kept : {"; engine settings\n", "; drawing switches\n", "WaitVerticalBlank=0\n", "Veyra=0\n",
                           "Disabled=1\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost in\n" << text;

  // Twice: the flag as it was, written again.
  ASSERT_TRUE(engine_->HandleDevelKey('C', kCtrlAlt | kDevelShift));
  // A second toggle turns the flag off, and the file again equals kEngineIni exactly, so the value
  // is rewritten in place rather than added as a new line.
  EXPECT_FALSE(engine_->Solver()->ShowCollisions);
  EXPECT_EQ(ReadText(IniPath()), kEngineIni);

  struct Case {
    int key;
    std::string iniKey;
    std::function<bool()> flag;
  };
  // Each case pairs a key with its Debug entry and a getter for the live flag that key drives.
  const Case cases[] = {{'A', "Physics_ShowAnchors", [&] { return engine_->Solver()->ShowAnchors; }},
                        {'N', "ShowSceneNodes", [&] { return engine_->Devel().showSceneNodes; }}};
  for (const Case& c : cases) {
    ASSERT_TRUE(engine_->HandleDevelKey(c.key, kCtrlAlt));
    EXPECT_TRUE(c.flag());
    TIniFile ini(IniPath().string());
    // Each check passes the opposite default, so a missing entry fails instead of passing by
    // default.
    EXPECT_TRUE(ini.ReadBool("Debug", c.iniKey, false)) << c.iniKey;
    ASSERT_TRUE(engine_->HandleDevelKey(c.key, kCtrlAlt));
    EXPECT_FALSE(c.flag());
    // After toggling off, the entry still exists: false is written out, not removed.
    EXPECT_TRUE(ini.ValueExists("Debug", c.iniKey));
    EXPECT_FALSE(ini.ReadBool("Debug", c.iniKey, true)) << c.iniKey;
  }
}

// The tools keep their switches in their own settings: "Engine.ini", which the game reads too,
// stays as it was; a switch the tools' file lacks comes from "Engine.ini".
TEST_F(DevelEngine, TheToolsSwitchesGoToTheirOwnSettings) {
  // Engine.ini has no anchors entry and says ShowSceneNodes=1, which the tools' file overrides
  // with 0.
  WriteText(IniPath(), "[ObjectRenderer]\nWaitVerticalBlank=0\n[Debug]\nShowSceneNodes=1\nPhysics_ShowCollisions=0\n");
  const std::string engineText = ReadText(IniPath());
  const fs::path toolsPath = folder_.Path() / "Tools.ini";
  WriteText(toolsPath, "[Debug]\nPhysics_ShowAnchors=1\nShowSceneNodes=0\n");
  TIniFile tools(toolsPath.string());
  engine_->EnableDevel(false, &tools);
  EXPECT_FALSE(engine_->Devel().showSceneNodes);  // the tools' file first
  EXPECT_TRUE(engine_->Solver()->ShowAnchors);
  EXPECT_FALSE(engine_->Solver()->ShowCollisions);  // from "Engine.ini"

  // Each key flips one switch: collisions go from off to on, anchors from on to off and scene
  // nodes from off to on. The checks below read those results from Tools.ini.
  for (int key : {'C', 'A', 'N'}) ASSERT_TRUE(engine_->HandleDevelKey(key, kCtrlAlt));
  // Engine.ini is byte for byte what it was before the three presses.
  EXPECT_EQ(ReadText(IniPath()), engineText);
  TIniFile written(toolsPath.string());
  EXPECT_TRUE(written.ReadBool("Debug", "Physics_ShowCollisions", false));
  EXPECT_FALSE(written.ReadBool("Debug", "Physics_ShowAnchors", true));
  EXPECT_TRUE(written.ReadBool("Debug", "ShowSceneNodes", false));
}

// W, D and L are taken even when they act only through callbacks; letters and keys with no devel
// meaning are refused.
TEST_F(DevelEngine, WindowKeysWireframeAndUnknownKeys) {
  engine_->EnableDevel(false);
  int lighting = 0, tuning = 0;
  engine_->Devel().showLightingWindow = [&] { ++lighting; };
  engine_->Devel().showWaterTuning = [&] { ++tuning; };

  // Simple water: nothing happens, but the key is taken.
  EXPECT_TRUE(engine_->HandleDevelKey('W', kCtrlAlt));
  EXPECT_EQ(tuning, 0);
  // Both an unset projectedGridWater (the first press) and one returning false skip the tuning
  // window; only a true result calls it.
  engine_->Devel().projectedGridWater = [] { return false; };
  EXPECT_TRUE(engine_->HandleDevelKey('W', kCtrlAlt));
  EXPECT_EQ(tuning, 0);
  engine_->Devel().projectedGridWater = [] { return true; };
  EXPECT_TRUE(engine_->HandleDevelKey('W', kCtrlAlt));
  EXPECT_EQ(tuning, 1);

  EXPECT_TRUE(engine_->HandleDevelKey('D', kCtrlAlt));
  EXPECT_EQ(lighting, 1);

  // Wireframe flips in memory only: the file comparison at the end shows it is never written back.
  EXPECT_TRUE(engine_->HandleDevelKey('L', kCtrlAlt));
  EXPECT_TRUE(engine_->Devel().wireframe);
  EXPECT_TRUE(engine_->HandleDevelKey('L', kCtrlAlt));
  EXPECT_FALSE(engine_->Devel().wireframe);

  // X, M, F1 and Space return false even with Ctrl+Alt, which leaves them to the caller.
  for (int key : {int('X'), int('M'), VK_F1, VK_SPACE}) EXPECT_FALSE(engine_->HandleDevelKey(key, kCtrlAlt)) << key;
  EXPECT_EQ(ReadText(IniPath()), kEngineIni);
}

// Adds a camera at a known position, file services rooted in the temporary folder and scripted
// dialogs for the name prompt, so that SaveCameraPosition writes CameraPositions.txt into that
// folder.
class CameraLog : public DevelEngine {
protected:
  void SetUp() override {
    DevelEngine::SetUp();
    files_ = std::make_unique<TFileServices>("FS.ini", folder_.Path().string() + "/");
    camera_.SetPosition({1.5f, -2.25f, 1234.0f});
    // The world transform is refreshed after each SetPosition, before the engine reads the camera.
    camera_.UpdateWorld(true);
    engine_->SetCamera(&camera_);
    SetDialogs(&dialogs_);
  }
  void TearDown() override {
    // The engine was given camera_'s address, so that address is cleared before the engine is torn
    // down.
    engine_->SetCamera(nullptr);
    DevelEngine::TearDown();
    files_.reset();
  }
  fs::path LogPath() const { return folder_.Path() / "CameraPositions.txt"; }

  std::unique_ptr<TFileServices> files_;
  TCamera camera_{"cam"};
  TScriptedDialogs dialogs_;
};

TEST_F(CameraLog, CtrlAltPAppendsNameAndPositionPerAnswer) {
  dialogs_.answers = {{true, "Pier"}, {true, "Tower top"}};
  // Ctrl alone neither asks for a name nor creates the log.
  EXPECT_FALSE(engine_->HandleDevelKey('P', kDevelCtrl));
  EXPECT_TRUE(dialogs_.asked.empty());
  EXPECT_FALSE(fs::exists(LogPath()));

  ASSERT_TRUE(engine_->HandleDevelKey('P', kCtrlAlt));
  // -0.0004 is printed with three decimals as "-0.000", keeping its sign, as the expected text
  // shows.
  camera_.SetPosition({-0.0004f, 10, 2.5f});
  camera_.UpdateWorld(true);
  ASSERT_TRUE(engine_->HandleDevelKey('P', kCtrlAlt));
  // Each accepted answer appends two lines: the name, then X, Y and Z in quotes with three
  // decimals.
  EXPECT_EQ(ReadText(LogPath()),
            "Pier\n"
            "X=\"1.500\" Y=\"-2.250\" Z=\"1234.000\"\n"
            "Tower top\n"
            "X=\"-0.000\" Y=\"10.000\" Z=\"2.500\"\n");
  // Two presses give two prompts, and the answers are used in order.
  ASSERT_EQ(dialogs_.asked.size(), 2u);
  EXPECT_EQ(dialogs_.asked[0].caption, "Engine: ");
  EXPECT_EQ(dialogs_.asked[0].prompt, "Enter point name");
  EXPECT_EQ(dialogs_.asked[0].initial, "unknown");
}

// A cancelled prompt still opens the file for appending: a missing log is created empty, and an
// existing one is left unchanged.
TEST_F(CameraLog, CancelCreatesTheFileButWritesNothing) {
  dialogs_.answers = {{false, "ignored"}};
  engine_->SaveCameraPosition();
  ASSERT_TRUE(fs::exists(LogPath()));
  EXPECT_EQ(ReadText(LogPath()), "");

  WriteText(LogPath(), "Earlier\nX=\"0.000\" Y=\"0.000\" Z=\"0.000\"\n");
  dialogs_.answers = {{false, ""}};
  engine_->SaveCameraPosition();
  EXPECT_EQ(ReadText(LogPath()), "Earlier\nX=\"0.000\" Y=\"0.000\" Z=\"0.000\"\n");
}

TEST_F(CameraLog, AFileThatCannotBeOpenedRaisesAnIOError) {
  // A directory at the log's path makes opening it fail. The Exception comes before any name is
  // asked, so asked stays empty.
  fs::create_directories(LogPath());  // a folder where the file should be
  dialogs_.answers = {{true, "Pier"}};
  EXPECT_THROW(engine_->SaveCameraPosition(), Exception);
  EXPECT_TRUE(dialogs_.asked.empty());
}

// With Veyra=1, each render target creation clears the framebuffer-object capability, but only in
// devel mode; with Veyra=0 or in the game, the capability stays set.
TEST_F(DevelEngine, VeyraTakesFramebufferObjectsAwayFromEachNewRenderTarget) {
  // GLCaps() returns a shared, writable capability record, so it is saved here and restored at the
  // end.
  const TGLCaps saved = GLCaps();
  struct Case {
    bool devel;
    const char* ini;
    bool fboLeft;
  };
  const Case cases[] = {{true, "[Debug]\nVeyra=1\n", false},
                        {true, "[Debug]\nVeyra=0\n", true},
                        {false, "[Debug]\nVeyra=1\n", true}};  // the game ignores it
  for (const Case& c : cases) {
    // Each case releases the old engine before rewriting the file, then builds a new one, so the
    // switch comes from that case's file.
    engine_.reset();
    WriteText(IniPath(), c.ini);
    engine_ = MakeEngine(IniPath(), host_);
    if (c.devel) engine_->EnableDevel(false);
    // The capability is set before each call, so each case measures only that call's effect.
    GLCaps().EXT_framebuffer_object = true;
    engine_->DevelRenderTargetCreating();
    EXPECT_EQ(GLCaps().EXT_framebuffer_object, c.fboLeft) << c.ini << c.devel;
  }
  GLCaps() = saved;
}

// The test runs in both modes. Pausing twice acts like pausing once, and time gathered before the
// pause is kept. Resuming discards all accumulated time, including the 5 s added while paused.
TEST_F(DevelEngine, PausingTwiceIsHarmlessAndResumingLeavesNoTimeBehind) {
  for (bool viewer : {true, false}) {
    engine_->EnableDevel(viewer);
    engine_->AddTime(3.0);
    engine_->SetPaused(true);
    engine_->SetPaused(true);
    EXPECT_TRUE(engine_->Paused());
    EXPECT_TRUE(engine_->physicsPaused);
    EXPECT_TRUE(engine_->TimeManager()->IsPaused());
    // Only the viewer pauses the sound with the simulation.
    EXPECT_EQ(engine_->SoundManager()->Paused, viewer) << viewer;
    // The 3 s added before the pause stays in the logic accumulator while the engine is paused.
    EXPECT_DOUBLE_EQ(engine_->LogicAccumulator(), 3.0);

    engine_->AddTime(5.0);  // seconds spent paused
    engine_->SetPaused(false);
    EXPECT_FALSE(engine_->Paused());
    EXPECT_FALSE(engine_->physicsPaused);
    EXPECT_FALSE(engine_->TimeManager()->IsPaused());
    EXPECT_FALSE(engine_->SoundManager()->Paused);
    // Neither the 3 s from before the pause nor the 5 s during it remains: both accumulators read
    // exactly 0.
    EXPECT_EQ(engine_->LogicAccumulator(), 0.0);
    EXPECT_EQ(engine_->PhysicsAccumulator(), 0.0);
    // A second resume is harmless, and the next pass of the loop starts from an unpaused engine.
    engine_->SetPaused(false);
  }
}

// Setting the physics pause to its current value does nothing. Only the change from paused to
// running zeroes the accumulators, and it zeroes the logic accumulator as well as the physics one.
TEST_F(DevelEngine, PhysicsPauseResetsTheTimingOnlyWhenItResumes) {
  engine_->AddTime(1.0);
  engine_->SetPhysicsPaused(false);  // unchanged: nothing
  EXPECT_DOUBLE_EQ(engine_->PhysicsAccumulator(), 1.0);
  engine_->SetPhysicsPaused(true);
  engine_->SetPhysicsPaused(true);
  EXPECT_DOUBLE_EQ(engine_->PhysicsAccumulator(), 1.0);
  engine_->SetPhysicsPaused(false);
  EXPECT_EQ(engine_->PhysicsAccumulator(), 0.0);
  EXPECT_EQ(engine_->LogicAccumulator(), 0.0);
}

// ResumeAll while not paused leaves the flag clear, and PauseAll after SetPaused(true) leaves it
// set.
TEST(SoundPause, PauseAndResumeFollowTheFlagOnce) {
  TSoundManager sound;  // no device: only the flag changes
  sound.ResumeAll();
  EXPECT_FALSE(sound.Paused);
  sound.SetPaused(true);
  sound.PauseAll();
  EXPECT_TRUE(sound.Paused);
  sound.SetPaused(false);
  EXPECT_FALSE(sound.Paused);
}

// Debug lines are cleared by the next DbgRender unless the engine is paused, so a paused frame
// keeps showing them.
TEST_F(DevelEngine, DebugLinesLastOneFrameUnlessPaused) {
  engine_->EnableDevel(true);
  DbgClearLines();
  DbgAddLine({1, 0, 0}, {0, 0, 0}, {1, 2, 3});
  ASSERT_EQ(DbgLines().size(), 1u);
  // A line added with DbgAddLine has kind 0.
  EXPECT_EQ(DbgLines()[0].Kind, 0);
  engine_->SetPaused(true);
  engine_->DbgRender();
  EXPECT_EQ(DbgLines().size(), 1u);
  engine_->SetPaused(false);
  engine_->DbgRender();
  EXPECT_TRUE(DbgLines().empty());
}

// The null registration does not appear among the procedures, and the others run in registration
// order. The normals cover an axis, a negative axis of length 3, and an oblique direction; each
// must yield two unit axes perpendicular to it and to each other.
TEST(DevelDraw, ProceduresKeepTheirOrderAndCircleAxesArePerpendicular) {
  DbgClearDrawProcs();
  std::vector<int> order;
  DbgRegisterDrawProc([&] { order.push_back(1); });
  DbgRegisterDrawProc(nullptr);
  DbgRegisterDrawProc([&] { order.push_back(2); });
  for (const auto& proc : DbgDrawProcs()) proc();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The procedure list is cleared again, so this test leaves it empty.
  DbgClearDrawProcs();

  for (const TVec3& n : {TVec3{0, 0, 1}, TVec3{0, 0, -3}, TVec3{1, 0, 0}, TVec3{0.3f, -0.4f, 0.866f}}) {
    TVec3 u, v;
    DbgCirclePlaneAxes(n, u, v);
    EXPECT_NEAR(Vec3Length(u), 1.0f, 1e-5f);
    EXPECT_NEAR(Vec3Length(v), 1.0f, 1e-5f);
    EXPECT_NEAR(Vec3Dot(u, n), 0.0f, 1e-5f);
    EXPECT_NEAR(Vec3Dot(v, n), 0.0f, 1e-5f);
    EXPECT_NEAR(Vec3Dot(u, v), 0.0f, 1e-5f);
  }
}

// FrameRateCaption rounds to the nearest whole number, with halves going up: 59.6 and 60.4 give
// "60", 99.5 gives "100", and 1234.49 gives "1234".
TEST(RenderWin, CaptionIsAWholeNumber) {
  const std::pair<double, const char*> cases[] = {
      {59.6, "60"}, {60.4, "60"}, {0.0, "0"}, {0.4, "0"}, {1234.49, "1234"}, {99.5, "100"}};
  for (const auto& [rate, caption] : cases) EXPECT_EQ(FrameRateCaption(rate), caption) << rate;
}

// Negative position, frequency and depth values read as 0, a negative width counts as absent, and
// the positive height is kept.
TEST(WindowSettings, NegativeValuesCountAsZero) {
  TTempFolder folder("window");
  WriteText(folder.Path() / "System.ini",
            "[WindowSettings]\nPositionX=-20\nPositionY=-1\nWidth=-800\nHeight=300\n"
            "FullScreenDisplayFreq=-60\nFullScreenColorDepth=-32\n");
  TIniFile ini((folder.Path() / "System.ini").string());
  const TWindowSettings s = TWindowSettings::Read(ini, "Title");
  EXPECT_EQ(s.positionX, 0);
  EXPECT_EQ(s.positionY, 0);
  EXPECT_EQ(s.width, 640);  // no width: the default
  EXPECT_EQ(s.height, 300);
  EXPECT_EQ(s.fullScreenDisplayFreq, 0);
  EXPECT_EQ(s.fullScreenColorDepth, 0);
}

}  // namespace

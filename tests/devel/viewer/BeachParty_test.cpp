// The viewer's session on the generated data through the tool's own start-up: the craft placed
// as the settings say (and as the defaults say without them), the keys, driving with the arrow
// keys through the physics steps, and a picture of the craft from the chase camera.
// Skipped without a GL display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "devel/BeachParty.h"
#include "devel/DevelMain.h"
#include "devel/DevelManager.h"
#include "devel/DevelWindow.h"
#include "devel/TuningWindows.h"
#include "devel/RenderWin.h"
#include "engine/DevelAdditions.h"
#include "engine/Engine.h"
#include "engine/environment/NatureFile.h"
#include "engine/Root.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/Camera.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterBase.h"
#include "game/craft/BoatFollowBehaviour.h"
#include "game/craft/PersonalWaterCraft.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/devel/DevelTestSupport.h"
#include "tests/support/Snapshot.h"

using namespace devel_test;

namespace {

constexpr int kWidth = 320, kHeight = 240;
const std::string kViewer = "[Pellucivar]\nDayTime=Time2\nGameScene=Ride\nPWC=pwc_breaker.xml\nSkin=Lagoon\n"
                            "Rider=passenger9.sob\nYaw=90\nPosX=300\nPosY=-100\n";

class ViewerTest : public ToolProgramTest {
protected:
  ViewerTest() : ToolProgramTest("viewer", kWidth, kHeight) {}
  // The tool's start-up with this "Development.ini"; false without a display.
  bool Start(const std::string& development) {
    WriteText(folder_.Path() / "Development.ini", development);
    return StartTool(true, [this] {
      auto session = std::make_unique<TBeachParty>();
      session_ = session.get();
      session_->terminate = [this] { ++terminated_; };
      return session;
    });
  }
  TPersonalWaterCraft& Craft() { return *session_->Craft(); }
  TPowerBoat& Body() { return *Craft().GetPowerBoat(); }
  // Physics steps of the engine's length, each followed by the session's handler.
  void PhysicsSteps(int count) {
    for (int i = 0; i < count; ++i) Engine()->Solver()->Step(0.025);
  }

  TBeachParty* session_ = nullptr;
  int terminated_ = 0;
};

// Where a plain load of the same boat file puts the craft.
TMat4 PlainPlacement(const std::string& boat) {
  TPersonalWaterCraft plain("Plain");
  plain.LoadBoat(boat, -1);
  return plain.GetLocalMatrixRef();
}

TEST_F(ViewerTest, StartsWithTheCraftPlacedAsTheSettingsOrTheDefaultsSay) {
  IGNORE_DRIVER_LEAKS();
  struct Case {
    const char* name;
    std::string development;
    std::string boat;
    float yawDegrees, x, y;
  };
  // Without the viewer's section the default boat name must exist: a copy of a shipped one.
  fs::copy(fs::path(TEST_DIST_DIR) / "data" / "pwc_breaker.xml", folder_.Path() / "data" / "watercraft1.boat");
  const Case cases[] = {
      {"settings", kViewer, "pwc_breaker.xml", 90, 300, -100},
      // The venue's day time and scene have no usable default: an empty name is not found.
      {"defaults", "[Pellucivar]\nDayTime=Time2\nGameScene=Ride\n", "watercraft1.boat", 180, 330, -105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Start(c.development)) GTEST_SKIP() << "no GL display: " << error_;
    // The first load ran the viewer's load and activation: its scene and camera are the engine's.
    EXPECT_EQ(Engine()->Scene(), session_->Scene());
    EXPECT_EQ(Engine()->Camera(), session_->Camera());
    EXPECT_TRUE(static_cast<bool>(Engine()->Solver()->OnAfterStep));
    ASSERT_NE(session_->Craft(), nullptr);
    ASSERT_NE(Craft().GetRider(), nullptr);
    EXPECT_TRUE(Craft().RiderAnimated());
    ASSERT_FALSE(Body().Propulsions.empty());
    for (const auto& p : Body().Propulsions) EXPECT_TRUE(p->ThrustUpgraded);

    const TMat4 plain = PlainPlacement(c.boat);
    const TMat4& placed = Craft().GetLocalMatrixRef();
    const TVec3 offset = placed.Translation() - plain.Translation();
    EXPECT_NEAR(offset.x, c.x, 1e-3f);
    EXPECT_NEAR(offset.y, c.y, 1e-3f);
    EXPECT_NEAR(offset.z, 0, 1e-3f);
    // Turned about its own Z axis by the yaw, upright as loaded.
    const float cosYaw = std::cos(c.yawDegrees * float(M_PI) / 180.0f);
    EXPECT_NEAR(Vec3Dot(plain.Row(0), placed.Row(0)), cosYaw, 1e-4f);
    EXPECT_NEAR(Vec3Dot(plain.Row(1), placed.Row(1)), cosYaw, 1e-4f);
    EXPECT_NEAR(Vec3Dot(plain.Row(2), placed.Row(2)), 1.0f, 1e-4f);

    // The free camera at start, moved from where a session camera starts.
    EXPECT_EQ(session_->Camera()->GetBehaviour(), nullptr);
    EXPECT_EQ(session_->Chase()->GetTarget(), session_->Craft());
    const TVec3 camera = session_->Camera()->GetWorldPosition();
    EXPECT_NEAR(camera.x, 330, 1e-3f);
    EXPECT_NEAR(camera.y, -120, 1e-3f);
    EXPECT_GE(camera.z, 1.0f - 1e-3f);
    TearDown();
  }
}

TEST_F(ViewerTest, KeysPlaceRightBoostPauseAndSwitchTheCamera) {
  IGNORE_DRIVER_LEAKS();
  if (!Start(kViewer)) GTEST_SKIP() << "no GL display: " << error_;
  TGameCamera& camera = *session_->Camera();

  // M with the camera looking straight down at the sea: level on the water under it, at rest.
  camera.SetPosition({50, 60, 30});
  camera.SetOrientation({0, 0, -1}, {0, 1, 0});
  camera.UpdateWorld(true);
  Body().SetVelocity({5, 1, 2});
  Body().AngularVelocity = {1, 2, 3};
  Press(Input(), 'M');
  Release(Input(), 'M');
  const TMat4& placed = Craft().GetLocalMatrixRef();
  EXPECT_NEAR(placed.Row(2).z, 1.0f, 1e-5f) << "not level";
  EXPECT_NEAR(placed.Translation().x, 50, 1e-3f);
  EXPECT_NEAR(placed.Translation().y, 60, 1e-3f);
  EXPECT_NEAR(placed.Translation().z, CurrentWater() ? CurrentWater()->Level : 0.0f, 1e-4f);
  EXPECT_EQ(Vec3Length(Body().Velocity), 0.0f);
  EXPECT_EQ(Vec3Length(Body().AngularVelocity), 0.0f);

  // R rights a capsized craft and keeps it where it is.
  Craft().RotateLocalX(2.5f);
  Craft().UpdateWorld(true);
  Press(Input(), 'R');
  Release(Input(), 'R');
  EXPECT_NEAR(Craft().GetLocalMatrixRef().Row(2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(Craft().GetLocalMatrixRef().Translation().x, 50, 1e-3f);

  // Space starts a push; a second press while it runs changes nothing.
  Press(Input(), VK_SPACE);
  Release(Input(), VK_SPACE);
  EXPECT_TRUE(Craft().Boosting());
  EXPECT_FLOAT_EQ(Craft().GetBoostTime(), TBeachParty::kBoostSeconds);

  // P pauses and resumes the whole simulation.
  Press(Input(), 'P');
  Release(Input(), 'P');
  EXPECT_TRUE(Engine()->Paused());
  EXPECT_TRUE(Engine()->physicsPaused);
  Press(Input(), 'P');
  Release(Input(), 'P');
  EXPECT_FALSE(Engine()->Paused());
  EXPECT_FALSE(Engine()->physicsPaused);
  // Ctrl+Alt+P is the camera log's key alone: it does not pause as well.
  Press(Input(), VK_CONTROL);
  Press(Input(), VK_MENU);
  Press(Input(), 'P');
  ReleaseAll(Input());
  EXPECT_FALSE(Engine()->Paused());

  // F1: chase camera, then the free camera without a look-at target; T toggles the target.
  Press(Input(), VK_F1);
  Release(Input(), VK_F1);
  EXPECT_EQ(camera.GetBehaviour(), session_->Chase());
  Press(Input(), 'T');
  Release(Input(), 'T');
  EXPECT_EQ(camera.GetTarget(), session_->Craft());
  Press(Input(), VK_F1);
  Release(Input(), VK_F1);
  EXPECT_EQ(camera.GetBehaviour(), nullptr);
  EXPECT_EQ(camera.GetTarget(), nullptr);
  Press(Input(), 'T');
  Release(Input(), 'T');
  EXPECT_EQ(camera.GetTarget(), session_->Craft());

  // Keys with Ctrl+Alt go to the engine's devel keys as well: Ctrl+Alt+L turns wireframe on.
  Press(Input(), VK_CONTROL);
  Press(Input(), VK_MENU);
  Press(Input(), 'L');
  ReleaseAll(Input());
  EXPECT_TRUE(Engine()->Devel().wireframe);

  // Esc held ends the program at the next logic step.
  EXPECT_EQ(terminated_, 0);
  Press(Input(), VK_ESCAPE);
  manager_->Update(0.025);
  ReleaseAll(Input());
  EXPECT_EQ(terminated_, 1);
}

// Tuning changed in the viewer is not lost without a word: Esc and the render window's close
// button ask first (cancel stays, no ends the viewer), and a signal keeps it in an autosave
// beside the "Nature" file.
TEST_F(ViewerTest, LeavingWithChangedTuningAsksAndASignalAutosavesIt) {
  IGNORE_DRIVER_LEAKS();
  if (!Start(kViewer)) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_TRUE(Engine()->HandleDevelKey('D', kDevelCtrl | kDevelAlt));
  TTuningWindows& tuning = *manager_->TuningWindows();
  int asked = 0, answer = -1;
  tuning.askSave = [&](const std::string&) {
    ++asked;
    return answer;
  };
  tuning.LightingWindow()->SetPosition(TTunedColor::Fog, 0, 77);
  Press(Input(), VK_ESCAPE);
  manager_->Update(0.025);
  ReleaseAll(Input());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(terminated_, 0);

  answer = 0;
  CloseRenderWindow(*root_, *manager_);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(terminated_, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Application().ProcessMessages();
  EXPECT_EQ(asked, 2);
  std::string autosave;
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path()))
    if (entry.path().string().ends_with(".autosave.xml")) autosave = entry.path().string();
  ASSERT_FALSE(autosave.empty());
  EXPECT_EQ(LoadNatureDocument(autosave)->Root().GetFogColor().GetR(), 77);
}

TEST_F(ViewerTest, TheUpArrowDrivesTheCraftThroughThePhysicsSteps) {
  IGNORE_DRIVER_LEAKS();
  if (!Start(kViewer)) GTEST_SKIP() << "no GL display: " << error_;
  const TVec3 start = Craft().GetWorldPosition();
  PhysicsSteps(40);
  const float drift = Vec3Length(Craft().GetWorldPosition() - start);
  Press(Input(), VK_UP);
  for (int i = 0; i < 120; ++i) {
    manager_->Update(0.025);
    PhysicsSteps(1);
  }
  ReleaseAll(Input());
  EXPECT_GT(Vec3Length(Craft().GetWorldPosition() - start), drift + 5.0f);
  // The wake image is centred on the craft after every step.
  EXPECT_EQ(WaterFocusPoint, Craft().GetWorldPosition());
}

TEST_F(ViewerTest, SnapshotOfTheCraftWithItsRiderFromTheChaseCamera) {
  IGNORE_DRIVER_LEAKS();
  if (!Start(kViewer)) GTEST_SKIP() << "no GL display: " << error_;
  Press(Input(), VK_F1);
  Release(Input(), VK_F1);
  Press(Input(), VK_UP);
  for (int i = 0; i < 80; ++i) {
    manager_->Update(0.025);
    PhysicsSteps(1);
  }
  ReleaseAll(Input());
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Engine()->Render(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("viewer_craft_from_the_chase_camera");
  // Sky and water cover the view (a few pixels of the clear colour may show at the horizon).
  EXPECT_LT(shot.Coverage([](const TSnapshotPixel& p) { return p.r == 255 && p.g == 0 && p.b == 255; }), 0.01);
  // The rider's dark figure shows low in the middle, ahead of the camera (a few pixels: the
  // craft rides the waves, so its size on screen varies); the same band at the side is sea.
  auto darkIn = [&shot](int x0, int x1) {
    int dark = 0;
    for (int y = 0; y < kHeight / 2; ++y)  // rows count from the bottom
      for (int x = x0; x < x1; ++x) {
        const TSnapshotPixel p = shot.At(x, y);
        dark += p.r + p.g + p.b < 140;  // the deep sea's troughs stay above this
      }
    return dark;
  };
  EXPECT_GT(darkIn(kWidth / 2 - 30, kWidth / 2 + 30), 5);
  EXPECT_EQ(darkIn(0, 60), 0);
  // The camera is behind the craft, above the water, looking at it.
  EXPECT_GT(session_->Camera()->GetWorldPosition().z, 0.5f);
  const TVec3 toCraft = Craft().GetWorldPosition() - session_->Camera()->GetWorldPosition();
  EXPECT_LT(Vec3Length(toCraft), 30.0f);
  EXPECT_GT(Vec3Dot(Vec3Normalized(toCraft), session_->Camera()->GetWorldMatrixRef().Row(1)), 0.8f);
}

// Ctrl flies the water's projector, not the view: the view camera stays, the projector camera
// moves and the water projects its grid from it while Ctrl is held; released, it follows the
// view again.
TEST_F(ViewerTest, CtrlFliesTheWaterProjectorInsteadOfTheView) {
  IGNORE_DRIVER_LEAKS();
  if (!Start(kViewer)) GTEST_SKIP() << "no GL display: " << error_;
  auto* water = dynamic_cast<TProjGridWater*>(CurrentWater());
  if (!water) GTEST_SKIP() << "this context has no projected-grid water";
  TGameCamera& projector = water->ProjectorCamera();
  TGameCamera& view = *session_->Camera();
  // At load the projector is where the view is, just above the highest wave.
  const TVec3 viewAt = view.GetWorldPosition();
  EXPECT_NEAR(projector.GetWorldPosition().x, viewAt.x, 1e-4f);
  EXPECT_NEAR(projector.GetWorldPosition().y, viewAt.y, 1e-4f);
  EXPECT_GE(projector.GetWorldPosition().z, water->MaxLevel + projector.GetNearPlane() + 0.1f - 1e-4f);

  Press(Input(), VK_CONTROL);
  Press(Input(), 'W');
  for (int i = 0; i < 20; ++i) manager_->Update(0.025);
  Release(Input(), 'W');
  EXPECT_TRUE(water->ProjectorHeld());
  EXPECT_EQ(&water->ProjectorSource(view), &projector);
  const TVec3 moved = projector.GetWorldPosition();
  EXPECT_NEAR(Vec3Length(moved - viewAt), 0.5 * TDevelSession::kFlySpeed, 0.5) << "the projector flew";
  EXPECT_LT(Vec3Length(view.GetWorldPosition() - viewAt), 1e-3f) << "the view stayed";
  // The projector's frustum is drawn into the view: red and green lines.
  Engine()->Render(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("viewer_water_projector_flown");
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }), 0.0);

  Release(Input(), VK_CONTROL);
  manager_->Update(0.025);
  EXPECT_FALSE(water->ProjectorHeld());
  EXPECT_EQ(&water->ProjectorSource(view), &view);
  EXPECT_NEAR(projector.GetWorldPosition().x, view.GetWorldPosition().x, 1e-4f);
}

}  // namespace

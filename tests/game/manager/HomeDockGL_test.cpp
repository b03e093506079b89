// The home dock as the player sees it: from the main camera both moored craft are in view;
// the race dock's camera shows its craft large and near the middle of the screen, the free
// ride's beside the main menu and above its own panel, where the paint chosen there shows.
// The craft are measured by projecting their model's box through the camera; the snapshots
// are for people to look at. Skipped without a GL display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gui/Gui.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "game/GameSession.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/interface/InterfaceManager.h"
#include "game/interface/MenuScreens.h"
#include "tests/game/manager/GameGLSupport.h"
#include "tests/support/Snapshot.h"

namespace {

// Where a craft's model box lands on the screen, in normalised device coordinates.
struct TScreenBox {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  bool behind = false;
  float Width() const { return maxX - minX; }
  float Height() const { return maxY - minY; }
  float CentreX() const { return (minX + maxX) / 2; }
  float CentreY() const { return (minY + maxY) / 2; }
};

TScreenBox ProjectCraft(TPersonalWaterCraft& craft, const TCamera& camera) {
  TSolidObjectAbstract* model = craft.GetModel();
  const TVec3 lo = model->GetLocalBoundsMin(), hi = model->GetLocalBoundsMax();
  TMat4 viewProjection;
  camera.GetViewProjectionMatrix(viewProjection);
  const TMat4& world = craft.GetWorldMatrixRef();
  TScreenBox box;
  for (int i = 0; i < 8; ++i) {
    const TVec3 local{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    TVec4 clip;
    Vec4Transform(Vec4FromVec3(Vec3TransformPoint(local, world), 1.0f), viewProjection, clip);
    if (clip.w <= 0) {
      box.behind = true;
      continue;
    }
    box.minX = std::min(box.minX, clip.x / clip.w);
    box.maxX = std::max(box.maxX, clip.x / clip.w);
    box.minY = std::min(box.minY, clip.y / clip.w);
    box.maxY = std::max(box.maxY, clip.y / clip.w);
  }
  return box;
}

bool InView(const TScreenBox& b) { return !b.behind && b.minX > -1 && b.maxX < 1 && b.minY > -1 && b.maxY < 1; }

// A GUI component's rectangle in normalised device coordinates (the design is stretched over
// the whole view, y down).
TScreenBox OnScreen(const TTransformableGuiComponent& c, const TGuiFramework& gui) {
  TVec2 corner[4];
  c.GetCorners(corner[0], corner[1], corner[2], corner[3]);
  TScreenBox box;
  for (const TVec2& p : corner) {
    const float x = p.x / gui.Width() * 2 - 1, y = 1 - p.y / gui.Height() * 2;
    box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
    box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
  }
  return box;
}

bool Overlap(const TScreenBox& a, const TScreenBox& b) {
  return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

std::string Describe(const TScreenBox& b) {
  return "x " + std::to_string(b.minX) + ".." + std::to_string(b.maxX) + " y " + std::to_string(b.minY) + ".." +
         std::to_string(b.maxY);
}

TEST_F(GameGLTest, DockCamerasShowTheirMooredCraft) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  ASSERT_GE(home->DockCount(), 2);
  Steps(39);
  Frames(1);
  const TCamera& camera = *home->Camera();

  // The main camera: every craft whole in the picture.
  TSnapshot::Read(kWidth, kHeight).WritePng("game_home_dock_main");
  for (int i = 0; i < home->DockCount(); ++i) {
    const TScreenBox b = ProjectCraft(home->Dock(i).WaterCraft(), camera);
    EXPECT_TRUE(InView(b)) << "dock " << i << " x " << b.minX << ".." << b.maxX << " y " << b.minY << ".." << b.maxY;
    EXPECT_GT(b.Width(), 0.08f) << "dock " << i;
  }

  // Each dock camera but the free ride's (below): its craft near the middle, filling a good
  // part of the screen, whole.
  for (int i = 1; i < home->DockCount(); ++i) {
    home->ShowDock(i);
    Steps(7);
    Frames(1);
    TSnapshot::Read(kWidth, kHeight).WritePng("game_home_dock_camera" + std::to_string(i));
    const TScreenBox b = ProjectCraft(home->Dock(i).WaterCraft(), camera);
    EXPECT_TRUE(InView(b)) << "dock " << i << " x " << b.minX << ".." << b.maxX << " y " << b.minY << ".." << b.maxY;
    EXPECT_LT(std::fabs(b.CentreX()), 0.25f) << "dock " << i;
    EXPECT_LT(std::fabs(b.CentreY()), 0.35f) << "dock " << i;
    EXPECT_GT(b.Width(), 0.6f) << "dock " << i;
  }
}

// The window sizes of the report: the panels stretch with the window, the 3D view widens.
class FreeRideSetupTest : public GameGLTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
  void WindowSize(int& width, int& height) override { width = GetParam().first, height = GetParam().second; }
};

TEST_P(FreeRideSetupTest, TheCraftShowsBesideThePanels) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  TInterfaceManager& gui = *manager_->Interface();
  gui.MainMenu()->GoToScreen(TInterfaceManager::kRideMenu);
  auto* ride = static_cast<TRideMenu*>(gui.Screen(TInterfaceManager::kRideMenu));
  for (int i = 0; i < 400; ++i) {
    if (gui.CurrentScreen() == ride && ride->SlideMode() == TMenuScreen::SlideNone &&
        gui.CurtainState() == IGameCurtain::Open)
      break;
    Steps(1);
  }
  ASSERT_EQ(gui.CurrentScreen(), ride);
  ASSERT_EQ(ride->SlideMode(), TMenuScreen::SlideNone);
  Frames(1);
  const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
  TSnapshot::Read(width_, height_).WritePng("game_free_ride_setup_" + size);

  const TScreenBox craft = ProjectCraft(home->Dock(0).WaterCraft(), *home->Camera());
  EXPECT_TRUE(InView(craft)) << Describe(craft);
  const TGuiFramework& f = *gui.Framework();
  const auto* panel = dynamic_cast<TTransformableGuiComponent*>(gui.Screens()->FindComponent("main_panel"));
  ASSERT_NE(panel, nullptr);
  for (const TTransformableGuiComponent* c : {panel, static_cast<const TTransformableGuiComponent*>(&ride->ScreenSprite())})
    EXPECT_FALSE(Overlap(craft, OnScreen(*c, f))) << c->Name() << " " << Describe(OnScreen(*c, f)) << ", craft "
                                                  << Describe(craft);
  // Large enough to see its paint.
  EXPECT_GT(craft.Width(), 0.3f) << Describe(craft);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, FreeRideSetupTest,
                         testing::Values(std::make_pair(640, 480), std::make_pair(1280, 720)),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace

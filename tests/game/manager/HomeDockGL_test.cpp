// The home dock as the player sees it: from the main camera both moored craft are in view; each
// setup screen's camera shows its dock's craft where the panels leave room, so the paint chosen
// there shows: the free ride's beside the main menu and above its own panel, the cup race's in
// the corner below the main menu.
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

TEST_F(GameGLTest, TheMainCameraShowsEveryMooredCraft) {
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
}

// Each setup screen in a 4:3 and a 16:9 window (the panels stretch with the window, the
// 3D view widens): its dock's craft shows beside the panels, large enough to see the paint
// chosen there.
struct TSetupCase {
  const char* name;
  int screen, dock, width, height;
};

class DockSetupTest : public GameGLTest, public testing::WithParamInterface<TSetupCase> {
protected:
  void WindowSize(int& width, int& height) override { width = GetParam().width, height = GetParam().height; }
};

TEST_P(DockSetupTest, TheCraftShowsBesideThePanels) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  TInterfaceManager& gui = *manager_->Interface();
  gui.MainMenu()->GoToScreen(GetParam().screen);
  auto* menu = dynamic_cast<TMenuScreen*>(gui.Screen(GetParam().screen));
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < 400; ++i) {
    if (gui.CurrentScreen() == menu && menu->SlideMode() == TMenuScreen::SlideNone &&
        gui.CurtainState() == IGameCurtain::Open)
      break;
    Steps(1);
  }
  ASSERT_EQ(gui.CurrentScreen(), menu);
  ASSERT_EQ(menu->SlideMode(), TMenuScreen::SlideNone);
  Frames(1);
  TSnapshot::Read(width_, height_).WritePng(std::string("game_") + GetParam().name + "_setup_" +
                                            std::to_string(width_) + "x" + std::to_string(height_));

  const TScreenBox craft = ProjectCraft(home->Dock(GetParam().dock).WaterCraft(), *home->Camera());
  EXPECT_TRUE(InView(craft)) << Describe(craft);
  const TGuiFramework& f = *gui.Framework();
  const auto* panel = dynamic_cast<TTransformableGuiComponent*>(gui.Screens()->FindComponent("main_panel"));
  ASSERT_NE(panel, nullptr);
  for (const TTransformableGuiComponent* c : {panel, static_cast<const TTransformableGuiComponent*>(&menu->ScreenSprite())})
    EXPECT_FALSE(Overlap(craft, OnScreen(*c, f))) << c->Name() << " " << Describe(OnScreen(*c, f)) << ", craft "
                                                  << Describe(craft);
  // Large enough to see its paint.
  EXPECT_GT(craft.Width(), 0.3f) << Describe(craft);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DockSetupTest,
    testing::Values(TSetupCase{"free_ride", TInterfaceManager::kRideMenu, 0, 640, 480},
                    TSetupCase{"free_ride", TInterfaceManager::kRideMenu, 0, 1280, 720},
                    TSetupCase{"cup_race", TInterfaceManager::kRaceMenu, 1, 640, 480},
                    TSetupCase{"cup_race", TInterfaceManager::kRaceMenu, 1, 1280, 720}),
    [](const auto& info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.width) + "x" +
             std::to_string(info.param.height);
    });

}  // namespace

// The home dock as the player sees it: from the main camera both moored craft are in view,
// and each dock camera shows its own craft large and near the middle of the screen. The
// craft are measured by projecting their model's box through the camera; the snapshots are
// for people to look at. Skipped without a GL display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "game/GameSession.h"
#include "game/craft/PersonalWaterCraft.h"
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

  // Each dock camera: its craft near the middle, filling a good part of the screen, whole.
  for (int i = 0; i < home->DockCount(); ++i) {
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

}  // namespace

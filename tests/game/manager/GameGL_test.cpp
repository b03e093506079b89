// The whole game on the shipped data through a running engine with a fixed frame time: the
// home dock, a free ride from "Start" driven by the arrow keys, and Esc back home. Skipped
// without a GL display.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PowerBoat.h"
#include "engine/scene/Camera.h"
#include "game/GameManager.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameScene.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/craft/PersonalWaterCraft.h"
#include "platform/KeyCodes.h"
#include "tests/game/manager/GameGLSupport.h"
#include "tests/support/Snapshot.h"

namespace {

TEST_F(GameGLTest, HomeDockRideFromStartAndBackHome) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  // The first request loads at once, inside Initialize.
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(manager_->GameState()->PlayerName(), "Player");
  ASSERT_EQ(home->DockCount(), manager_->GameState()->CraftCount());
  Frames(80);
  // The moored crafts float at their docks.
  for (int i = 0; i < home->DockCount(); ++i) {
    const TVec3 at = home->Dock(i).WaterCraft().GetWorldMatrixRef().Translation();
    const TVec3 dock = home->Dock(i).DockMatrix().Translation();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << i;
    EXPECT_LT(std::hypot(at.x - dock.x, at.y - dock.y), 3.0f) << "dock " << i;
  }
  const TSnapshot dockShot = TSnapshot::Read(kWidth, kHeight);
  dockShot.WritePng("game_home_dock");
  EXPECT_GT(dockShot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }), 0.5);

  // The ride starts exactly on "Start", with the chase camera behind and above the craft.
  TGameObject* start = manager_->GameScene()->GetLayer("Ride", false)->FindObject("Start");
  ASSERT_NE(start, nullptr);
  const TVec3 startAt = start->GetLocalMatrixRef().Translation();
  home->StartRide();
  auto* ride = WaitFor<TRideSession>(100);
  ASSERT_NE(ride, nullptr) << "state " << int(manager_->State()) << " curtain " << manager_->Curtain().CurtainState()
                           << " pending " << (manager_->PendingRequest() != nullptr) << " load "
                           << Engine()->LoadPending();
  TSceneNode& craft = ride->Player()->Craft().Node();
  const TVec3 placed = craft.GetLocalMatrixRef().Translation();
  EXPECT_NEAR(placed.x, startAt.x, 1e-3f);
  EXPECT_NEAR(placed.y, startAt.y, 1e-3f);
  EXPECT_EQ(Engine()->Camera(), ride->Camera());

  // Throttle for 3 s moves the craft well away from the start.
  Frames(10);
  Key(VK_UP, true);
  Frames(120);
  Key(VK_UP, false);
  const TVec3 now = craft.GetWorldMatrixRef().Translation();
  EXPECT_GT(std::hypot(now.x - startAt.x, now.y - startAt.y), 5.0f);
  Frames(2);
  const TSnapshot rideShot = TSnapshot::Read(kWidth, kHeight);
  rideShot.WritePng("game_ride");
  EXPECT_GT(rideShot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }), 0.5);

  // Esc returns home, where the session runs on.
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  home = WaitFor<THomeSession>(100);
  ASSERT_NE(home, nullptr);
  EXPECT_FALSE(home->Stopped());
}

}  // namespace

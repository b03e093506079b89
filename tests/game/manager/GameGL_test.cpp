// The whole game on the shipped data through a running engine with a fixed frame time: the
// home dock, a free ride from "Start" driven by the arrow keys, and Esc back home. Skipped
// without a GL display.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PowerBoat.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/TextSprite.h"
#include "engine/scene/Camera.h"
#include "game/GameManager.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameScene.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/interface/InterfaceManager.h"
#include "game/race/SessionParams.h"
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
  Steps(79);
  Frames(1);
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
  Steps(10);
  Key(VK_UP, true);
  Steps(120);
  Key(VK_UP, false);
  const TVec3 now = craft.GetWorldMatrixRef().Translation();
  EXPECT_GT(std::hypot(now.x - startAt.x, now.y - startAt.y), 5.0f);
  Steps(1);
  Frames(1);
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

// The test session: the results screen of four fixed finishers for the cup's first race, the
// record on a copy of that race, the player's cup untouched.
TEST_F(GameGLTest, TestSessionShowsFourFixedFinishers) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  const TRace& first = manager_->GameState()->Cup().GetRace(0);
  const int bestPlace = first.bestPlace;
  const float bestTime = first.bestTime;
  manager_->Request(std::make_unique<TGameSessionParams>());
  auto* test = WaitFor<TDevSession>(100);
  ASSERT_NE(test, nullptr);
  const TRaceResults& results = test->Results();
  ASSERT_EQ(results.Count(), 4);
  const float times[] = {300.0f, 350.0f, 413.0f, 413.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(results.GetFinalist(i).time, times[i]) << i;
  EXPECT_EQ(results.HumanIndex(), 3);
  EXPECT_EQ(results.previousBestPlace, bestPlace);
  ASSERT_NE(test->Race(), nullptr);
  EXPECT_EQ(test->Race()->bestPlace, 1);
  EXPECT_FLOAT_EQ(test->Race()->bestTime, 3.0f);
  EXPECT_EQ(first.bestPlace, bestPlace);
  EXPECT_EQ(first.bestTime, bestTime);

  // The panels slide in; the lines hold the four finishers.
  Steps(40);
  Frames(1);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("game_test_session_results");
  TGuiFrame* hud = manager_->Interface()->Framework()->FindFrame("HUD");
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->Visible());
  for (const char* panel : {"ResultsInfo", "ContinueBG", "RaceResultsBG", "PlayersListBG"})
    EXPECT_TRUE(hud->FindComponent(panel)->Visible()) << panel;
  const auto text = [&](int line, const char* name) {
    auto* sprite = dynamic_cast<TTextSprite*>(hud->FindComponent("list_bg_" + std::to_string(line))->FindComponent(name));
    return sprite && !sprite->Lines().empty() ? sprite->Lines()[0] : std::string();
  };
  EXPECT_EQ(text(0, "name"), kRacerNames[1]);
  EXPECT_EQ(text(0, "time"), "05:00:0");
  EXPECT_EQ(text(3, "name"), "Player");
  EXPECT_EQ(text(3, "time"), "06:53:0");
  EXPECT_FALSE(hud->FindComponent("list_bg_4")->Visible());
  // Panels over the scene: most of the picture is lit.
  EXPECT_GT(shot.Coverage([](const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }), 0.5);
}

}  // namespace

// A free ride on the shipped island, stepped at the fixed steps without drawing: the craft
// driven onto the beach beside the dock grounds on the sand and stops there, the chase camera
// is lifted over the dock's planks on the way, and the rescue (after 2 s, or R) puts the craft
// in deep water away from where it stuck, from where it drives on. The display tells the rider
// when the game did that by itself. Skipped without a GL display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ground/GroundCollision.h"
#include "engine/gui/TextSprite.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/Camera.h"
#include "game/GameSession.h"
#include "game/interface/GameInterface.h"
#include "game/interface/InterfaceManager.h"
#include "game/race/RaceEvents.h"
#include "game/craft/PersonalWaterCraft.h"
#include "game/race/RaceRescue.h"
#include "engine/physics/CollisionApprox.h"
#include "platform/KeyCodes.h"
#include "tests/game/manager/GameGLSupport.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Island.h"

namespace {

// The notices the display hears.
struct TNoticeLog : IRaceEventListener {
  void CountdownStarted() override {}
  void RaceStarted() override {}
  void CheckpointPassed(int, bool) override {}
  void Notice(int code) override { Codes.push_back(code); }
  std::vector<int> Codes;
};

class RideBeach : public GameGLTest {
protected:
  // Logic and physics for that long, nothing drawn.
  void Steps(double seconds) {
    for (double t = 0; t < seconds; t += 0.025) Step();
  }
  void Step() {
    Engine()->AddTime(0.025);
    Engine()->LogicSteps();
    Engine()->PhysicsSteps();
  }
  TRideSession* StartRide() {
    auto* home = dynamic_cast<THomeSession*>(manager_->Session());
    if (!home) return nullptr;
    home->StartRide();
    return WaitFor<TRideSession>(100);
  }
  // The craft at rest on the water at (x, y) heading along yaw (radians from +x).
  void Place(TRideSession& ride, float x, float y, float yaw) {
    TSceneNode& node = ride.Player()->Craft().Node();
    node.SetPosition({x, y, 0});
    node.SetOrientation({-std::sin(yaw), std::cos(yaw), 0}, Vec3ZAxis);
    node.UpdateWorld(true);
    TPowerBoat& boat = ride.Player()->Craft().PowerBoat();
    boat.SetVelocity({});
    boat.AngularVelocity = {};
    boat.PlaceOnWater();
  }
  static TVec3 At(TRideSession& ride) { return ride.Player()->Craft().Node().GetWorldMatrixRef().Translation(); }
  static float Ground(const TVec3& p) { return GroundCollision()->GetGroundHeight(p.x, p.y); }
  static float Speed(TRideSession& ride) { return ride.Player()->Craft().PowerBoat().Speed; }
};

TEST_F(RideBeach, CraftGroundsOnTheSandIsRescuedToDeepWaterAndDrivesOn) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TRideSession* ride = StartRide();
  ASSERT_NE(ride, nullptr);
  ASSERT_NE(GroundCollision(), nullptr);
  TNoticeLog notices;
  manager_->Events()->AddRaceListener(&notices);
  // Westwards along the dock's north side, towards the beach at its root.
  Place(*ride, 86.0f, 3.2f, float(M_PI));
  Key(VK_UP, true);

  const float deckTop = island::kDockDeckZ;
  const float nearPlane = ride->Camera()->GetNearPlane();
  float lowestOverDeck = 1e9f, deepestInSand = 0.0f, furthestInland = 1e9f;
  TVec3 stopped{};
  double stoppedFor = 0.0;
  bool beached = false, rescued = false;
  for (int i = 0; i < 12 * 40 && !rescued; ++i) {
    Step();
    const TVec3 p = At(*ride);
    // Beside the dock the camera never comes closer to the deck than its near plane.
    const TVec3 c = ride->Camera()->GetWorldMatrixRef().Translation();
    if (c.x > island::kDockX - 1 && c.x < island::kDockX + island::kDockLength + 1 &&
        std::fabs(c.y) < island::kDockWidth * 0.5f + 1)
      lowestOverDeck = std::min(lowestOverDeck, c.z - deckTop);
    if (stoppedFor == 0.0) furthestInland = std::min(furthestInland, p.x);
    if (Ground(p) > 0.3f) beached = true;
    if (beached) {
      for (const TVec3& w : RaceRescue::CraftShape(ride->Player()->Craft())->HardpointWorld)
        deepestInSand = std::max(deepestInSand, Ground(w) - w.z);
      if (Speed(*ride) < 2.0f) {
        if (stoppedFor == 0.0) stopped = p;
        stoppedFor += 0.025;
      }
      // The rescue moves it far at once.
      rescued = std::hypot(p.x - stopped.x, p.y - stopped.y) > 5.0f && stoppedFor > 0.0;
    }
  }
  ASSERT_TRUE(beached) << "never reached the sand";
  EXPECT_GT(lowestOverDeck, nearPlane) << "the camera cut through the dock's planks";
  EXPECT_LT(deepestInSand, 0.3f) << "the hull sank into the sand";
  EXPECT_GT(Ground(stopped), 0.3f) << "stopped on dry sand";
  // At full throttle (about 100 km/h) a craft runs some metres up the sand, never far inland.
  EXPECT_GT(furthestInland, island::kDockX - 12.0f) << "slid far up the beach";
  ASSERT_TRUE(rescued) << "still on the beach after " << stoppedFor << " s";
  EXPECT_GT(stoppedFor, 1.9);
  EXPECT_LT(stoppedFor, 2.6);
  // The rider is told, on the display.
  EXPECT_EQ(notices.Codes, std::vector<int>{kNoticeBackOnWater});
  auto* display = InterfaceManager() ? dynamic_cast<TListeningInterface*>(InterfaceManager()->Display()) : nullptr;
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->NoticeElement(), nullptr);
  EXPECT_TRUE(display->NoticeElement()->Showing());
  ASSERT_NE(display->NoticeElement()->Sprite(), nullptr);
  EXPECT_TRUE(display->NoticeElement()->Sprite()->Visible());
  // The line across the upper middle of the picture, light yellow over the scene (drawn frames
  // open the curtain first).
  Frames(24);
  EXPECT_TRUE(display->NoticeElement()->Showing());
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("ride_back_on_the_water");
  int lit = 0;
  for (int y = kHeight - 72; y < kHeight - 58; ++y)
    for (int x = kWidth / 8; x < kWidth * 7 / 8; ++x) {
      const TSnapshotPixel p = shot.At(x, y);
      lit += p.r > 200 && p.g > 180 && p.b < 190 && p.r > p.b + 40;
    }
  EXPECT_GT(lit, 40);

  // Put in deep water, and the throttle still held takes it away at speed.
  const TVec3 rescuedAt = At(*ride);
  EXPECT_LT(Ground(rescuedAt), -1.0f);
  Steps(2.0);
  EXPECT_GT(Speed(*ride) * 3.6f, 20.0f);
  EXPECT_GT(std::hypot(At(*ride).x - rescuedAt.x, At(*ride).y - rescuedAt.y), 10.0f);
  Key(VK_UP, false);

  // Held in shallow water beside the dock's root, facing out to sea, where nothing else holds
  // it: R puts it in deep water, never back on the same spot.
  Place(*ride, island::kDockX + 9.5f, island::kDockWidth * 0.5f + 1.2f, 0.0f);
  Steps(0.5);
  const TVec3 stuck = At(*ride);
  ASSERT_GT(Ground(stuck), -1.0f);
  Key('R', true);
  Key('R', false);
  const TVec3 freed = At(*ride);
  EXPECT_GT(std::hypot(freed.x - stuck.x, freed.y - stuck.y), 2.9f);
  EXPECT_LT(Ground(freed), -1.0f);
  // Asked for, it needs no telling.
  EXPECT_EQ(notices.Codes.size(), 1u);
  manager_->Events()->RemoveRaceListener(&notices);
}

}  // namespace

// The free-spot search on a bare power boat over flat water, with a ground that covers what the
// test says and static walls in collision layer 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/GroundCollision.h"
#include "game/race/RaceRescue.h"
#include "tests/game/players/PlayersTestSupport.h"

namespace {

// Ground at height (1 by default: above the water) wherever covers(x, y) says, deep water
// elsewhere.
class TTestGround : public IGroundCollision {
public:
  explicit TTestGround(std::function<bool(float, float)> covers, float height = 1.0f)
      : covers_(std::move(covers)), height_(height) {
    SetGroundCollisionSource(this);
  }
  ~TTestGround() override { SetGroundCollisionSource(nullptr); }
  float IsBelowGround(const TVec3& p, bool& below) const override {
    below = covers_(p.x, p.y) && p.z <= height_;
    return below ? height_ : -1.0f;
  }
  void GetGroundNormal(TVec3& n, float, float, float) const override { n = TVec3{0, 0, 1}; }

private:
  std::function<bool(float, float)> covers_;
  float height_;
};

class FreeSpotTest : public PlayerWorld {
protected:
  // The craft at the origin heading along +x, with a 3 x 1.2 hull box and a keel hardpoint.
  void SetUp() override {
    craft = std::make_unique<TBoatCraft>(scene, TVec3{});
    shape = std::make_unique<TCollisionApprox>(&craft->Node(), &craft->PowerBoat(), 0);
    TMat4 box = Mat4Identity;
    shape->AddBox(box, TVec3{3.0f, 1.2f, 0.6f});
    shape->AddHardpoint(TVec3{0, 0, -0.3f}, TVec3{0, 0, -1});
    shape->ComputeBoundingSphere();
  }
  void TearDown() override {
    walls.clear();
    shape.reset();
    craft.reset();
  }
  // A static box in layer 0.
  void Wall(const TVec3& centre, const TVec3& size) {
    TSceneNode* node = scene.CreateChild<TSceneNode>("wall" + std::to_string(walls.size()));
    node->SetPosition(centre);
    node->UpdateWorld(true);
    auto wall = std::make_unique<TCollisionApprox>(node, nullptr, 0);
    wall->AddBox(Mat4Identity, size);
    wall->ComputeBoundingSphere();
    walls.push_back(std::move(wall));
  }
  bool Search(float width = 1.2f, float length = 3.0f, float minDistance = 0.0f) {
    TCollisionLayer* layer = solver.GetCollisionLayer(0);
    if (layer) layer->DetectCollisions();  // builds the static clusters
    return RaceRescue::FindFreeSpot(craft->Node(), craft->PowerBoat(), *shape, layer, width, length, minDistance);
  }
  void Heading(const TVec3& x) {
    craft->Node().SetOrientation(Vec3Cross(Vec3ZAxis, x), Vec3ZAxis);
    craft->Node().UpdateWorld(true);
  }
  TVec3 Position() const { return craft->Node().GetPosition(); }

  std::unique_ptr<TBoatCraft> craft;
  std::unique_ptr<TCollisionApprox> shape;
  std::vector<std::unique_ptr<TCollisionApprox>> walls;
};

TEST_F(FreeSpotTest, OpenWaterKeepsTheCraftWhereItIs) {
  EXPECT_TRUE(Search());
  EXPECT_NEAR(Position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(Position().y, 0.0f, 1e-4f);
}

TEST_F(FreeSpotTest, CraftOnTheBeachGoesToTheNearestWaterWithRoomAhead) {
  // Beach west of x = 10; the heading (+x) reaches water first.
  TTestGround ground([](float x, float) { return x < 10.0f; });
  EXPECT_TRUE(Search());
  EXPECT_GE(Position().x, 10.0f);
  EXPECT_LT(Position().x, 10.0f + 1.2f + 1e-3f);
  EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
  EXPECT_GT(craft->Node().GetLocalAxisX().x, 0.99f);  // heading kept
}

TEST_F(FreeSpotTest, SpotWithoutRoomAheadIsPassedOver) {
  // Land all round but a pool of water 3 units across 10 units east, and open water from 30
  // units north: the pool is nearer, but has no 7 units clear ahead whichever way the craft
  // faces.
  TTestGround ground([](float x, float y) { return y < 30.0f && !(x >= 10.0f && x < 13.0f && std::fabs(y) < 1.5f); });
  EXPECT_TRUE(Search());
  EXPECT_GE(Position().y, 30.0f);
  EXPECT_LT(std::fabs(Position().x), 1.5f);
}

TEST_F(FreeSpotTest, ShapesOfTheFirstLayerCountAsObstacles) {
  // A wall through the craft, 4 units thick along its heading.
  Wall(TVec3{}, TVec3{4.0f, 30.0f, 4.0f});
  EXPECT_TRUE(Search());
  EXPECT_GT(Position().x, 2.0f + 1.5f - 1e-3f);
  EXPECT_LT(Position().x, 2.0f + 1.5f + 1.2f);
  EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
}

TEST_F(FreeSpotTest, ShallowWaterIsNotFreeWater) {
  // A sand bar half a metre under the water west of x = 10: the keel clears it now, but a wave
  // trough would set the craft down on it.
  TTestGround ground([](float x, float) { return x < 10.0f; }, -0.5f);
  EXPECT_TRUE(Search());
  EXPECT_GE(Position().x, 10.0f);
  EXPECT_LT(Position().x, 10.0f + 1.2f + 1e-3f);
}

TEST_F(FreeSpotTest, AStuckCraftIsNeverPutBackWhereItWas) {
  // Nothing the search can see holds it, yet it was stuck here: it goes at least minDistance.
  EXPECT_TRUE(Search(1.2f, 3.0f, 3.0f));
  EXPECT_GE(std::hypot(Position().x, Position().y), 3.0f - 1e-3f);
  EXPECT_LT(std::hypot(Position().x, Position().y), 3.0f + 1.2f);
}

TEST_F(FreeSpotTest, BeachedCraftFacingTheLandIsTurnedToTheNearestWater) {
  // Land west of x = 10, the craft on it facing west. Keeping its heading it would need water
  // 7 units ahead, 17 units out; turned seawards the water's edge will do.
  TTestGround ground([](float x, float) { return x < 10.0f; });
  Heading({-1, 0, 0});
  EXPECT_TRUE(Search());
  EXPECT_GE(Position().x, 10.0f);
  EXPECT_LT(Position().x, 12.0f);
  EXPECT_GT(craft->Node().GetLocalAxisX().x, 0.99f);
  EXPECT_NEAR(craft->Node().GetLocalAxisZ().z, 1.0f, 1e-3f);
}

TEST_F(FreeSpotTest, NoSpotPutsTheCraftBackWhereItStartedEvenWithADegenerateHull) {
  TTestGround ground([](float, float) { return true; });
  craft->Node().SetPosition(TVec3{3.0f, -2.0f, 0.0f});
  craft->Node().UpdateWorld(true);
  for (float size : {1.2f, 0.0f, -1.0f, NAN}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(Search(size, size));
    EXPECT_NEAR(Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(Position().y, -2.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(Position().z));
  }
}

}  // namespace

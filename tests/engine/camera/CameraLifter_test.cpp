/*
 * These tests drive a TCameraLifter in a small scene. Each check places a top-level camera,
 * refreshes its world matrix, runs ApplyCameraLifters and reads back the world height. That height
 * depends on where the camera sits relative to the lifter's height band and on how far it is from
 * the box. Between calls the lifter keeps the camera height it had on entering reach, and it drops
 * that height once the camera leaves reach. The same file also covers smoothing modes, the
 * zero-size box, the global lifter list and KeepCameraAboveWater.
 */
#include "engine/scene/CameraLifter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"
#include "platform/Exception.h"

namespace {

// A 2 x 2 x 2 lifter at the origin keeping the band 0..10 above the nearest box point clear,
// with a reach of 20.
class CameraLifterTest : public testing::Test {
protected:
  void SetUp() override {
    lifter_ = scene_.CreateChild<TCameraLifter>(Vec3Make(2, 2, 2));
    lifter_->SetStartDistance(20.0f);
    lifter_->SetMinHeight(0.0f);
    lifter_->SetMaxHeight(10.0f);
    camera_ = scene_.CreateChild<TCamera>("cam");
    scene_.UpdateWorld(true);
  }
  // Moves the camera, refreshes its world matrix so the lifter measures the new place, lifts it,
  // and returns the resulting world z.
  float MoveAndLift(float x, float y, float z) {
    camera_->SetPosition(Vec3Make(x, y, z));
    camera_->UpdateWorld(true);
    ApplyCameraLifters(camera_);
    return camera_->GetWorldPosition().z;
  }
  TScene scene_{"Root"};
  TCameraLifter* lifter_ = nullptr;
  TCamera* camera_ = nullptr;
};

TEST_F(CameraLifterTest, UpperHalfRisesToTheTopAndForgetsOnLeaving) {
  // Nearest box point (1, 0, 1): band 1..11, middle 6.
  EXPECT_FLOAT_EQ(MoveAndLift(21, 0, 7), 7.0f);  // d = 20: out of reach
  EXPECT_TRUE(std::isnan(lifter_->GetEntryHeight()));
  // The horizontal distance from (11, 0) to the box point (1, 0) is 10 of a reach of 20, so t =
  // 0.5. Since 7 lies above the middle 6, the camera is pushed toward the top 11, and the height 7
  // is stored on entry.
  EXPECT_FLOAT_EQ(MoveAndLift(11, 0, 7), 9.0f);  // t = 0.5: 11 + (7 - 11) * 0.5
  EXPECT_FLOAT_EQ(lifter_->GetEntryHeight(), 7.0f);
  // Distance 5 gives t = 0.25, and the stored entry height 7, not the current 9, is blended: 11 +
  // (7 - 11) * 0.25 = 10.
  EXPECT_FLOAT_EQ(MoveAndLift(6, 0, 9), 10.0f);  // t = 0.25, same entry height
  EXPECT_FLOAT_EQ(MoveAndLift(1, 0, 10), 11.0f);  // over the box: the top edge
  // The blend would give 10 again, which is below the camera's 10.5, so the height stays.
  EXPECT_FLOAT_EQ(MoveAndLift(6, 0, 10.5f), 10.5f);  // never pulled down toward the target
  // Distance 39 is out of reach, which clears the entry height back to NaN.
  EXPECT_FLOAT_EQ(MoveAndLift(40, 0, 10.5f), 10.5f);
  EXPECT_TRUE(std::isnan(lifter_->GetEntryHeight()));
}

TEST_F(CameraLifterTest, TableOfCases) {
  struct TCase {
    const char* what;
    std::uint8_t smooth;
    TVec3 camera;
    float expected;
  };
  // Every case sits 5 from the box, where the linear weight toward the edge is 1 - 0.25 = 0.75 (7
  // + 4 * 0.75 = 10). cosineS is the eased weight that the cosine cases use in its place.
  const float cosineS = (std::sin(0.75f * float(M_PI)) + 1.0f) / 2.0f;
  const TCase cases[] = {
      {"upper half, linear", TCameraLifter::SmoothLinear, {6, 0, 7}, 10.0f},
      {"upper half, cosine", TCameraLifter::SmoothCosine, {6, 0, 7}, 7.0f + 4.0f * cosineS},
      {"exactly the middle counts as lower", TCameraLifter::SmoothLinear, {11, 0, 6}, 3.5f},
      {"lower half, cosine", TCameraLifter::SmoothCosine, {6, 0, 4}, 4.0f + (1.0f - 4.0f) * cosineS},
      {"above the band", TCameraLifter::SmoothLinear, {6, 0, 12}, 12.0f},
      {"below the band", TCameraLifter::SmoothLinear, {6, 0, 0.5f}, 0.5f},
      {"out of reach", TCameraLifter::SmoothLinear, {0, 30, 7}, 7.0f},
  };
  for (const TCase& c : cases) {
    lifter_->SetSmooth(c.smooth);
    // A far point takes the camera out of reach, so each case starts without an entry height left
    // by the one before.
    MoveAndLift(100, 100, 0);  // reset the entry height
    EXPECT_NEAR(MoveAndLift(c.camera.x, c.camera.y, c.camera.z), c.expected, 1e-4f) << c.what;
  }
}

TEST_F(CameraLifterTest, ZeroSizeMeasuresFromItsPosition) {
  // With size zero the nearest point is the lifter's own position, so the band runs 0..10 above z
  // = 0 and the middle is 5.
  lifter_->SetSize(Vec3Zero);
  lifter_->SetPosition(Vec3Make(5, 5, 0));
  scene_.UpdateWorld(true);
  // Band 0..10 around (5, 5, 0), d = 10: lower half, 0 + (4 - 0) * 0.5.
  EXPECT_FLOAT_EQ(MoveAndLift(5, 15, 4), 2.0f);
}

TEST_F(CameraLifterTest, CameraBelowAnotherNodeIsAnError) {
  auto* carrier = scene_.CreateChild<TSceneNode>("carrier");
  auto* nested = carrier->CreateChild<TCamera>("nested");
  try {
    // A camera with a parent other than the scene root must raise EAssertionFailed. rfind(..., 0)
    // == 0 checks that the message starts with the given text.
    lifter_->Calc(nested);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("TCameraLifter.Calc: Camera must be top node, for now. ", 0), 0u) << e.Message();
  }
  // A null camera must return without throwing.
  lifter_->Calc(nullptr);  // nothing
}

TEST(CameraLifterList, KeepsCreationOrderAndForgetsTheDead) {
  // The list is global, so the test counts relative to what was already registered instead of
  // assuming an empty list.
  const std::size_t before = CameraLifters().size();
  TScene scene("Root");
  auto* a = scene.CreateChild<TCameraLifter>(Vec3Make(1, 1, 1));
  auto* b = scene.CreateChild<TCameraLifter>(Vec3Make(1, 1, 1));
  ASSERT_EQ(CameraLifters().size(), before + 2);
  EXPECT_EQ(CameraLifters()[before], a);
  EXPECT_EQ(CameraLifters()[before + 1], b);
  // Freeing a lifter removes it from the list, and the survivors keep their relative order.
  scene.FreeChild(a);
  ASSERT_EQ(CameraLifters().size(), before + 1);
  EXPECT_EQ(CameraLifters()[before], b);
}

struct TFixedWater : IWaterLevel {
  float level = 2.0f;
  // Returns a fixed level so the expected heights can be worked by hand.
  float MaxLevel() const override { return level; }
};

TEST(KeepCameraAboveWater, LiftsTheLocalTranslation) {
  TFixedWater water;
  SetCameraWaterLevel(&water);
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  camera->SetNearPlane(0.5f);
  camera->SetPosition(Vec3Make(1, 2, 1));
  scene.UpdateWorld(true);
  KeepCameraAboveWater(camera);
  // The level 2 plus the near plane 0.5 gives a local z of 2.5. The x and y parts are kept.
  EXPECT_EQ(camera->GetPosition(), Vec3Make(1, 2, 2.5f));
  // Only the local translation changes, so the world z still holds the old 1 until the caller
  // updates the world.
  EXPECT_EQ(camera->GetWorldPosition().z, 1.0f);  // the world matrix is left to the caller

  // Under a carrier raised by 1 and moved along x: the world point (x, y, 2.5) in its frame.
  auto* carrier = scene.CreateChild<TSceneNode>("carrier");
  carrier->SetPosition(Vec3Make(3, 0, 1));
  auto* nested = carrier->CreateChild<TCamera>("nested");
  nested->SetNearPlane(0.5f);
  nested->SetPosition(Vec3Make(0, 4, -1));  // world (3, 4, 0)
  scene.UpdateWorld(true);
  KeepCameraAboveWater(nested);
  // The target world z is 2.5. The carrier is raised by 1, so the local z becomes 1.5, and x and y
  // in the carrier frame stay (0, 4).
  EXPECT_EQ(nested->GetPosition(), Vec3Make(0, 4, 1.5f));

  nested->UpdateWorld(true);
  const TVec3 kept = nested->GetPosition();
  // After the world update the camera stands exactly at 2.5, which needs no lift.
  KeepCameraAboveWater(nested);  // high enough: untouched
  EXPECT_EQ(nested->GetPosition(), kept);
  // The water source is global; clearing it keeps it from leaking into other tests, and with no
  // source the call leaves the camera alone.
  SetCameraWaterLevel(nullptr);
  KeepCameraAboveWater(camera);  // no water: nothing
}

}  // namespace

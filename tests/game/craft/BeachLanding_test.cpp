// The race craft driven onto the shipped island's beach, headless: the craft's own physics and
// collision files, the island's ground as the generator shapes it (the height field the game
// draws from the terrain mesh, sampled at its texel centres) and water flat or with waves of the
// day's range. At any approach speed up to its top speed the craft grounds, ploughs to a stop
// within a few of its lengths and never reaches the grass above the sand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/ground/GroundCollision.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/Scene.h"
#include "tools/SineWater.h"
#include "tools/assetgen/Island.h"

namespace {

constexpr float kStep = 0.0125f;
constexpr float kCraftLength = 3.0f;  // the collision box along x

// The island's ground as the game's 256 x 256 height field over the terrain holds it.
void FillIslandGround(TGroundCollision& ground) {
  constexpr int n = 256;
  const float half = island::kTerrainHalf;
  TGroundField field;
  field.Size = n;
  field.Min = {-half, -half, 0.0f};
  field.Max = {half, half, 0.0f};
  field.SizeX = field.SizeY = 2.0f * half;
  field.Heights.resize(size_t(n) * size_t(n));
  const float texel = 2.0f * half / float(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float h = island::GroundHeight(-half + (float(i) + 0.5f) * texel, -half + (float(j) + 0.5f) * texel);
      field.Heights[size_t(i) + size_t(j) * size_t(n)] = h;
      field.Min.z = std::min(field.Min.z, h);
      field.Max.z = std::max(field.Max.z, h);
    }
  ground.SetField(std::move(field));
}

struct TLanding {
  bool grounded = false;
  float groundedKmh = 0.0f;  // speed when a hull point first touched the ground
  float run = 0.0f;          // farthest the craft went on from there, along its heading
  float highestGround = -1e9f;  // highest ground under a hull point from there on
  float endSpeed = 0.0f;     // over the last second
};

// The craft set off towards the shore from the sea at bearing degrees (from the island's
// centre), held at kmh by its throttle as a rider would, for seconds.
TLanding DriveAshore(const TGroundCollision& ground, float bearingDegrees, float kmh, float waves, float seconds) {
  TPhysicsSolver solver;
  TScene scene("Root");
  TSineWater water(0.0f, waves, 23.0f);
  SetCurrentWater(&water);
  const double a = bearingDegrees * M_PI / 180.0;
  const double shore = 70.0 + 5.0 * std::sin(3.0 * a + 0.7) + 3.0 * std::cos(5.0 * a + 1.3);
  const TVec3 out{float(std::cos(a)), float(std::sin(a)), 0.0f};
  const TVec3 heading = out * -1.0f;
  const float target = kmh / 3.6f;
  TSceneNode* node = scene.CreateChild<TSceneNode>("craft");
  node->SetPosition(out * float(shore + 8.0 + 3.0 * std::min(target, 28.0f)));
  node->SetOrientation(Vec3Cross(Vec3ZAxis, heading), Vec3ZAxis);
  node->UpdateWorld(true);

  TLanding landing;
  std::unique_ptr<TBuoyObject> body = CreatePhysicalObject(node, std::string(TEST_DIST_DIR) + "/data/models/craft/craft.phys");
  auto* boat = dynamic_cast<TPowerBoat*>(body.get());
  EXPECT_NE(boat, nullptr);
  if (!boat) return landing;
  std::unique_ptr<TCollisionApprox> shape =
      LoadCollisionApprox(node, 0, boat, std::string(TEST_DIST_DIR) + "/data/models/craft/craft.coll");
  boat->SetUpgradedThrust(true);
  boat->PlaceOnWater();
  boat->StartEngines();
  boat->SetVelocity(heading * std::min(target, 25.0f));
  TVec3 groundedAt{}, secondAgo{};
  float held = 0.0f;
  const int steps = int(seconds / kStep);
  for (int i = 0; i < steps; ++i) {
    // The rider holds the speed, and keeps the throttle where it was once aground.
    const float error = target - boat->Speed;
    if (!landing.grounded) held = std::clamp(held + error * kStep, -5.0f, 5.0f);
    boat->SetThrottle(std::clamp(0.15f * error + 0.1f * held + 0.1f, 0.0f, 1.0f));
    boat->SetSteering(0.0f);
    solver.Step(kStep);
    water.Animate(kStep);
    const TVec3 p = node->GetPosition();
    if (!landing.grounded)
      for (int c = 0; c < solver.GetContactCount() && !landing.grounded; ++c)
        if (!solver.GetContact(c).ShapeB) {
          landing.grounded = true;
          landing.groundedKmh = boat->Speed * 3.6f;
          groundedAt = p;
        }
    if (landing.grounded) {
      landing.run = std::max(landing.run, Vec3Dot(p - groundedAt, heading));
      for (const TVec3& w : shape->HardpointWorld)
        landing.highestGround = std::max(landing.highestGround, ground.GetGroundHeight(w.x, w.y));
    }
    if (i == steps - int(1.0f / kStep)) secondAgo = p;
  }
  landing.endSpeed = Vec3Length(node->GetPosition() - secondAgo);
  shape.reset();
  body.reset();
  SetCurrentWater(nullptr);
  return landing;
}

TEST(ShippedBeach, CraftGroundsAndStopsOnTheSandAtAnySpeed) {
  TGroundCollision ground;
  FillIslandGround(ground);
  // Round the island, on calm water and on the day's waves; 200 km/h is the throttle held open
  // (the craft's top speed, or more on a wave).
  for (float bearing : {0.0f, 160.0f, 250.0f}) {
    for (float waves : {0.0f, 0.6f}) {
      for (float kmh : {6.0f, 20.0f, 40.0f, 60.0f, 80.0f, 92.0f, 200.0f}) {
        SCOPED_TRACE("bearing " + std::to_string(int(bearing)) + ", waves " + std::to_string(waves) + ", " +
                     std::to_string(int(kmh)) + " km/h");
        const TLanding l = DriveAshore(ground, bearing, kmh, waves, 14.0f);
        ASSERT_TRUE(l.grounded);
        EXPECT_GT(l.groundedKmh, std::min(kmh, 80.0f) * 0.5f) << "came in slower than asked";
        EXPECT_LT(l.run, 4.0f * kCraftLength) << "ran on " << l.run << " m from " << l.groundedKmh << " km/h";
        EXPECT_LT(l.highestGround, island::kSandTop) << "reached the grass";
        EXPECT_LT(l.endSpeed, 1.0f) << "still moving";
      }
    }
  }
}

}  // namespace

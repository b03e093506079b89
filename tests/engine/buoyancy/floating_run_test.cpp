// Whole runs through the solver at the engine's 0.0125 s step: settling, steady speed, circles,
// and bit-for-bit repeatability.
#include <cmath>
#include <cstring>

#include "BuoyWorld.h"

namespace {

constexpr int StepsPerSecond = 80;

TEST(FloatingRun, CubeOfHalfWaterDensitySettlesAtHalfDraft) {
  TBuoyWorld world;
  // A 1 m cube of 500 kg, ballasted: its centre of mass 0.3 m below the cube's centre, so it
  // floats flat. Dropped from 0.5 m above its resting height.
  const float lift = 0.3f;
  TBuoyObject* cube = world.AddBuoyObject({0, 0, 0.5f}, MakeBoxBodyDesc(500, {1, 1, 1}, lift));
  world.Run(50 * StepsPerSecond);
  const float z50 = cube->GetNode()->GetPosition().z;
  world.Run(10 * StepsPerSecond);
  // At rest (quiet bodies of this kind may fall asleep with a little speed left).
  EXPECT_NEAR(cube->GetNode()->GetPosition().z, z50, 0.01f);
  const float bottom = cube->GetNode()->GetPosition().z + lift - 0.5f;
  const float draft = 0.0f - bottom;
  EXPECT_NEAR(draft, 500.0f / 998.0f, 0.01f);
  EXPECT_NEAR(cube->GetSubmergedVolume(), 500.0f / 998.0f, 0.01f);
  ExpectVecNear(cube->GetNode()->GetLocalAxisZ(), {0, 0, 1}, 1e-3f);
}

TEST(FloatingRun, BoatAtFullThrottleReachesSteadySpeed) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  boat->SetThrottle(1.0f);
  world.Run(50 * StepsPerSecond);
  const float speed50 = boat->Speed;
  const TVec3 at50 = boat->GetNode()->GetPosition();
  world.Run(10 * StepsPerSecond);
  const float speed60 = boat->Speed;
  EXPECT_GT(speed60, 5.0f);
  EXPECT_LT(speed60, 60.0f);
  EXPECT_NEAR(speed50, speed60, 0.01f * speed60);
  // Straight ahead along +x, on the water, upright.
  const TVec3 moved = Vec3Sub(boat->GetNode()->GetPosition(), at50);
  EXPECT_NEAR(moved.x, 10 * speed60, 0.02f * 10 * speed60);
  EXPECT_NEAR(moved.y, 0.0f, 0.01f * moved.x);
  EXPECT_GT(boat->GetSubmergedVolume(), 0.05f);
  EXPECT_GT(boat->GetNode()->GetLocalAxisZ().z, 0.9f);
  EXPECT_NEAR(boat->GetPropulsion(0).Turns, boat->GetPropulsion(0).MaxLoadTurns, 0.05f);
}

TEST(FloatingRun, BoatHoldingItsSteeringDrivesAClosedCircle) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  boat->SetThrottle(0.6f);
  // Steering is set between steps, as the drivers do.
  world.Solver.OnAfterStep = [boat](double) { boat->SetSteering(0.35f); };
  world.Run(30 * StepsPerSecond);  // into the steady turn

  // Follow the heading until it has turned a full circle.
  auto heading = [&] {
    const TVec3 x = boat->GetNode()->GetLocalAxisX();
    return std::atan2(x.y, x.x);
  };
  const TVec3 start = boat->GetNode()->GetPosition();
  float turned = 0.0f;
  float last = heading();
  float minX = start.x, maxX = start.x, minY = start.y, maxY = start.y;
  int steps = 0;
  while (std::fabs(turned) < 2 * float(Pi) && steps < 120 * StepsPerSecond) {
    world.Run(1);
    ++steps;
    float h = heading();
    float d = h - last;
    if (d > float(Pi)) d -= 2 * float(Pi);
    if (d < -float(Pi)) d += 2 * float(Pi);
    turned += d;
    last = h;
    const TVec3 p = boat->GetNode()->GetPosition();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  ASSERT_GE(std::fabs(turned), 2 * float(Pi)) << "no full turn in " << steps << " steps";
  const float diameter = 0.5f * ((maxX - minX) + (maxY - minY));
  EXPECT_GT(diameter, 3.0f);
  // Round: as wide as it is long, and back where it started.
  EXPECT_NEAR(maxX - minX, maxY - minY, 0.1f * diameter);
  EXPECT_LT(Vec3Distance(boat->GetNode()->GetPosition(), start), 0.1f * diameter);
  EXPECT_GT(boat->Speed, 2.0f);
}

// Everything a step writes, as bits.
struct TSnapshot {
  TMat4 Matrix;
  TVec3 Velocity, AngularVelocity;
  float Turns;
  float Angle;
  bool operator==(const TSnapshot& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

TSnapshot RunBoatsOnWaves(int Steps) {
  TBuoyWorld world(0.4f, 18.0f);
  TPowerBoat* a = world.AddBoat({0, 0, 0});
  TPowerBoat* b = world.AddBoat({3, 7, 0});
  TBuoyObject* cube = world.AddBuoyObject({-4, 2, 1}, MakeBoxBodyDesc(400, {1, 1, 1}, 0.3f));
  cube->AddAnchor(Vec3Zero, {-4, 2, -6}, 0.5f);
  a->SetThrottle(1.0f);
  b->SetThrottle(-0.7f);
  int step = 0;
  world.Solver.OnAfterStep = [&](double) {
    ++step;
    a->SetSteering(0.3f * std::sin(step * 0.01f));
    world.Water.Animate(0.0125);  // moving waves
  };
  world.Run(Steps);
  TSnapshot s{};
  s.Matrix = a->GetNode()->GetLocalMatrixRef();
  s.Velocity = a->Velocity;
  s.AngularVelocity = b->AngularVelocity;
  s.Turns = b->GetPropulsion(0).Turns;
  s.Angle = cube->GetNode()->GetPosition().z;
  return s;
}

TEST(FloatingRun, SameStepsFromTheSameStateGiveTheSameBits) {
  const TSnapshot first = RunBoatsOnWaves(800);
  const TSnapshot second = RunBoatsOnWaves(800);
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(std::isfinite(first.Velocity.x));
}

}  // namespace

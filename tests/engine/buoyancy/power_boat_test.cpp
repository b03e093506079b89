// The power boat: derived engine values, throttle and reverse, the turns model, thrust and its
// split by the rudder, rudder lift and return, the box water resistance.
#include <cmath>
#include <string>

#include "BuoyWorld.h"
#include "platform/Exception.h"

namespace {

TEST(BoatPropulsion, DerivedValues) {
  TBuoyWorld world;
  TBoatDesc desc = MakeSampleBoatDesc();
  desc.Propulsions[0].ThrustDirection.reset();
  desc.Propulsions[0].PropPosition = {0.9f, 0, -0.3f};
  desc.Propulsions[0].MaxNitroTurns = 0.8f;
  TPowerBoat* boat = world.AddBoat({0, 0, 0}, desc);
  const TBoatPropulsion& p = boat->GetPropulsion(0);
  EXPECT_NEAR(p.IdleThrottle, 0.1f / 1.9f, 1e-6f);  // 0.0526
  EXPECT_NEAR(p.LoadCoef, 2 * 0.91f / 0.49f - 2, 1e-5f);  // 1.714
  EXPECT_NEAR(p.NitroLoadCoef, 2 * 0.96f / 0.64f - 2, 1e-5f);
  ExpectVecNear(p.ThrustDirection, {-0.9486833f, 0, 0.3162278f}, 1e-6f);
  EXPECT_FLOAT_EQ(p.UpgradedMaxThrust, p.MaxThrust);
  EXPECT_FLOAT_EQ(p.UpgradedThrustRudderTransform, 0.05f);
  // Full throttle at full load settles at MaxLoadTurns; idle throttle without load at IdlingTurns.
  const float t = p.MaxLoadTurns;
  EXPECT_NEAR((1 - (1 - t) * (1 - t)) * p.DrivePower, t * t * (p.LoadCoef + p.TurnsDrag), 1e-5f);
  const float i = p.IdlingTurns;
  EXPECT_NEAR((1 - (1 - i) * (1 - i)) * p.DrivePower * p.IdleThrottle, i * i * p.TurnsDrag, 1e-6f);

  const TRudder& r = boat->GetRudder(0);
  EXPECT_NEAR(r.MaxAngle, 0.5235988f, 1e-6f);
  EXPECT_FLOAT_EQ(r.ReturnRate, 2.0f);
}

TEST(BoatPropulsion, RudderTurnAxis) {
  TBuoyWorld world;
  struct Case {
    TVec3 Direction;
    TVec3 Axis;
  } cases[] = {{{1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 2, 0}, {0, 0, -1}}};
  for (const auto& c : cases) {
    TBoatDesc desc = MakeSampleBoatDesc();
    desc.Propulsions[0].ThrustDirection = c.Direction;
    desc.Rudders[0].ReturnFactor = 0;
    TPowerBoat* boat = world.AddBoat({0, 0, 0}, desc);
    ExpectVecNear(boat->GetPropulsion(0).RudderTurnAxis, c.Axis, 1e-6f);
    EXPECT_FLOAT_EQ(boat->GetRudder(0).ReturnRate, 1.0f);
  }
}

TEST(BoatPropulsion, ValuesThatWouldStallTheTurnsModelAreRejected) {
  struct Case {
    const char* Name;
    void (*Spoil)(TBoatPropulsionDesc&);
  } cases[] = {
      {"Inertia", [](TBoatPropulsionDesc& p) { p.Inertia = 0; }},
      {"ClutchMaxTurns", [](TBoatPropulsionDesc& p) { p.ClutchMaxTurns = 0; }},
      {"MaxLoadTurns", [](TBoatPropulsionDesc& p) { p.MaxLoadTurns = 0; }},
      {"MaxNitroTurns", [](TBoatPropulsionDesc& p) { p.MaxNitroTurns = -1; }},
      {"PropRadius", [](TBoatPropulsionDesc& p) { p.PropRadius = 0; }},
      {"PropInertia", [](TBoatPropulsionDesc& p) { p.PropInertia = -1; }},
      {"IdlingTurns", [](TBoatPropulsionDesc& p) { p.IdlingTurns = 2; }},
      {"MaxThrust", [](TBoatPropulsionDesc& p) { p.MaxThrust = NAN; }},
      {"ThrustDirection", [](TBoatPropulsionDesc& p) { p.ThrustDirection = Vec3Zero; }},
      {"PropPosition", [](TBoatPropulsionDesc& p) {
         p.ThrustDirection.reset();
         p.PropPosition = Vec3Zero;
       }},
  };
  TBuoyWorld world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoatDesc desc = MakeSampleBoatDesc();
    c.Spoil(desc.Propulsions[0]);
    TPowerBoat boat(world.AddNode({0, 0, 0}));
    try {
      boat.LoadParams(desc);
      ADD_FAILURE() << "accepted";
    } catch (const EEngineError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("TBoatPropulsion.Create: ") + c.Name), std::string::npos)
          << e.what();
    }
    // Nothing of the boat was set up.
    EXPECT_EQ(boat.BuoyCount, 0);
    EXPECT_EQ(boat.PropulsionCount, 0);
  }
}

TEST(PowerBoat, CreatedAwakeAndNeverSleeping) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  EXPECT_FALSE(boat->Asleep);
  EXPECT_EQ(boat->SleepMode, 0);
  EXPECT_FALSE(boat->DampingEnabled);
  EXPECT_TRUE(boat->IsSimulated());
  EXPECT_FLOAT_EQ(boat->GetPropulsion(0).Turns, 0.15f);
  boat->ResetEngines();
  EXPECT_FLOAT_EQ(boat->GetPropulsion(0).Turns, 0.1f);
}

TEST(PowerBoat, ThrottleAndReverse) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  const TBoatPropulsion& p = boat->GetPropulsion(0);
  const float idle = p.IdleThrottle;
  struct Step {
    float Value;
    float Throttle;
    bool Reverse;
    float EngineThrottle;
  } steps[] = {
      {1.0f, 1.0f, false, 1.0f},    {-0.5f, -0.5f, true, 0.5f}, {-1.0f, -1.0f, true, 1.0f},
      {0.0f, 0.0f, false, idle},     {0.02f, 0.02f, false, idle}, {2.0f, 1.0f, false, 1.0f},
      {-3.0f, -1.0f, true, 1.0f},    {NAN, 0.0f, false, idle},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Value);
    boat->SetThrottle(s.Value);
    EXPECT_FLOAT_EQ(boat->Throttle, s.Throttle);
    EXPECT_EQ(p.Reverse, s.Reverse);
    EXPECT_FLOAT_EQ(p.EngineThrottle, s.EngineThrottle);
  }
}

TEST(PowerBoat, SteeringAndRudderAngle) {
  TBuoyWorld world;
  TBoatDesc desc = MakeSampleBoatDesc();
  desc.Rudders.push_back(desc.Rudders[0]);
  TPowerBoat* boat = world.AddBoat({0, 0, 0}, desc);
  boat->GetRudder(0).SetAngle(0.2f);
  boat->GetRudder(1).SetAngle(0.4f);
  EXPECT_FLOAT_EQ(boat->GetRudderAngle(), 0.3f);
  boat->SetSteering(2.0f);  // clamped to 30 degrees
  EXPECT_NEAR(boat->GetRudderAngle(), 0.5235988f, 1e-6f);
  boat->HalfRudder = true;
  boat->SetSteering(-2.0f);
  EXPECT_NEAR(boat->GetRudderAngle(), -0.2617994f, 1e-6f);
  boat->RudderUpgraded = true;
  boat->SetSteering(-2.0f);
  EXPECT_NEAR(boat->GetRudderAngle(), -0.5235988f, 1e-6f);
  EXPECT_THROW(boat->GetRudder(2), EAssertionFailed);
  EXPECT_THROW(boat->GetPropulsion(-1), EAssertionFailed);
}

TEST(Rudder, ReturnsTowardsCentreWhenNotSteered) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  TRudder& r = boat->GetRudder(0);
  const float dt = 0.0125f;
  boat->SetVelocity({5, 0, 0});
  boat->AngularVelocity = {0, 0, 0.4f};

  // Steered this step: kept, and the mark lasts one step.
  r.SetAngle(0.3f);
  r.Update(dt);
  EXPECT_FLOAT_EQ(r.Angle, 0.3f);
  EXPECT_FALSE(r.Steered);
  // Far turned: swung back by the yaw rate times the return rate.
  r.Update(dt);
  EXPECT_NEAR(r.Angle, 0.3f + 0.4f * dt * 2.0f, 1e-6f);
  // Near centre: relaxes by (1 - dt).
  r.Angle = 0.1f;
  r.Update(dt);
  EXPECT_NEAR(r.Angle, 0.1f * (1 - dt), 1e-7f);
  // Far turned at rest: the sign of the flow is 0, nothing moves.
  boat->SetVelocity(Vec3Zero);
  boat->AngularVelocity = Vec3Zero;
  r.Angle = -0.4f;
  r.Update(dt);
  EXPECT_FLOAT_EQ(r.Angle, -0.4f);
}

TEST(Rudder, LiftActsAcrossTheBladeUnderWater) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  TRudder& r = boat->GetRudder(0);
  boat->SetVelocity({5, 0, 0});
  boat->AngularVelocity = Vec3Zero;
  r.SetAngle(0.2f);
  boat->Force = Vec3Zero;
  boat->Torque = Vec3Zero;
  r.Update(0.0125f);
  // A stern rudder turned to +angle pushes the stern towards +y: the bow yaws to -z.
  const float mag = std::sin(0.2f) * r.Area * 499 * 25;
  ExpectVecNear(boat->Force, {-std::sin(0.2f) * mag, std::cos(0.2f) * mag, 0}, 1e-3f);
  EXPECT_LT(boat->Torque.z, 0.0f);

  // A creeping flow (its square underflows) gives no lift and no NaN.
  boat->SetVelocity({1e-25f, 0, 0});
  boat->Force = Vec3Zero;
  r.SetAngle(0.2f);
  r.Update(0.0125f);
  EXPECT_TRUE(Vec3IsNull(boat->Force));

  // Out of the water: no lift.
  boat->SetVelocity({5, 0, 0});
  boat->GetNode()->SetPosition({0, 0, 3});
  boat->GetNode()->UpdateWorld(true);
  boat->Force = Vec3Zero;
  r.SetAngle(0.2f);
  r.Update(0.0125f);
  EXPECT_TRUE(Vec3IsNull(boat->Force));
}

TEST(BoatPropulsion, ThrustOnlyWithThePropellerInTheWater) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  TBoatPropulsion& p = boat->GetPropulsion(0);
  boat->SetThrottle(1.0f);
  p.Turns = 0.5f;

  // In the water (calm, level 0, the propeller 0.25 m under the origin).
  boat->Force = Vec3Zero;
  p.Update(0.0125f);
  EXPECT_GT(p.Turns, 0.5f);
  EXPECT_GT(boat->Force.x, 1000.0f);
  EXPECT_FLOAT_EQ(boat->Force.y, 0.0f);
  ExpectVecNear(p.Thrust, boat->Force, 0.0f);

  // The propeller above the surface: no thrust, and the turns run free.
  boat->GetNode()->SetPosition({0, 0, 0.5f});
  boat->GetNode()->UpdateWorld(true);
  boat->Force = Vec3Zero;
  const float before = p.Turns;
  p.Update(0.0125f);
  EXPECT_TRUE(Vec3IsNull(boat->Force));
  EXPECT_TRUE(Vec3IsNull(p.Thrust));
  // With no load the turns rise faster than in the water.
  EXPECT_GT(p.Turns, before);
}

TEST(BoatPropulsion, EngineTurnsStep) {
  // The sample engine: defaults (IdlingTurns 0.1, ClutchMaxTurns 0.2, MaxLoadTurns 0.7, Inertia
  // 0.5, PropInertia 2), MaxThrust 6000 along +x; the propeller 0.25 m under calm water
  // (immersion above 1, so full load once the clutch holds).
  const double k = 2 * 0.91 / 0.49 - 2;
  struct Case {
    const char* Name;
    float Throttle;
    float Turns;
    float Height;  // boat origin above the surface
    double Load;   // expected, signed as the thrust
    double J;      // expected propeller inertia term
  } cases[] = {
      {"forward", 1.0f, 0.5f, 0.0f, 1.0, 2.0},
      {"reverse halves the load", -1.0f, 0.5f, 0.0f, -0.5, 2.0},
      {"clutch slipping", 1.0f, 0.2f, 0.0f, 0.5, 2.0},
      {"over the load limit", 1.0f, 0.8f, 0.0f, 1.0, -0.125},
      {"half throttle", 0.5f, 0.5f, 0.0f, 1.0, 2.0},
      {"propeller in the air", 1.0f, 0.5f, 1.0f, 0.0, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBuoyWorld world;
    TPowerBoat* boat = world.AddBoat({0, 0, 0});
    boat->GetNode()->SetPosition({0, 0, c.Height});
    boat->GetNode()->UpdateWorld(true);
    boat->SetThrottle(c.Throttle);
    TBoatPropulsion& p = boat->GetPropulsion(0);
    p.Turns = c.Turns;
    boat->Force = Vec3Zero;
    const float dt = 0.0125f;
    p.Update(dt);

    const double n = c.Turns;
    const double load = std::fabs(c.Load);
    const double drive = (1 - (1 - n) * (1 - n)) * 2 * std::fabs(c.Throttle);
    const double drag = n * n * (k * load + 2);
    const double turns = n + (drive - drag) / (load * c.J + 0.5) * dt;
    EXPECT_NEAR(p.Turns, turns, 1e-5);
    EXPECT_NEAR(boat->Force.x, 6000 * turns * c.Load, 0.05);
    EXPECT_FLOAT_EQ(boat->Force.y, 0.0f);
  }
}

TEST(BoatPropulsion, RudderSplitsTheThrustAboveTwoHundredths) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  TBoatPropulsion& p = boat->GetPropulsion(0);
  boat->SetThrottle(1.0f);
  struct Case {
    float Angle;
    bool Split;
  } cases[] = {{0.0f, false}, {0.02f, false}, {-0.02f, false}, {0.021f, true}, {0.3f, true}, {-0.3f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Angle);
    boat->GetRudder(0).Angle = c.Angle;
    p.Turns = 0.5f;
    boat->Force = Vec3Zero;
    p.Update(0.0125f);
    const float total = boat->Force.x;
    if (!c.Split) {
      EXPECT_EQ(boat->Force.y, 0.0f);
    } else {
      // 5 % of the thrust turned by the angle; positive angles push towards +y.
      EXPECT_NEAR(boat->Force.y, 0.05f * std::sin(c.Angle) * Vec3Length(p.Thrust), 1e-2f);
      EXPECT_LT(total, Vec3Length(p.Thrust));
    }
  }
}

TEST(PowerBoat, ForwardVelocityScale) {
  TBuoyWorld world;
  TPowerBoat* boat = world.AddBoat({0, 0, 0});
  boat->GetNode()->SetPosition({0, 0, 50});  // well out of the water: no water forces
  boat->GetNode()->RotateLocalZ(0.7f);
  boat->GetNode()->UpdateWorld(true);
  boat->ForwardVelocityScale = 0.99f;
  struct Case {
    float Dt;
    float Factor;
  } cases[] = {{0.0125f, 0.99f}, {0.00625f, 0.995f}};
  for (const auto& c : cases) {
    const TVec3 forward = boat->LocalToWorldDir({10, 0, 0});
    const TVec3 side = boat->LocalToWorldDir({0, 3, 0});
    boat->SetVelocity(Vec3Add(forward, side));
    boat->LastDt = c.Dt;
    boat->ComputeForces();
    const TVec3 local = boat->WorldToLocalDir(boat->Velocity);
    EXPECT_NEAR(local.x, 10 * c.Factor, 1e-4f);
    EXPECT_NEAR(local.y, 3.0f, 1e-4f);
  }
}

TEST(PowerBoat, BoxResistanceOnTheSubmergedBox) {
  struct Case {
    const char* Name;
    bool Upgraded;
    float MinY, MaxY;  // the side coefficients in use
  } cases[] = {{"standard", false, 0.8f, 1.5f}, {"upgraded rudder", true, 2.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBuoyWorld world;
    TBoatDesc desc = MakeSampleBoatDesc();
    desc.RudderUpgMinWaterY = 2.0f;
    desc.RudderUpgMaxWaterY = 3.0f;
    desc.WaterResOffset = {0, 0, -0.5f};
    TPowerBoat* boat = world.AddBoat({0, 0, 0}, desc);
    EXPECT_FLOAT_EQ(boat->UpgMinWaterResistance.x, boat->MinWaterResistance.x);
    boat->RudderUpgraded = c.Upgraded;
    boat->LastDt = 0.0125f;
    boat->ComputeForces();  // gives the submerged box
    boat->SetVelocity({0, 2, 0});
    boat->AngularVelocity = Vec3Zero;

    // The buoys' own resistance alone, then with the box resistance: the difference is the box's.
    boat->Force = boat->Torque = Vec3Zero;
    boat->TBuoyObject::ApplyResistance();
    const TVec3 ownForce = boat->Force, ownTorque = boat->Torque;
    boat->Force = boat->Torque = Vec3Zero;
    boat->ApplyResistance();

    const TBuoy& b = boat->GetBuoy(0);
    ASSERT_GT(b.SubmergedVolume, 0.00001f);
    const float t = b.SubmergedVolume / b.HullVolume;
    const TVec3& s = b.SubmergedBoxSize;
    const float fy = -4.0f * s.z * s.x * (c.MinY + (c.MaxY - c.MinY) * t) * 499.0f;
    ExpectVecNear(Vec3Sub(boat->Force, ownForce), {0, fy, 0}, 1e-2f);
    // Torque: WaterResOffset x (F / 2); a lever below the centre rolls the boat.
    ExpectVecNear(Vec3Sub(boat->Torque, ownTorque), {0.25f * fy, 0, 0}, 1e-2f);
  }
}

TEST(PowerBoat, AssignParamsCopiesEnginesAndRudders) {
  TBuoyWorld world;
  TPowerBoat* source = world.AddBoat({0, 0, 0});
  TPowerBoat* copy = world.AddBoat({5, 0, 0}, TBoatDesc{});
  copy->SetThrottle(-0.5f);
  copy->AssignParams(*source);
  ASSERT_EQ(copy->PropulsionCount, 1);
  ASSERT_EQ(copy->RudderCount, 1);
  EXPECT_EQ(copy->GetPropulsion(0).Boat, copy);
  EXPECT_EQ(copy->GetRudder(0).Boat, copy);
  EXPECT_FLOAT_EQ(copy->GetPropulsion(0).MaxThrust, 6000.0f);
  EXPECT_FLOAT_EQ(copy->Throttle, -0.5f);
  ExpectVecNear(copy->MaxWaterResistance, source->MaxWaterResistance, 0.0f);

  TBuoyObject* plain = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(50, {1, 1, 1}, 0));
  try {
    copy->AssignParams(*plain);
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TPowerBoat.AssignParams: parameter must be powerboat");
  }
  EXPECT_FLOAT_EQ(copy->Mass, 50.0f);  // the buoy-object part was copied first
}

}  // namespace

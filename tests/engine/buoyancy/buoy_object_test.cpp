// Floating bodies: the local water plane, buoyancy, resistance, damping and anchors.
#include <cmath>
#include <string>
#include <vector>

#include "BuoyWorld.h"
#include "core/Console.h"
#include "engine/render/DevelDraw.h"
#include "platform/Exception.h"

namespace {

struct TPlainBody : TRigidBody {
  using TRigidBody::TRigidBody;
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override { return std::make_unique<TPlainBody>(Node); }
  void ComputeForces() override {}
};

struct TLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { Lines.push_back(text); }
  std::vector<std::string> Lines;
};

TEST(LocalWaterPlane, WavesFlattenWithSpeed) {
  // 256 texels per 20 m wave: the texel at x = 5 m holds the crest exactly.
  TBuoyWorld world(0.5f, 20.0f);
  TBuoyObject* body = world.AddBuoyObject({5.0f, 0.0f, 0.0f}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  struct Case {
    float Speed;
    float Height;
  } cases[] = {{0.0f, 0.5f}, {12.3f, 0.35f}, {24.6f, 0.2f}, {60.0f, 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Speed);
    body->Speed = c.Speed;
    const TPlane plane = GetLocalWaterPlane(*body, Vec3Zero);
    // The plane's value at the body origin is its depth below the crest.
    EXPECT_NEAR(PlaneEvaluatePoint(plane, Vec3Zero), c.Height, 1e-5f);
    // At the crest the surface is level: the normal points straight down.
    ExpectVecNear(plane.Normal(), {0, 0, -1}, 1e-3f);
  }
}

TEST(LocalWaterPlane, TiltsWithTheWaveAndTheBody) {
  TBuoyWorld world(0.5f, 20.0f);
  TBuoyObject* body = world.AddBuoyObject({0.0f, 0.0f, 0.0f}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  // At x = 0 the wave rises towards +x: the downward normal leans towards +x.
  TPlane plane = GetLocalWaterPlane(*body, Vec3Zero);
  EXPECT_GT(plane.a, 0.05f);
  EXPECT_NEAR(PlaneEvaluatePoint(plane, Vec3Zero), 0.0f, 0.02f);
  // Turned half round about z, the same plane in body axes leans towards body -x.
  body->GetNode()->RotateLocalZ(float(Pi));
  body->GetNode()->UpdateWorld(true);
  plane = GetLocalWaterPlane(*body, Vec3Zero);
  EXPECT_LT(plane.a, -0.05f);
}

TEST(BuoyObject, LiftEqualsDisplacedWaterAtTheSubmergedCentroid) {
  TBuoyWorld world;
  // Cube centre 0.2 m under the surface: 0.7 m^3 under water.
  TBuoyObject* body = world.AddBuoyObject({0.0f, 0.0f, -0.2f}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  body->ComputeForces();
  const TBuoy& buoy = body->GetBuoy(0);
  EXPECT_NEAR(buoy.SubmergedVolume, 0.7f, 1e-4f);
  EXPECT_NEAR(buoy.SubmergedCentroid.z, -0.15f, 1e-4f);
  EXPECT_NEAR(buoy.CutCentre.z, 0.2f, 1e-5f);
  EXPECT_NEAR(buoy.HullVolume, 1.0f, 1e-5f);
  // Gravity plus the lift of 0.7 m^3; no motion, so no resistance.
  EXPECT_NEAR(body->Force.z, -500 * 9.8f + 9.8f * 998 * 0.7f, 0.5f);
  // Calm water: the lowest level is the level, 0.2 m above the body origin.
  EXPECT_NEAR(body->WaterPlane.d, 0.2f, 1e-5f);
}

TEST(BuoyObject, SingleWaterPlaneSamplesAtTheLastCentroid) {
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0.0f, 0.0f, 0.0f}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  body->GetBuoy(0).PerTrianglePlanes = false;
  body->ComputeForces();
  EXPECT_NEAR(body->GetSubmergedVolume(), 0.5f, 1e-5f);
}

TEST(BuoyObject, WithoutBuoysItSinksAndItsSpinDecays) {
  TBuoyWorld world;
  TBuoyObjectDesc desc;
  desc.Mass = 10;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, desc);
  body->AngularVelocity = {1, 0, 0};
  world.Run(10);
  EXPECT_LT(body->Velocity.z, -1.0f);
  // 0.98 per step (the integration turns nothing: no torque).
  EXPECT_NEAR(body->AngularVelocity.x, std::pow(0.98f, 10.0f), 1e-5f);
}

TEST(BuoyObject, DampingOfBothKindsAppliesTwice) {
  TBuoyWorld world;
  TBuoyObjectDesc desc = MakeBoxBodyDesc(500, {1, 1, 1}, 0);
  desc.Buoys[0].ResistanceType = ResistanceDamping;
  desc.Buoys[0].ResistanceFactor = {0.9f, 0.9f, 0.9f};
  desc.Buoys[0].AirResistanceType = ResistanceDamping;
  desc.Buoys[0].AirResistanceFactor = {1, 1, 1};
  TBuoyObject* body = world.AddBuoyObject({0, 0, -5}, desc);
  body->Velocity = {1, 2, 3};
  body->AngularVelocity = {1, -1, 0.5f};
  body->ComputeForces();
  ExpectVecNear(body->Velocity, {0.81f, 1.62f, 2.43f}, 1e-5f);
  ExpectVecNear(body->AngularVelocity, {0.81f, -0.81f, 0.405f}, 1e-5f);
}

TEST(BuoyObject, ComplexResistanceOpposesMotionThroughWater) {
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  body->SetVelocity({2, 0, 0});
  body->ComputeForces();
  const TBuoy& buoy = body->GetBuoy(0);
  EXPECT_LT(body->Force.x, -100.0f);
  EXPECT_NEAR(buoy.WettedArea, 3.0f, 1e-3f);  // bottom and half of each side
  ExpectVecNear(buoy.SubmergedBoxSize, {1, 1, 0.5f}, 1e-5f);
  ExpectVecNear(buoy.SubmergedBoxCentre, {0, 0, -0.25f}, 1e-5f);
}

TEST(BuoyObject, CreepingFlowGivesFiniteResistance) {
  // A flow whose square underflows single precision must not turn into NaN forces.
  for (const uint8_t kind : {ResistanceComplex, ResistanceSimple, ResistanceDamping}) {
    SCOPED_TRACE(int(kind));
    TBuoyWorld world;
    TBuoyObjectDesc desc = MakeBoxBodyDesc(500, {1, 1, 1}, 0);
    desc.Buoys[0].ResistanceType = kind;
    desc.Buoys[0].AirResistanceType = ResistanceSimple;
    TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, desc);
    body->SetVelocity({1e-25f, -1e-25f, 0});
    body->ComputeForces();
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(body->Force[i]));
      EXPECT_TRUE(std::isfinite(body->Torque[i]));
      EXPECT_TRUE(std::isfinite(body->Velocity[i]));
    }
    EXPECT_NEAR(body->Force.z, -500 * 9.8f + 9.8f * 998 * 0.5f, 0.5f);
  }
}

TEST(BuoyObject, SimpleResistanceOpposesMotionAndSpin) {
  TBuoyWorld world;
  TBuoyObjectDesc desc = MakeBoxBodyDesc(500, {1, 1, 1}, 0);
  desc.Buoys[0].ResistanceType = ResistanceSimple;
  desc.Buoys[0].AirResistanceType = ResistanceSimple;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, desc);
  body->SetVelocity({0, -3, 0});
  body->AngularVelocity = {0, 0, 2};
  body->ComputeForces();
  EXPECT_GT(body->Force.y, 100.0f);
  EXPECT_LT(body->Torque.z, 0.0f);
}

TEST(BuoyObject, AnchorHoldsTheBodyOnItsRope) {
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  EXPECT_EQ(body->AddAnchor(Vec3Zero, {-5, 0, 0}, 0.0f), 0);
  EXPECT_FLOAT_EQ(body->GetAnchor(0).MaxLength, 5.0f);

  // Within its length the rope does nothing.
  body->GetNode()->SetPosition({-0.5f, 0, 0});
  body->GetNode()->UpdateWorld(true);
  body->SetVelocity({2, 0, 1});
  body->ComputeForces();
  ExpectVecNear(body->GetNode()->GetPosition(), {-0.5f, 0, 0}, 0.0f);
  ExpectVecNear(body->Velocity, {2, 0, 1}, 0.0f);

  // Stretched by 0.3 m: pulled back 0.3 m and the outward speed is gone.
  body->GetNode()->SetPosition({0.3f, 0, 0});
  body->GetNode()->UpdateWorld(true);
  body->SetVelocity({2, 0, 1});
  body->ComputeForces();
  ExpectVecNear(body->GetNode()->GetPosition(), {0, 0, 0}, 1e-5f);
  EXPECT_NEAR(body->Velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(body->Velocity.z, 1.0f, 1e-5f);

  body->ClearAnchors();
  EXPECT_EQ(body->GetAnchorCount(), 0);
}

// On a turned body with unequal inertia the rope's impulse must use the world inverse inertia
// R^T I^-1 R (row vectors): then it takes away exactly the point's velocity along the rope.
TEST(BuoyObject, AnchorOnATurnedBodyRemovesThePointVelocityAlongTheRope) {
  TBuoyWorld world;
  TBuoyObjectDesc desc;  // no buoys: high above the water only gravity and the rope act
  desc.Mass = 50.0f;
  desc.Inertia = Mat3Zero;
  desc.Inertia[0][0] = 1.0f;
  desc.Inertia[1][1] = 5.0f;
  desc.Inertia[2][2] = 20.0f;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 50}, desc);
  body->GetNode()->RotateLocalX(0.7f);
  body->GetNode()->RotateLocalY(-0.4f);
  body->GetNode()->RotateLocalZ(1.1f);
  body->GetNode()->UpdateWorld(true);
  const TVec3 bodyPoint{1.0f, 0.5f, -0.3f};
  const TVec3 anchor = body->LocalToWorldPoint(bodyPoint) + TVec3{-3, 1, -2};
  body->AddAnchor(bodyPoint, anchor, 0.0f);
  // Stretch the rope and send the point outwards and sideways, the body spinning.
  body->GetNode()->TranslateBy({0.2f, -0.1f, 0.1f});
  body->GetNode()->UpdateWorld(true);
  const TVec3 dir = Vec3Normalized(anchor - body->LocalToWorldPoint(bodyPoint));
  body->SetVelocity({1.5f, -0.5f, 0.8f});
  body->AngularVelocity = {0.6f, -1.2f, 0.9f};
  world.Solver.PrepareBodies(kStep);  // world inverse inertia, then the forces and the rope
  const TVec3 vp = body->GetPointVelocity(bodyPoint);
  EXPECT_NEAR(Vec3Dot(vp, dir), 0.0f, 1e-4f);
  EXPECT_GT(Vec3Length(vp), 0.5f);  // only the part along the rope is gone
}

TEST(BuoyObject, EachAnchorSeesTheBodyWhereTheAnchorsBeforeItMovedIt) {
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  // Two ropes along the same line, both taut at the origin.
  body->AddAnchor(Vec3Zero, {-5, 0, 0}, 0.0f);
  body->AddAnchor(Vec3Zero, {-6, 0, 0}, 0.0f);
  body->GetNode()->SetPosition({0.3f, 0, 0});
  body->GetNode()->UpdateWorld(true);
  body->ComputeForces();
  // The first rope pulls it back to the origin; the second is then slack.
  ExpectVecNear(body->GetNode()->GetPosition(), {0, 0, 0}, 1e-5f);
  ExpectVecNear(body->Position, {0, 0, 0}, 1e-5f);
}

TEST(BuoyObject, AnchoredBodyStaysWithinItsRopeOverManySteps) {
  TBuoyWorld world(0.3f, 15.0f);
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(300, {1, 1, 1}, 0.2f));
  body->AddAnchor(Vec3Zero, {0, 0, -10}, 0.5f);
  body->SetVelocity({3, 0, 0});
  world.Run(400);
  EXPECT_LE(Vec3Distance(body->GetNode()->GetPosition(), {0, 0, -10}), 10.5f + 0.05f);
}

TEST(BuoyObject, AssignParamsCopiesBuoysAndAnchors) {
  TBuoyWorld world;
  TBuoyObjectDesc desc = MakeBoxBodyDesc(500, {1, 1, 1}, 0);
  desc.HasWaterAngularDamping = true;
  desc.WaterAngularDamping = {0.9f, 0.8f, 0.7f};
  TBuoyObject* source = world.AddBuoyObject({0, 0, 0}, desc);
  source->GetBuoy(0).PerTrianglePlanes = false;
  source->AddAnchor({0.5f, 0, 0}, {3, 0, 0}, 1.0f);

  TBuoyObject* copy = world.AddBuoyObject({10, 0, 0}, TBuoyObjectDesc{});
  copy->AssignParams(*source);
  EXPECT_EQ(copy->BuoyCount, 1);
  EXPECT_EQ(copy->GetBuoy(0).Body, copy);
  EXPECT_FALSE(copy->GetBuoy(0).PerTrianglePlanes);
  EXPECT_FLOAT_EQ(copy->Mass, 500.0f);
  EXPECT_FLOAT_EQ(copy->HullVolume, source->HullVolume);
  ExpectVecNear(copy->WaterAngularDamping, {0.9f, 0.8f, 0.7f}, 0.0f);
  ASSERT_EQ(copy->GetAnchorCount(), 1);
  ExpectVecNear(copy->GetAnchor(0).AnchorPoint, {13, 0, 0}, 1e-5f);
  EXPECT_FLOAT_EQ(copy->GetAnchor(0).Slack, 1.0f);
  EXPECT_FLOAT_EQ(copy->GetAnchor(0).MaxLength, 3.5f);

  // The copy floats on its own.
  copy->ComputeForces();
  EXPECT_NEAR(copy->GetSubmergedVolume(), 0.5f, 1e-5f);
  EXPECT_NEAR(source->GetSubmergedVolume(), 0.0f, 0.0f);

  TPlainBody plain(world.AddNode({0, 0, 0}));
  plain.SetMass(Mat3Identity, 7);
  try {
    copy->AssignParams(plain);
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TBuoyObject.AssignParams: parameter must be buoy object");
  }
  EXPECT_FLOAT_EQ(copy->Mass, 7.0f);  // the rigid-body part was copied first
}

TEST(BuoyObject, ResistanceKindsFromText) {
  EXPECT_EQ(WaterResistanceTypeFromText("Simple"), ResistanceSimple);
  EXPECT_EQ(WaterResistanceTypeFromText("DAMPING"), ResistanceDamping);
  EXPECT_EQ(WaterResistanceTypeFromText("none"), ResistanceComplex);
  EXPECT_EQ(WaterResistanceTypeFromText("complex "), ResistanceComplex);
  EXPECT_EQ(AirResistanceTypeFromText("Damping"), ResistanceDamping);
  EXPECT_EQ(AirResistanceTypeFromText("complex"), ResistanceNone);
}

TEST(BuoyObject, HullWithoutVolumeIsReportedAndLiftsNothing) {
  TConsole console(false, {}, {}, false);
  TLines lines;
  console.SetOutListener(&lines);
  TBuoyWorld world;
  TBuoyObjectDesc desc;
  desc.Mass = 100;
  // A closed hull of 0.008 m^3: below what counts as volume.
  desc.Buoys.emplace_back().Triangles = MakeBoxHull(Vec3Zero, {0.2f, 0.2f, 0.2f});
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, desc);
  console.SetOutListener(nullptr);
  ASSERT_EQ(lines.Lines.size(), 1u);
  EXPECT_NE(lines.Lines[0].find("Physics: Warning: buoy 0 of \"body0\""), std::string::npos) << lines.Lines[0];
  EXPECT_EQ(body->GetBuoy(0).HullVolume, 0.0f);
  body->SetVelocity({1, 0, -1});
  body->ComputeForces();
  // Finite forces and velocities: no NaN from the empty hull.
  EXPECT_TRUE(std::isfinite(body->Force.x) && std::isfinite(body->Force.z));
  EXPECT_TRUE(std::isfinite(body->Velocity.x));
}

TEST(BuoyObject, BuoyNeedsItsBody) {
  EXPECT_THROW(TBuoy(nullptr, TBuoyDesc{}), EAssertionFailed);
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, TBuoyObjectDesc{});
  EXPECT_THROW(body->GetBuoy(0), EAssertionFailed);
}

TEST(BuoyObject, PlaceOnWaterStandsItUprightOnTheWave) {
  TBuoyWorld world(0.5f, 20.0f);
  TBuoyObject* body = world.AddBuoyObject({5, 0, -3}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  body->GetNode()->RotateLocalX(0.5f);
  body->GetNode()->UpdateWorld(true);
  body->SetVelocity({1, 2, 3});
  body->AngularVelocity = {1, 1, 1};
  body->PlaceOnWater();
  ExpectVecNear(body->GetNode()->GetPosition(), {5, 0, 0.5f}, 1e-5f);
  ExpectVecNear(body->GetNode()->GetLocalAxisZ(), {0, 0, 1}, 1e-6f);
  EXPECT_TRUE(Vec3IsNull(body->Velocity));
  EXPECT_TRUE(Vec3IsNull(body->AngularVelocity));
  EXPECT_EQ(body->Speed, 0.0f);
}

}  // namespace

TEST(BuoyObject, ShownAnchorsAddTheirRopesAsYellowLinesWithoutChangingThePhysics) {
  DbgClearLines();
  TBuoyWorld world;
  TBuoyObject* body = world.AddBuoyObject({0, 0, 0}, MakeBoxBodyDesc(500, {1, 1, 1}, 0));
  body->AddAnchor(Vec3Zero, {-5, 0, 0}, 0.0f);
  body->GetNode()->SetPosition({0.3f, 0, 0});
  body->GetNode()->UpdateWorld(true);
  body->ComputeForces();
  EXPECT_TRUE(DbgLines().empty());

  world.Solver.ShowAnchors = true;
  body->GetNode()->SetPosition({0.3f, 0, 0});
  body->GetNode()->UpdateWorld(true);
  body->ComputeForces();
  ASSERT_EQ(DbgLines().size(), 1u);
  const TDbgLine& line = DbgLines()[0];
  ExpectVecNear(line.Colour, {1, 1, 0}, 0);
  ExpectVecNear(line.Start, {0.3f, 0, 0}, 1e-5f);
  ExpectVecNear(Vec3Add(line.Start, line.Offset), {-5, 0, 0}, 1e-5f);
  // The rope still pulled the body back.
  ExpectVecNear(body->GetNode()->GetPosition(), {0, 0, 0}, 1e-5f);
  DbgClearLines();
}

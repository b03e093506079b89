/*
 * Tests how ".phys" files are turned into buoy-object bodies and how the special kinds behave once
 * loaded. Each test builds a TCollisionWorld and creates bodies with CreatePhysicalObject on
 * top-level nodes. It then reads the loaded fields, calls ComputeForces by hand after setting
 * LastDt, or steps the solver. The factory tests check that each file gets its exact class and
 * that Create clones a body of the template's class. They also check that AssignParams takes only
 * its own kind and that refusals leave no body in the solver. The behaviour tests compare forces
 * and speeds with numbers traced in their comments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>

#include "CollisionTestSupport.h"
#include "engine/physics/Balloon.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PowerBoat.h"
#include "engine/physics/Rocket.h"
#include "engine/physics/SeaplaneObject.h"
#include "engine/physics/TorpedoObject.h"
#include "platform/Exception.h"

namespace {

// ---- The factory -----------------------------------------------------------------------------

template <class T>
bool Is(const TBuoyObject* b) {
  // typeid of the dereferenced pointer is the dynamic type, and the match is exact, so
  // Is<TBuoyObject> is false for a TPowerBoat; a null pointer gives false without being
  // dereferenced.
  return b && typeid(*b) == typeid(T);
}

TEST(PhysicalObjectFactory, EveryTypeCreatesItsClass) {
  struct Case {
    const char* file;
    bool (*check)(const TBuoyObject*);
  } cases[] = {
      {"buoyobject.phys", &Is<TBuoyObject>}, {"boat.phys", &Is<TPowerBoat>},   {"rocket.phys", &Is<TRocket>},
      {"torpedo.phys", &Is<TTorpedoObject>}, {"balloon.phys", &Is<TBalloon>}, {"seaplane.phys", &Is<TSeaplaneObject>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TCollisionWorld w;
    auto body = CreatePhysicalObject(w.AddNode({0, 0, 3}), CollisionData(c.file));
    EXPECT_TRUE(c.check(body.get()));
    EXPECT_TRUE(body->IsSimulated());
    EXPECT_FALSE(body->Asleep);
    EXPECT_GT(body->Mass, 0.0f);
    EXPECT_GE(body->BuoyCount, 1);
    // Each buoy's hull volume must exceed 0.1, which a closed hull gives; an open mesh would fail
    // this.
    for (int i = 0; i < body->BuoyCount; ++i) EXPECT_GT(body->GetBuoy(i).HullVolume, 0.1f);  // hulls are closed
    body.reset();
    // After reset the solver lists no bodies, so destroying a body takes it out of the solver.
    EXPECT_TRUE(w.Solver->GetBodies().empty());
  }
}

// A prop is cloned from its template: a body of the template's own class on the new node
// (the virtual constructor), then the template's values.
TEST(PhysicalObjectFactory, VirtualConstructorMakesABodyOfTheTemplatesClass) {
  for (const char* file :
       {"buoyobject.phys", "boat.phys", "rocket.phys", "torpedo.phys", "balloon.phys", "seaplane.phys"}) {
    SCOPED_TRACE(file);
    TCollisionWorld w;
    auto templ = CreatePhysicalObject(w.AddNode({0, 0, 3}), CollisionData(file));
    // The template is taken out of the simulation, so only the clone should move during the steps
    // below.
    templ->SetSimulated(false);
    TSceneNode* node = w.AddNode({10, 0, 3});
    // Create makes a body of the template's dynamic class on the given node, but it does not copy
    // values; AssignParams does that next.
    std::unique_ptr<TRigidBody> clone = templ->Create(node);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(typeid(*clone), typeid(*templ));
    EXPECT_EQ(clone->GetNode(), node);
    EXPECT_TRUE(clone->IsSimulated());
    EXPECT_EQ(clone->SleepMode, templ->SleepMode);  // the class's own defaults
    EXPECT_NO_THROW(clone->AssignParams(*templ));   // the kinds accept only their own class
    EXPECT_EQ(clone->Mass, templ->Mass);
    for (int i = 0; i < 10; ++i) w.Solver->Step(0.0125);
    EXPECT_TRUE(std::isfinite(clone->GetNode()->GetPosition().z));

    // The child sits under a top-level node, so Create must refuse it with the same message as
    // CreatePhysicalObject.
    TSceneNode* child = w.AddNode({})->CreateChild<TSceneNode>("child");
    try {
      templ->Create(child);
      FAIL() << "no error";
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), "Physical object may be placed only on Top-Level SceneNode");
    }
    EXPECT_EQ(child->GetObjectCount(), 0);
  }
}

TEST(PhysicalObjectFactory, ValuesReachTheBodies) {
  TCollisionWorld w;
  auto plain = CreatePhysicalObject(w.AddNode({}), CollisionData("buoyobject.phys"));
  EXPECT_FLOAT_EQ(plain->Mass, 400.0f);
  EXPECT_FLOAT_EQ(plain->Inertia[1][1], 60.0f);
  EXPECT_EQ(plain->WaterAngularDamping, (TVec3{0.9f, 0.9f, 0.9f}));
  EXPECT_EQ(plain->GetBuoy(0).ResistanceType, ResistanceSimple);
  EXPECT_NEAR(plain->GetBuoy(0).HullVolume, 1.0f, 1e-4f);

  auto boat = CreatePhysicalObject(w.AddNode({10, 0, 0}), CollisionData("boat.phys"));
  auto* pb = dynamic_cast<TPowerBoat*>(boat.get());
  ASSERT_NE(pb, nullptr);
  ASSERT_EQ(pb->PropulsionCount, 1);
  const TVec3 dir = pb->GetPropulsion(0).ThrustDirection;
  EXPECT_NEAR(dir.x, -0.9487f, 1e-4f);
  // The direction is a unit vector: 0.9487² + 0.3162² ≈ 0.9 + 0.1 = 1.
  EXPECT_NEAR(dir.z, 0.3162f, 1e-4f);
  ASSERT_EQ(pb->RudderCount, 1);
  // 0.5236 rad is 30 degrees, the MaxAngle="30" that the range test edits in boat.phys, so the
  // angle is read in degrees and stored in radians.
  EXPECT_NEAR(pb->GetRudder(0).MaxAngle, 0.5236f, 1e-4f);
  EXPECT_EQ(pb->MaxWaterResistance, (TVec3{0.02f, 1.5f, 1.0f}));
  EXPECT_EQ(pb->SleepMode, 0);

  auto torpedo = CreatePhysicalObject(w.AddNode({20, 0, 0}), CollisionData("torpedo.phys"));
  auto* t = dynamic_cast<TTorpedoObject*>(torpedo.get());
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->StabilizerArea, 0.05f);
  EXPECT_FLOAT_EQ(t->RollStabilizerArea, 0.02f);
  EXPECT_EQ(t->SleepMode, 0);
  EXPECT_FALSE(t->DampingEnabled);

  auto plane = CreatePhysicalObject(w.AddNode({30, 0, 0}), CollisionData("seaplane.phys"));
  auto* s = dynamic_cast<TSeaplaneObject*>(plane.get());
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->Params.MaxFlapsCoef, 1.6f);
  EXPECT_EQ(s->Params.PropThrust, (TVec3{6000, 0, 0}));
  EXPECT_EQ(s->BuoyCount, 2);
}

// A plain buoy object without buoys keeps damping (1,1,1) and has no lift. In 40 steps (0.5 s),
// free fall from z 0 covers ½·9.8·0.25 ≈ 1.2 m, so ending below -0.5 shows it sank.
TEST(PhysicalObjectFactory, BuoyObjectWithoutBuoysKeepsDefaultDampingAndSinks) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 0}), CollisionData("buoyobject_bare.phys"));
  EXPECT_TRUE(Is<TBuoyObject>(body.get()));
  EXPECT_EQ(body->BuoyCount, 0);
  EXPECT_EQ(body->WaterAngularDamping, (TVec3{1, 1, 1}));
  for (int i = 0; i < 40; ++i) w.Solver->Step(0.0125);
  EXPECT_LT(body->GetNode()->GetPosition().z, -0.5f);
}

TEST(PhysicalObjectFactory, BadTypesAndNodesAreRefused) {
  TCollisionWorld w;
  try {
    CreatePhysicalObject(w.AddNode({}), CollisionData("unknown.phys"));
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    // A type with a trailing space is not taken as "boat", and the message quotes the type as
    // written, after the file's path.
    EXPECT_EQ(e.Message(), CollisionData("unknown.phys") + ": Unknown physical object type: \"boat \"");
  }
  TSceneNode* parent = w.AddNode({});
  TSceneNode* child = parent->CreateChild<TSceneNode>("child");
  try {
    // The node is checked before the file is opened, so a path that does not exist still gives the
    // node error.
    CreatePhysicalObject(child, "does-not-matter.phys");  // refused before the file is read
    FAIL() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), "Physical object may be placed only on Top-Level SceneNode");
  }
  // A missing file may throw any Exception, not only EEngineError.
  EXPECT_THROW(CreatePhysicalObject(w.AddNode({}), CollisionData("missing.phys")), Exception);
  // Rockets and torpedoes without buoys are refused and leave nothing on the node, unlike the bare
  // buoy object above.
  for (const char* file : {"rocket_nobuoy.phys", "torpedo_nobuoy.phys"}) {
    SCOPED_TRACE(file);
    TSceneNode* node = w.AddNode({});
    EXPECT_THROW(CreatePhysicalObject(node, CollisionData(file)), EEngineError);
    EXPECT_EQ(node->GetObjectCount(), 0);
  }
  EXPECT_TRUE(w.Solver->GetBodies().empty());
}

TEST(PhysicalObjectFactory, AssignParamsFromAnotherKindIsRefused) {
  TCollisionWorld w;
  auto plain = CreatePhysicalObject(w.AddNode({}), CollisionData("buoyobject.phys"));
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"rocket.phys", "TRocket.AssignParams: parameter must be rocket"},
      {"torpedo.phys", "TTorpedo.AssignParams: parameter must be torpedo"},
      {"seaplane.phys", "TSeaplane.AssignParams: parameter must be seaplane object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto body = CreatePhysicalObject(w.AddNode({}), CollisionData(c.file));
    try {
      body->AssignParams(*plain);
      FAIL() << "no error";
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The buoy-object values are copied before the kind check throws, so the failed body ends with
    // the plain object's mass of 400.
    EXPECT_FLOAT_EQ(body->Mass, 400.0f);  // the buoy-object part was copied first
    auto same = CreatePhysicalObject(w.AddNode({}), CollisionData(c.file));
    EXPECT_NO_THROW(body->AssignParams(*same));
  }
}

// ---- Behaviour of the special kinds ----------------------------------------------------------

TEST(OtherObjects, RocketHalvesItsVelocityWhenItFirstGetsWet) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 1.0f}), CollisionData("rocket.phys"));
  auto* rocket = static_cast<TRocket*>(body.get());
  // At z 1 the rocket is in the air, so the first ComputeForces must leave its velocity untouched.
  rocket->SetVelocity({10, 0, -4});
  rocket->AngularVelocity = {1, 2, 3};
  rocket->LastDt = 0.0125f;
  rocket->ComputeForces();  // in the air
  EXPECT_FALSE(rocket->InWater);
  EXPECT_EQ(rocket->Velocity, (TVec3{10, 0, -4}));

  // At z 0 the rocket is half under the calm water level of 0.
  rocket->GetNode()->SetPosition({0, 0, 0.0f});  // half under the calm level 0
  rocket->GetNode()->UpdateWorld(true);
  rocket->ComputeForces();
  EXPECT_TRUE(rocket->InWater);
  // The first wet call halves (10,0,-4) to (5,0,-2) and stops any spin.
  EXPECT_EQ(rocket->Velocity, (TVec3{5, 0, -2}));
  EXPECT_EQ(rocket->AngularVelocity, Vec3Zero);
  // InWater is already true, so the next call does not halve the velocity again.
  rocket->ComputeForces();  // only once
  EXPECT_EQ(rocket->Velocity, (TVec3{5, 0, -2}));
}

// Mass 40 gives the gravity force of 40 · 9.8 = 392 downwards in every case. Along x, only the
// 0.16 face drags, giving -0.16 · 0.05 · 100 · 0.6 = -0.48. At rest only gravity remains and there
// is no torque.
TEST(OtherObjects, RocketInTheAirFeelsDragOnItsHullBoxAndTail) {
  // Hull box 2 x 0.4 x 0.4 about the origin: face areas (0.16, 0.8, 0.8), tail at (-1, 0, 0).
  struct Case {
    TVec3 velocity;
    TVec3 force;
    TVec3 torque;
  } cases[] = {
      {{10, 0, 0}, {-0.16f * 0.05f * 100 * 0.6f, 0, -40 * 9.8f}, {0, 0, 0}},
      // Centre 0.8 * 2 * 100 * 0.6 = 96, tail 0.8 * 100 * 1.12 * 0.6 = 53.76 (turning the tail up).
      {{0, 0, -10}, {0, 0, -392 + 96 + 53.76f}, {0, 53.76f, 0}},
      {{0, 0, 0}, {0, 0, -392}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.z);
    TCollisionWorld w;
    auto body = CreatePhysicalObject(w.AddNode({0, 0, 50}), CollisionData("rocket.phys"));
    auto* rocket = static_cast<TRocket*>(body.get());
    rocket->SetVelocity(c.velocity);
    // A roll about x moves neither the centre nor the tail at (-1,0,0), so it changes neither
    // drag.
    rocket->AngularVelocity = {0.5f, 0, 0};  // a roll moves neither point
    rocket->LastDt = 0.0125f;
    rocket->ComputeForces();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(rocket->Force[i], c.force[i], 1e-3f) << i;
      EXPECT_NEAR(rocket->Torque[i], c.torque[i], 1e-3f) << i;
    }
    EXPECT_EQ(rocket->AngularVelocity, (TVec3{0.5f, 0, 0}));  // no spin damping in flight
    EXPECT_FALSE(rocket->InWater);
  }
}

// The plain object has the same values, so subtracting its forces leaves only what the fins add.
// b·0.05·499·100 with b = 0.0375 gives 93.5625. The torque equals the force in size, so the fins
// push at 1 m behind the origin. √104 is the speed of (10,2,0).
TEST(OtherObjects, TorpedoFinsKeepDepthAndCourse) {
  // The fins' forces are what a launched torpedo adds to a plain buoy object of the same values.
  struct Case {
    float z;
    TVec3 velocity;
    TVec3 force;
    TVec3 torque;
  } cases[] = {
      // 1.5 m below the running depth: b = 0.5 * 0.075; F = -b * 0.05 * 499 * 100 at the tail.
      {-2.0f, {10, 0, 0}, {0, 0, -93.5625f}, {0, -93.5625f, 0}},
      // At the running depth, sliding sideways: the yaw fin pushes the tail back.
      {-0.5f, {10, 2, 0}, {0, -49.9f * std::sqrt(104.0f), 0}, {0, 0, 49.9f * std::sqrt(104.0f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    TCollisionWorld w;
    auto body = CreatePhysicalObject(w.AddNode({0, 0, c.z}), CollisionData("torpedo.phys"));
    auto* torpedo = static_cast<TTorpedoObject*>(body.get());
    TXmlDocument doc;
    TBuoyObject plain(w.AddNode({0, 0, c.z}));
    // The plain object is loaded from the Desc of the same torpedo document, so the two differ
    // only in the fins and the launch state.
    plain.LoadParams(LoadPhysicalObjectDocument(doc, CollisionData("torpedo.phys")).Torpedo().Desc());
    for (TBuoyObject* b : {static_cast<TBuoyObject*>(torpedo), &plain}) {
      b->SetVelocity(c.velocity);
      b->LastDt = 0.0125f;
      for (int step = 0; step < 2; ++step) {  // the first step under water ends the launch
        // Forces are cleared before each call, so only the second call's sums are compared.
        b->Force = b->Torque = Vec3Zero;
        b->ComputeForces();
      }
    }
    EXPECT_FALSE(torpedo->Launched);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(torpedo->Force[i] - plain.Force[i], c.force[i], 0.05f) << i;
      EXPECT_NEAR(torpedo->Torque[i] - plain.Torque[i], c.torque[i], 0.05f) << i;
    }
  }
}

TEST(OtherObjects, TorpedoInTheAirStaysLaunchedWithoutWaterResistance) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 5}), CollisionData("torpedo.phys"));
  auto* torpedo = static_cast<TTorpedoObject*>(body.get());
  // Not even the dry spin damping of a buoy object.
  torpedo->AngularVelocity = {0, 0, 1};
  // The torpedo starts at z 5, above the water.
  torpedo->LastDt = 0.0125f;
  torpedo->ComputeForces();
  EXPECT_EQ(torpedo->AngularVelocity, (TVec3{0, 0, 1}));
  torpedo->AngularVelocity = Vec3Zero;
  torpedo->SetVelocity({20, 0, 0});
  for (int i = 0; i < 10; ++i) w.Solver->Step(0.0125);
  EXPECT_TRUE(torpedo->Launched);
  // Only gravity acted: no drag along x.
  EXPECT_FLOAT_EQ(torpedo->Velocity.x, 20.0f);

  // Dropping the torpedo to z -1 puts it under water, and one step is enough to end the launch.
  torpedo->GetNode()->SetPosition({0, 0, -1});
  torpedo->GetNode()->UpdateWorld(true);
  w.Solver->Step(0.0125);
  EXPECT_FALSE(torpedo->Launched);
}

TEST(OtherObjects, BalloonLighterThanItsAirRises) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 10}), CollisionData("balloon.phys"));
  // The precondition is a displaced air mass above the body's mass; otherwise the rise below would
  // prove nothing.
  ASSERT_GT(body->HullVolume * AirDensity, body->Mass);
  for (int i = 0; i < 40; ++i) w.Solver->Step(0.0125);
  // 40 steps are 0.5 s; rising more than 0.1 m shows the lift beats gravity.
  EXPECT_GT(body->GetNode()->GetPosition().z, 10.1f);

  // SetMass keeps the loaded inertia and changes only the mass to 100, which is above the air it
  // displaces.
  body->SetMass(body->Inertia, 100.0f);  // now heavier than its air
  const float z = body->GetNode()->GetPosition().z;
  body->SetVelocity(Vec3Zero);
  for (int i = 0; i < 40; ++i) w.Solver->Step(0.0125);
  EXPECT_LT(body->GetNode()->GetPosition().z, z);
}

TEST(OtherObjects, SeaplaneFlapsFollowSpeed) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 50}), CollisionData("seaplane.phys"));
  auto* plane = static_cast<TSeaplaneObject*>(body.get());
  plane->LastDt = 0.0125f;
  plane->ComputeForces();
  // At rest the flaps take MaxFlapsCoef, 1.6, as loaded from the file.
  EXPECT_FLOAT_EQ(plane->Flaps, 1.6f);
  plane->SetVelocity({-31, 0, 0});  // above 20 + 10, flying forwards along -x: any direction counts
  plane->ComputeForces();
  EXPECT_FLOAT_EQ(plane->Flaps, 1.0f);
  plane->SetVelocity({25, 0, 0});
  plane->ComputeForces();
  // A speed of 25, halfway between 20 and 30, gives 1.3, halfway between 1.6 and 1.0.
  EXPECT_FLOAT_EQ(plane->Flaps, 1.3f);
  for (float f : {plane->Force.x, plane->Force.y, plane->Force.z, plane->Torque.x, plane->Torque.y, plane->Torque.z})
    EXPECT_TRUE(std::isfinite(f));
}

TEST(OtherObjects, SeaplaneStallFactorStaysOneAtOrdinaryAngles) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 50}), CollisionData("seaplane.phys"));
  auto* plane = static_cast<TSeaplaneObject*>(body.get());
  // A climb angle of 5 degrees keeps the factor at 1; at 45 degrees it falls to 0.
  plane->SetVelocity({40, 0, -40 * std::tan(5.0f * std::numbers::pi_v<float> / 180)});  // 5 degrees
  EXPECT_FLOAT_EQ(plane->StallFactor(), 1.0f);
  plane->SetVelocity({40, 0, -40});  // 45 degrees
  EXPECT_FLOAT_EQ(plane->StallFactor(), 0.0f);
}

TEST(OtherObjects, SeaplaneOnTheWaterStaysFinite) {
  TCollisionWorld w;
  auto body = CreatePhysicalObject(w.AddNode({0, 0, 0.2f}), CollisionData("seaplane.phys"));
  auto* plane = static_cast<TSeaplaneObject*>(body.get());
  // 200 steps are 2.5 s at full throttle from near rest. The plane must stay finite and within 2 m
  // of the water level, so it neither sinks nor is flung up.
  plane->SetVelocity({0.0005f, 0, 0});  // crawling: the friction formula must not blow up
  plane->ThrottleTarget = 1.0f;
  for (int i = 0; i < 200; ++i) w.Solver->Step(0.0125);
  const TVec3 p = plane->GetNode()->GetPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(std::fabs(p.z), 2.0f);
}

}  // namespace

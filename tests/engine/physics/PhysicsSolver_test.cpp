#include "PhysicsTestSupport.h"

#include "platform/Assert.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kSolverDt = 0.0125;
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsSolverTest : public ::testing::Test {
protected:
  TPhysicsWorld W;
  TPhysicsSolver& Solver() { return *W.Solver; }
};

// A participant that writes into a log.
class TLogParticipant : public TPhysicalParticipant {
public:
  explicit TLogParticipant(std::vector<std::string>& log) : Log(log) {}
  void ApplyForces(double) override { Log.push_back("participant"); }
  std::vector<std::string>& Log;
};

// ---- Step order and events ---------------------------------------------------------------------

TEST_F(PhysicsSolverTest, EmptySolverStepRunsJustTheEvents) {
  Solver().Clear();
  EXPECT_EQ(Solver().GetCollisionLayerCount(), 0);
  std::vector<std::string> log;
  Solver().OnBeforeStep = [&](double dt) { log.push_back("before " + std::to_string(dt)); };
  Solver().OnAfterStep = [&](double dt) { log.push_back("after " + std::to_string(dt)); };
  Solver().Step(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"before 0.500000", "after 0.500000"}));
}

TEST_F(PhysicsSolverTest, StepRunsItsPhasesInOrder) {
  std::vector<std::string> log;
  TTestBody* body = W.AddBody({0, 0, 1});
  TCollisionApprox* shape = W.AddShape(body);
  TLogParticipant participant(log);
  body->Forces = [&](TTestBody& b) {
    // Forces come after the correction and before the impulses and the integration.
    log.push_back("forces z=" + std::to_string(b.GetNode()->GetPosition().z) + " vz=" + std::to_string(b.Velocity.z));
  };
  Solver().OnBeforeStep = [&](double) { log.push_back("before contacts=" + std::to_string(Solver().GetContactCount())); };
  Solver().OnAfterStep = [&](double) {
    log.push_back("after contacts=" + std::to_string(Solver().GetContactCount()) +
                  " vz=" + std::to_string(body->Velocity.z));
  };
  body->SetVelocity({0, 0, -1});
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, 0.5f);  // ground contact, central
  Solver().Step(kSolverDt);
  // Correction 0.5 * 0.2 lifted the node before the forces; the impulse came after them.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "before contacts=1");
  EXPECT_EQ(log[1], "forces z=1.100000 vz=-1.000000");
  EXPECT_EQ(log[2], "participant");
  // Ground impulse: e = 0.55, k = 1, j = 1.55 * 0.2 = 0.31; no force, so vz = -0.69. The
  // buffer is empty: nothing was detected for the next step.
  EXPECT_EQ(log[3], "after contacts=0 vz=-0.690000");
}

TEST_F(PhysicsSolverTest, HandlerMayReplaceItselfWhileRunning) {
  int first = 0, second = 0;
  Solver().OnAfterStep = [&](double) {
    ++first;
    Solver().OnAfterStep = [&](double) { ++second; };
  };
  Solver().Step(kSolverDt);
  Solver().Step(kSolverDt);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// ---- Integration and clamps --------------------------------------------------------------------

TEST(PhysicsSolverClamp, ComponentsClampToTheLimitsAndNaNBecomesZero) {
  struct TCase {
    float In, Out;
  };
  const TCase cases[] = {{1000, 540}, {-1000, -540}, {kInf, 540}, {-kInf, 540}, {kNaN, 0},
                         {539.5f, 539.5f}, {-540, -540}, {-540.5f, -540}, {0, 0}};
  for (const auto& c : cases) {
    TVec3 v{c.In, c.In, c.In};
    TPhysicsSolver::ClampVector(v, 540);
    EXPECT_EQ(v.x, c.Out) << c.In;
    EXPECT_EQ(v.z, c.Out) << c.In;
  }
}

TEST_F(PhysicsSolverTest, IntegrationClampsVelocitiesAndKeepsTheNodeFinite) {
  TTestBody* body = W.AddBody({0, 0, 0});
  body->Velocity = {1000, -kInf, kNaN};
  body->AngularVelocity = {-1000, 1000, 20};
  Solver().IntegrateBodies(kSolverDt);
  EXPECT_EQ(body->Velocity, (TVec3{540, 540, 0}));
  EXPECT_EQ(body->AngularVelocity, (TVec3{-50, 50, 20}));
  // A spin that is already not finite turns the gyroscopic term into NaN: it ends as no spin.
  body->AngularVelocity = {-kInf, 0, 0};
  Solver().IntegrateBodies(kSolverDt);
  EXPECT_EQ(body->AngularVelocity, Vec3Zero);
  EXPECT_FLOAT_EQ(body->Speed, std::sqrt(2.0f) * 540);

  // A zero mass with a force gives an infinite acceleration; the clamp still holds.
  TTestBody* massless = W.AddBody({0, 0, 0}, 0.0f);
  massless->Forces = [](TTestBody& b) { b.AddForce({0, 0, -5}); };
  Solver().Step(kSolverDt);
  EXPECT_EQ(massless->Velocity.z, 540.0f);  // -infinity becomes +540
  const TVec3 p = massless->GetNode()->GetPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(PhysicsSolverTest, LinearIntegrationTurnsBodyForcesIntoWorld) {
  TTestBody* body = W.AddBody({1, 2, 3}, 2.0f);
  body->GetNode()->RotateLocalZ(-float(M_PI) / 2);  // body X now points along world +Y
  body->GetNode()->UpdateWorld(true);
  body->Forces = [](TTestBody& b) { b.AddForce({4, 0, 0}); };
  Solver().Step(0.5);
  ExpectVec(body->Acceleration, {0, 2, 0});
  ExpectVec(body->Velocity, {0, 1, 0});
  ExpectVec(body->GetNode()->GetPosition(), {1, 2.5f, 3});
  ExpectVec(body->Position, {1, 2.5f, 3});  // the body heard of the move
}

TEST_F(PhysicsSolverTest, PositiveAngularVelocityTurnsRightHanded) {
  struct TCase {
    TVec3 Omega;
    int Row;        // the axis row that turns
    TVec3 Expected; // where it points after the step
  };
  const float a = 0.1f, c = std::cos(a), s = std::sin(a);
  const TCase cases[] = {
      {{0, 0, 1}, 0, {c, s, 0}},   // about Z: X turns toward +Y
      {{1, 0, 0}, 1, {0, c, s}},   // about X: Y turns toward +Z
      {{0, 1, 0}, 2, {s, 0, c}},   // about Y: Z turns toward +X
      {{0, 0, -1}, 0, {c, -s, 0}},
  };
  for (const auto& tc : cases) {
    TTestBody* body = W.AddBody({0, 0, 0});
    body->DampingEnabled = false;
    body->AngularVelocity = tc.Omega;
    Solver().IntegrateBodies(a);  // no torque, isotropic inertia: the spin stays
    ExpectVec(body->GetNode()->GetLocalMatrixRef().Row(tc.Row), tc.Expected);
    ExpectVec(body->AngularVelocity, tc.Omega);
    body->SetSimulated(false);
  }
}

TEST_F(PhysicsSolverTest, AngularAccelerationIncludesTheGyroscopicTerm) {
  TTestBody* body = W.AddBody({0, 0, 0}, 1.0f, {1, 2, 3});
  body->AngularVelocity = {1, 1, 0};
  body->Forces = [](TTestBody& b) { b.AddForceAtPoint({0, 1, 0}, {0, 0, 3}); };  // torque (3, 0, 0)
  Solver().PrepareBodies(kSolverDt);
  Solver().IntegrateBodies(kSolverDt);
  // (tau - w x (w I)) I^-1 = ((3, 0, 0) - (0, 0, 1)) * diag(1, 1/2, 1/3)
  ExpectVec(body->AngularAcceleration, {3, 0, -1.0f / 3});
}

TEST_F(PhysicsSolverTest, PreparationRebuildsTheWorldInverseInertia) {
  TTestBody* body = W.AddBody({0, 0, 0}, 1.0f, {1, 2, 4});
  body->GetNode()->RotateLocalZ(float(M_PI) / 2);
  body->GetNode()->UpdateWorld(true);
  Solver().PrepareBodies(kSolverDt);
  // Turned a quarter about Z: the x and y inertias swap in world axes.
  EXPECT_NEAR(body->WorldInvInertia[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(body->WorldInvInertia[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(body->WorldInvInertia[2][2], 0.25f, 1e-6f);
  EXPECT_NEAR(body->WorldInvInertia[0][1], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(body->LastDt, float(kSolverDt));
}

// ---- Damping and sleep -------------------------------------------------------------------------

TEST_F(PhysicsSolverTest, LowSpeedDampingNeedsSleepModeOneAndSlowMotion) {
  struct TCase {
    const char* Name;
    uint8_t Mode;
    bool Enabled;
    TVec3 V, W;
    bool Damped;
  };
  const TCase cases[] = {
      {"slow", 1, true, {0.4f, -0.49f, 0}, {0.1f, 0, -0.3f}, true},
      {"velocity at the limit", 1, true, {0.5f, 0, 0}, {0, 0, 0}, false},
      {"spin at the limit", 1, true, {0, 0, 0}, {0, -0.5f, 0}, false},
      {"mode 0", 0, true, {0.1f, 0, 0}, {0, 0, 0}, false},
      {"mode 2", 2, true, {0.1f, 0, 0}, {0, 0, 0}, false},
      {"switched off", 1, false, {0.1f, 0, 0}, {0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestBody* body = W.AddBody({0, 0, 0});
    body->SleepMode = c.Mode;
    body->DampingEnabled = c.Enabled;
    body->Velocity = c.V;
    body->AngularVelocity = c.W;
    Solver().PrepareBodies(kSolverDt);
    const float f = c.Damped ? 0.997f : 1.0f;
    EXPECT_EQ(body->Velocity, c.V * f);
    EXPECT_EQ(body->AngularVelocity, c.W * f);
    body->SetSimulated(false);
  }
}

TEST_F(PhysicsSolverTest, SleepCounterCountsPassesNotRuns) {
  TTestBody* body = W.AddBody({0, 0, 0});
  // One body: every sleep check tests it. Pass, pass, pass, fail, fail, pass, pass.
  const bool quiet[] = {true, true, true, false, false, true, true};
  int checks = 0;
  for (bool q : quiet) {
    body->Velocity = q ? TVec3{0.09f, -0.09f, 0} : TVec3{0, 0, 0.1f};
    ++checks;
    Solver().CheckSleeping();
    if (checks < 7) {
      EXPECT_FALSE(body->Asleep) << checks;
    }
  }
  EXPECT_TRUE(body->Asleep);
  EXPECT_EQ(body->SleepCounter, 0);
  body->SetSimulated(false);
  // Each of the four quantities can keep a body awake.
  for (int which = 0; which < 4; ++which) {
    TTestBody* b = W.AddBody({0, 0, 0});
    TVec3* fields[] = {&b->Acceleration, &b->AngularAcceleration, &b->Velocity, &b->AngularVelocity};
    (*fields[which])[which % 3] = -0.1f;
    for (int i = 0; i < 10; ++i) Solver().CheckSleeping();
    EXPECT_FALSE(b->Asleep) << which;
    EXPECT_EQ(b->SleepCounter, 0);
    b->SetSimulated(false);
  }
}

TEST_F(PhysicsSolverTest, SleepModesDecideTheTest) {
  TSceneNode* camera = W.Scene.CreateChild<TSceneNode>("camera");
  camera->SetPosition({0, 0, 0});
  camera->UpdateWorld(true);
  struct TCase {
    const char* Name;
    uint8_t Mode;
    TVec3 Position;
    bool WithCamera;
    bool FallsAsleep;
  };
  const TCase cases[] = {
      {"mode 0 never", 0, {0, 0, 0}, true, false},
      {"mode 1 quiet", 1, {0, 0, 0}, true, true},
      {"mode 2 near camera", 2, {100, 0, 0}, true, false},
      {"mode 2 far from camera", 2, {0, 201, 0}, true, true},
      {"mode 2 without camera", 2, {0, 0, 0}, false, true},
      {"unknown mode", 7, {0, 0, 0}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Solver().CameraSource = [&]() -> const TSceneNode* { return c.WithCamera ? camera : nullptr; };
    TTestBody* body = W.AddBody(c.Position);
    body->SleepMode = c.Mode;
    body->Velocity = {5, 0, 0};  // not quiet: mode 2 ignores motion
    if (c.Mode == 1) body->Velocity = Vec3Zero;
    for (int i = 0; i < 5; ++i) Solver().CheckSleeping();
    EXPECT_EQ(body->Asleep, c.FallsAsleep);
    body->SetSimulated(false);
  }
}

TEST(PhysicsSolverSleep, SleepTestsCoverADivEightyPlusOneBodiesRoundRobin) {
  struct TCase {
    int Bodies, PerStep;
  };
  for (const TCase c : {TCase{1, 1}, TCase{79, 1}, TCase{80, 2}, TCase{160, 3}}) {
    TPhysicsWorld world;
    for (int i = 0; i < c.Bodies; ++i) world.AddBody({0, 0, 0});
    world.Solver->CheckSleeping();
    int tested = 0;
    for (const auto& b : world.Bodies) tested += b->SleepCounter;
    EXPECT_EQ(tested, c.PerStep) << c.Bodies;
    // The first body tested is the one after the start position.
    if (c.Bodies > 1) {
      EXPECT_EQ(world.Bodies[1]->SleepCounter, 1);
    }
    EXPECT_EQ(world.Solver->SleepCheckIndex, c.PerStep % c.Bodies);
  }
}

TEST_F(PhysicsSolverTest, SleepingBodyIsFrozenUntilTheCameraComesNear) {
  TSceneNode* camera = W.Scene.CreateChild<TSceneNode>("camera");
  camera->SetPosition({0, 0, 300});
  camera->UpdateWorld(true);
  Solver().CameraSource = [&] { return camera; };
  TTestBody* body = W.AddBody({0, 0, 0});
  TTestBody* stubborn = W.AddBody({0, 0, 0});
  stubborn->WakeByFocus = false;
  for (TTestBody* b : {body, stubborn}) {
    b->Forces = [](TTestBody& x) { x.AddForce({0, 0, -9.8f}); };
    b->SetSleeping(true);
  }
  Solver().Step(kSolverDt);
  EXPECT_EQ(body->ComputeCalls, 0);
  EXPECT_EQ(body->GetNode()->GetPosition(), Vec3Zero);

  camera->SetPosition({0, 0, 199});
  camera->UpdateWorld(true);
  body->SleepCounter = 3;
  Solver().Step(kSolverDt);
  EXPECT_FALSE(body->Asleep);
  EXPECT_EQ(body->SleepCounter, 0);
  EXPECT_EQ(body->ComputeCalls, 1);
  EXPECT_LT(body->GetNode()->GetPosition().z, 0.0f);
  EXPECT_TRUE(stubborn->Asleep);
  EXPECT_EQ(stubborn->ComputeCalls, 0);
}

// ---- Contacts ----------------------------------------------------------------------------------

TEST(PhysicsSolverContacts, PenetrationCorrectionSplitsByMass) {
  enum EOther { Ground, Scenery, Body };
  struct TCase {
    const char* Name;
    float MassA;
    EOther Other;
    float MassB;
    float MoveA, MoveB;  // along the normal, in units of depth * 0.2
    bool OutA = false, OutB = false;  // taken out of the solver: stands still like scenery
  };
  const TCase cases[] = {
      {"equal masses: only B moves", 10, Body, 10, 0, -1},
      {"A heavier", 30, Body, 10, 1.0f / 3, -2.0f / 3},
      {"B heavier", 10, Body, 40, 0.75f, -0.25f},
      {"ground", 10, Ground, 0, 1, 0},
      {"static shape", 10, Scenery, 0, 1, 0},
      {"both massless: nothing moves", 0, Body, 0, 0, 0},
      {"A out of the solver: B takes it all", 30, Body, 10, 0, -1, true, false},
      {"B out of the solver: A takes it all", 10, Body, 30, 1, 0, false, true},
      {"A out of the solver on the ground", 10, Ground, 0, 0, 0, true, false},
      {"A out of the solver on scenery", 10, Scenery, 0, 0, 0, true, false},
      {"both out of the solver", 10, Body, 10, 0, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPhysicsWorld w;
    TTestBody* a = w.AddBody({0, 0, 0}, c.MassA);
    TCollisionApprox* sa = w.AddShape(a);
    TTestBody* b = c.Other == Body ? w.AddBody({5, 0, 0}, c.MassB) : nullptr;
    TCollisionApprox* sb = c.Other == Ground ? nullptr : w.AddShape(b);
    if (c.OutA) a->SetSimulated(false);
    if (c.OutB) b->SetSimulated(false);
    const TVec3 n = Vec3Normalized({0, 0.6f, 0.8f});
    w.Solver->AddContact(sa, sb, {1, 1, 1}, n, 0.5f);
    w.Solver->CorrectPenetrations(TPhysicsSolver::kContactFactor);
    ExpectVec(a->GetNode()->GetPosition(), n * (c.MoveA * 0.1f));
    if (b) ExpectVec(b->GetNode()->GetPosition(), TVec3{5, 0, 0} + n * (c.MoveB * 0.1f));
  }
}

TEST(PhysicsSolverContacts, SlowClosingContactGetsNoImpulseButIsCorrected) {
  struct TCase {
    float Vz;
    bool Impulse;
  };
  for (const TCase c : {TCase{-0.01f, false}, TCase{0.5f, false}, TCase{-0.0101f, true}}) {
    SCOPED_TRACE(c.Vz);
    TPhysicsWorld w;
    TTestBody* body = w.AddBody({0, 0, 0});
    body->DampingEnabled = false;
    body->SetVelocity({0, 0, c.Vz});
    w.Solver->AddContact(w.AddShape(body), nullptr, {0, 0, 0}, {0, 0, 1}, 0.05f);
    w.Solver->Step(kSolverDt);
    EXPECT_EQ(body->Velocity.z != c.Vz, c.Impulse);
    EXPECT_NEAR(body->GetNode()->GetPosition().z, 0.01f + body->Velocity.z * float(kSolverDt), 1e-6f);
  }
}

TEST_F(PhysicsSolverTest, GroundContactImpulseUsesBlendedCoefficients) {
  // Restitution 0.1 and friction 0.5 against the ground give e = 0.55 and f = 0.75.
  TTestBody* body = W.AddBody({0, 0, 0}, 2.0f);
  TCollisionApprox* shape = W.AddShape(body, 0.1f, 0.5f);
  body->Velocity = {1, 0, -2};
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, 0.0f);
  Solver().ResolveContacts();
  // Central contact: k = 1/m = 0.5, j = 1.55 * 2 / 0.5 * 0.2 = 1.24.
  const float j = 1.24f;
  const float t = 1.0f / std::sqrt(5.0f);  // |tangent|: sine of the angle between u and n
  ExpectVec(body->Velocity, {1 - 0.75f * j * t / 2, 0, -2 + j / 2});
  EXPECT_EQ(body->AngularVelocity, Vec3Zero);
}

// A hull sliding over the ground ploughs through sand: each ground contact takes a share of its
// point's sliding velocity per step, whether it closes or not; a contact with another shape
// takes none.
TEST_F(PhysicsSolverTest, GroundContactHoldsASlidingBody) {
  const float share = TPhysicsSolver::kGroundDrag * float(kSolverDt);
  TTestBody* body = W.AddBody({0, 0, 0}, 2.0f);
  TCollisionApprox* shape = W.AddShape(body, 0.1f, 0.5f);
  body->LastDt = float(kSolverDt);
  struct Case {
    const char* what;
    TVec3 velocity;
    int contacts;
    TVec3 expected;
  } cases[] = {
      {"sliding, not closing", {10, 0, 0}, 1, {10 * (1 - share), 0, 0}},
      {"sliding sideways and away", {0, -6, 0.5f}, 1, {0, -6 * (1 - share), 0.5f}},
      {"two contacts", {10, 0, 0}, 2, {10 * (1 - share) * (1 - share), 0, 0}},
      {"at rest", {0, 0, 0}, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body->Velocity = c.velocity;
    for (int i = 0; i < c.contacts; ++i) Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, 0.01f);
    Solver().ResolveContacts();
    ExpectVec(body->Velocity, c.expected);
    Solver().RemoveContactsOf(shape);
  }
  // Against another body's shape nothing holds it.
  TTestBody* other = W.AddBody({0, 0, -1}, 2.0f);
  TCollisionApprox* otherShape = W.AddShape(other, 0.1f, 0.5f);
  body->Velocity = {10, 0, 0};
  Solver().AddContact(shape, otherShape, {0, 0, 0}, {0, 0, 1}, 0.01f);
  Solver().ResolveContacts();
  ExpectVec(body->Velocity, {10, 0, 0});
}

TEST_F(PhysicsSolverTest, ContactWithoutAPointIsCentralEvenFarFromTheOrigin) {
  // A spinning body 100 m out: the point (0, 0, 0) stands for "no point known", so neither the
  // closing speed nor the impulse may see a 100 m lever arm to the world origin.
  TTestBody* body = W.AddBody({100, 0, 0}, 2.0f);
  TCollisionApprox* shape = W.AddShape(body, 0.1f, 0.5f);
  body->Velocity = {0, 0, -1};
  body->AngularVelocity = {0, 0, 1};
  Solver().PrepareBodies(kSolverDt);
  body->Velocity = {0, 0, -1};
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, 0.0f);
  Solver().ResolveContacts();
  // k = 1/m = 0.5, e = 0.55: j = 1.55 * 1 / 0.5 * 0.2 = 0.62, straight along the normal.
  ExpectVec(body->Velocity, {0, 0, -1 + 0.31f});
  EXPECT_EQ(body->AngularVelocity, (TVec3{0, 0, 1}));
}

TEST_F(PhysicsSolverTest, OffCentreContactSpinsAndSharesWithTheOtherBody) {
  TTestBody* a = W.AddBody({0, 0, 0}, 2.0f);
  TTestBody* b = W.AddBody({1, 0, -1}, 2.0f);
  TCollisionApprox* sa = W.AddShape(a, 0.3f, 0.0f);
  TCollisionApprox* sb = W.AddShape(b, 0.5f, 0.0f);
  a->Velocity = {0, 0, -1};
  b->Velocity = {0, 0, 1};
  Solver().PrepareBodies(kSolverDt);  // world inverse inertia
  Solver().AddContact(sa, sb, {1, 0, 0}, {0, 0, 1}, 0.0f);
  Solver().ResolveContacts();
  // rA = (1, 0, 0), rB = (0, 0, 1): k = 0.5 + 1 + 0.5 + 0 = 2; e = 0.4; vn = -2;
  // j = 1.4 * 2 / 2 * 0.2 = 0.28.
  const float j = 0.28f;
  ExpectVec(a->Velocity, {0, 0, -1 + j / 2});
  ExpectVec(b->Velocity, {0, 0, 1 - j / 2});
  ExpectVec(a->AngularVelocity, {0, -j, 0});  // pushed up at +x: turns about -y
  ExpectVec(b->AngularVelocity, {0, 0, 0});   // pushed along its lever arm
}

// A body taken out of the solver keeps its velocity; the body that hits it gets the whole
// impulse, as from a static shape.
TEST_F(PhysicsSolverTest, BodyOutOfTheSolverGetsNoImpulseAndCountsAsStatic) {
  TTestBody* a = W.AddBody({0, 0, 1}, 2.0f);
  TTestBody* b = W.AddBody({0, 0, 0}, 2.0f);
  TCollisionApprox* sa = W.AddShape(a, 0.3f, 0.0f);
  TCollisionApprox* sb = W.AddShape(b, 0.5f, 0.0f);
  a->SetSimulated(false);
  a->Velocity = {0, 0, 3};  // stale: it must neither count nor change
  b->Velocity = {0, 0, 1};
  Solver().AddContact(sa, sb, {0, 0, 0.5f}, {0, 0, 1}, 0.0f);
  Solver().ResolveContacts();
  // vn = -1 (B closes on A), e = 0.4, k = 1/mB = 0.5: j = 1.4 * 1 / 0.5 * 0.2 = 0.56.
  ExpectVec(a->Velocity, {0, 0, 3});
  ExpectVec(b->Velocity, {0, 0, 1 - 0.56f / 2});
  // Its own ground contact moves it no more than it would move scenery.
  Solver().AddContact(sa, nullptr, {0, 0, 0.5f}, {0, 0, 1}, 0.2f);
  Solver().CorrectPenetrations(TPhysicsSolver::kContactFactor);
  Solver().ResolveContacts();
  ExpectVec(a->Velocity, {0, 0, 3});
  ExpectVec(a->GetNode()->GetPosition(), {0, 0, 1});
}

// World inverse inertia R^T I^-1 R (row vectors): on a turned body with unequal inertia, the
// impulse rule's denominator is the point's true response, so a frictionless contact changes
// the point's normal velocity by exactly -0.2 (1 + e) vn.
TEST_F(PhysicsSolverTest, ContactOnATurnedBodyChangesThePointVelocityByTheRule) {
  TTestBody* body = W.AddBody({0, 0, 0}, 2.0f, {1, 5, 20});
  body->GetNode()->RotateLocalX(0.7f);
  body->GetNode()->RotateLocalY(-0.4f);
  body->GetNode()->RotateLocalZ(1.1f);
  body->GetNode()->UpdateWorld(true);
  body->DampingEnabled = false;
  TCollisionApprox* shape = W.AddShape(body, 0.5f, 0.0f);
  TCollisionApprox* floor = W.AddShape(nullptr, 0.5f, 0.0f);
  body->Velocity = {0.3f, 0.2f, -1.0f};
  body->AngularVelocity = {0.5f, -1.0f, 0.7f};
  Solver().PrepareBodies(kSolverDt);
  const TVec3 P{0.6f, -0.4f, -0.5f};
  const TVec3 n{0, 0, 1};
  auto normalSpeed = [&] {
    return Vec3Dot(body->Velocity + Vec3Cross(body->LocalToWorldDir(body->AngularVelocity), P), n);
  };
  const float before = normalSpeed();
  ASSERT_LT(before, -0.5f);
  Solver().AddContact(shape, floor, P, n, 0.0f);
  Solver().ResolveContacts();
  const float e = 0.5f;
  EXPECT_NEAR(normalSpeed(), before * (1.0f - TPhysicsSolver::kContactFactor * (1.0f + e)), 1e-4f);
}

TEST_F(PhysicsSolverTest, ContactBufferHoldsOneHundredTwentyEight) {
  TTestBody* body = W.AddBody({0, 0, 0});
  TCollisionApprox* shape = W.AddShape(body);
  for (int i = 0; i < 129; ++i) Solver().AddContact(shape, nullptr, {0, 0, float(i)}, {0, 0, 1}, 0.01f);
  ASSERT_EQ(Solver().GetContactCount(), 128);
  EXPECT_EQ(Solver().GetContact(127).Point.z, 127.0f);
  Solver().Step(0);
  // Contacts 1..128 were each corrected; the buffer is then refilled by detection (nothing).
  EXPECT_NEAR(body->GetNode()->GetPosition().z, 128 * 0.002f, 1e-5f);
  EXPECT_EQ(Solver().GetContactCount(), 0);
}

TEST_F(PhysicsSolverTest, NonFiniteContactsAreNeverRecorded) {
  TTestBody* body = W.AddBody({0, 0, 0});
  TCollisionApprox* shape = W.AddShape(body);
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, kNaN);
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, kInf, 1}, 0.1f);
  Solver().AddContact(shape, nullptr, {kNaN, 0, 0}, {0, 0, 1}, 0.1f);
  Solver().AddContact(shape, nullptr, {0, 0, 0}, {0, 0, 1}, -kInf);
  EXPECT_EQ(Solver().GetContactCount(), 0);
  EXPECT_THROW(Solver().AddContact(W.AddShape(nullptr), shape, {}, {0, 0, 1}, 0.1f), EAssertionFailed);
}

TEST_F(PhysicsSolverTest, RemovingAShapeDropsItsContactsInOrder) {
  TTestBody* a = W.AddBody({0, 0, 0});
  TTestBody* b = W.AddBody({0, 0, 0});
  TCollisionApprox* sa = W.AddShape(a);
  TCollisionApprox* sb = W.AddShape(b);
  Solver().AddContact(sa, nullptr, {0, 0, 1}, {0, 0, 1}, 0.1f);
  Solver().AddContact(sb, sa, {0, 0, 2}, {0, 0, 1}, 0.1f);
  Solver().AddContact(sb, nullptr, {0, 0, 3}, {0, 0, 1}, 0.1f);
  Solver().AddContact(sa, sb, {0, 0, 4}, {0, 0, 1}, 0.1f);
  Solver().AddContact(sb, nullptr, {0, 0, 5}, {0, 0, 1}, 0.1f);
  Solver().RemoveContactsOf(sa);
  ASSERT_EQ(Solver().GetContactCount(), 2);
  EXPECT_EQ(Solver().GetContact(0).Point.z, 3.0f);
  EXPECT_EQ(Solver().GetContact(1).Point.z, 5.0f);
}

// ---- Layers and registries ---------------------------------------------------------------------

TEST_F(PhysicsSolverTest, LayersGrowOnDemandAndShrinkFromTheEnd) {
  ASSERT_EQ(Solver().GetCollisionLayerCount(), 1);
  EXPECT_TRUE(Solver().GetCollisionLayer(0)->Simulated);
  TTestBody* body = W.AddBody({0, 0, 0});
  auto shape = std::make_unique<TCollisionApprox>(body->GetNode(), body, 3);
  ASSERT_EQ(Solver().GetCollisionLayerCount(), 4);
  EXPECT_FALSE(Solver().GetCollisionLayer(3)->Simulated);
  EXPECT_EQ(Solver().GetCollisionLayer(4), nullptr);
  Solver().AddContact(shape.get(), nullptr, {}, {0, 0, 1}, 0.1f);

  EXPECT_THROW(
      {
        try {
          TCollisionApprox bad(body->GetNode(), body, 16);
        } catch (const EEngineError& e) {
          EXPECT_STREQ(e.what(), "TPhysicsSolver.AddToCollisionLayer: invalid LayerID");
          throw;
        }
      },
      EEngineError);
  EXPECT_EQ(Solver().GetCollisionLayerCount(), 4);

  // Leaving layer 3 frees every empty layer at the end, layer 0 included, and the contacts.
  shape.reset();
  EXPECT_EQ(Solver().GetCollisionLayerCount(), 0);
  EXPECT_EQ(Solver().GetContactCount(), 0);
  Solver().Step(kSolverDt);  // no layers: no detection

  // The first layer created again is simulated; the static shape there keeps it alive.
  TCollisionApprox scenery(W.Scene.CreateChild<TSceneNode>("rock"), nullptr, 1);
  ASSERT_EQ(Solver().GetCollisionLayerCount(), 2);
  EXPECT_TRUE(Solver().GetCollisionLayer(0)->Simulated);
  EXPECT_FALSE(Solver().GetCollisionLayer(1)->Simulated);
  EXPECT_EQ(Solver().GetCollisionLayer(1)->DynamicShapes.size(), 1u);  // unsimulated: all dynamic
}

TEST_F(PhysicsSolverTest, ClearForgetsEverythingAndLaterRemovalIsHarmless) {
  TTestBody* body = W.AddBody({0, 0, 0});
  TCollisionApprox* shape = W.AddShape(body);
  auto forces = std::make_unique<TForceList>(body);
  Solver().AddContact(shape, nullptr, {}, {0, 0, 1}, 0.1f);
  ASSERT_EQ(Solver().GetParticipants().size(), 1u);
  Solver().Clear();
  EXPECT_EQ(Solver().GetContactCount(), 0);
  EXPECT_TRUE(Solver().GetBodies().empty());
  EXPECT_TRUE(Solver().GetParticipants().empty());
  EXPECT_EQ(Solver().GetCollisionLayerCount(), 0);
  forces.reset();   // not in the list any more
  W.Bodies.clear();  // nor the bodies
  EXPECT_TRUE(Solver().GetParticipants().empty());
  // And after the solver itself is gone.
  auto list = std::make_unique<TForceList>(nullptr);
  TTestBody* late = W.AddBody({0, 0, 0});
  W.Shapes.clear();
  W.Solver.reset();
  EXPECT_EQ(GetPhysicsSolver(), nullptr);
  list.reset();
  W.Bodies.clear();
  (void)late;
}

// ---- Determinism -------------------------------------------------------------------------------

// Eight bodies falling, spinning and bouncing on the ground, with contacts fed after each step as
// detection would; returns every bit of their state after Steps steps.
std::vector<uint32_t> RunScene(int Steps) {
  TPhysicsWorld w;
  std::vector<TCollisionApprox*> shapes;
  for (int i = 0; i < 8; ++i) {
    TTestBody* b = w.AddBody({float(i) * 1.5f, float(i % 3), 2.0f + 0.3f * i}, 50.0f + 10 * i, {3, float(4 + i), 5});
    b->AngularVelocity = {0.1f * i, -0.2f, 0.3f};
    b->SleepMode = uint8_t(i % 2);
    b->Forces = [i](TTestBody& x) {
      x.AddForce(x.WorldToLocalDir({0, 0, -9.8f * x.Mass}));
      x.AddForceAtPoint({0.5f, 0, 0}, {0, 0, 2.0f + i});
    };
    shapes.push_back(w.AddShape(b, 0.1f + 0.05f * i, 0.5f));
  }
  TForceList push(w.Bodies[2].get());
  push.AddForce({100, 0, 0}, true, 0.5f);
  w.Solver->OnAfterStep = [&](double) {
    for (size_t i = 0; i < w.Bodies.size(); ++i) {
      const TTestBody& b = *w.Bodies[i];
      const TVec3 p = b.GetNode()->GetPosition();
      const TVec3 corner = b.LocalToWorldPoint({0.5f, 0.5f, -0.5f});
      if (corner.z < 0) w.Solver->AddContact(shapes[i], nullptr, {corner.x, corner.y, 0}, {0, 0, 1}, -corner.z);
      if (i > 0 && Vec3Distance(p, w.Bodies[i - 1]->GetNode()->GetPosition()) < 1.2f)
        w.Solver->AddContact(shapes[i], shapes[i - 1], p, Vec3Normalized(p - w.Bodies[i - 1]->GetNode()->GetPosition()),
                             0.05f);
    }
  };
  for (int s = 0; s < Steps; ++s) w.Solver->Step(kSolverDt);
  std::vector<uint32_t> bits;
  for (const auto& b : w.Bodies) {
    const TMat4& m = b->GetNode()->GetLocalMatrixRef();
    for (int k = 0; k < 16; ++k) bits.push_back(std::bit_cast<uint32_t>(m.Data()[k]));
    for (const TVec3* v : {&b->Velocity, &b->AngularVelocity, &b->Acceleration, &b->AngularAcceleration})
      for (int k = 0; k < 3; ++k) bits.push_back(std::bit_cast<uint32_t>((*v)[k]));
    bits.push_back(uint32_t(b->Asleep));
  }
  return bits;
}

TEST(PhysicsSolverDeterminism, SameStepsFromTheSameStateGiveTheSameBits) {
  const std::vector<uint32_t> first = RunScene(400);
  const std::vector<uint32_t> second = RunScene(400);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(uint32_t)), 0);
  // The scene did move (and is not at rest in its start state).
  EXPECT_NE(first, RunScene(399));
}

}  // namespace

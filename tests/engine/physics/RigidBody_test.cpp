#include "PhysicsTestSupport.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class RigidBodyTest : public ::testing::Test {
protected:
  TPhysicsWorld W;
};

TEST_F(RigidBodyTest, CreationNeedsATopLevelNode) {
  TSceneNode* top = W.Scene.CreateChild<TSceneNode>("top");
  TSceneNode* child = top->CreateChild<TSceneNode>("child");
  TSceneNode loose("loose");
  for (TSceneNode* node : {child, static_cast<TSceneNode*>(nullptr)}) {
    try {
      TTestBody body(node);
      ADD_FAILURE() << "created";
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "Physical object may be placed only on Top-Level SceneNode");
    }
  }
  EXPECT_EQ(child->GetObjectCount(), 0);
  EXPECT_TRUE(W.Solver->GetBodies().empty());

  // Under a scene, or with no parent at all, is top level.
  TTestBody onTop(top);
  TTestBody onLoose(&loose);
  EXPECT_EQ(top->GetObjectCount(), 1);
  EXPECT_TRUE(onTop.IsSimulated());
  EXPECT_TRUE(onLoose.IsSimulated());
  EXPECT_EQ(onTop.SleepMode, 1);
  EXPECT_TRUE(onTop.DampingEnabled);
  EXPECT_TRUE(onTop.WakeByFocus);
  EXPECT_EQ(onTop.SleepDistanceSq, 40000.0f);
}

TEST_F(RigidBodyTest, SolverMembershipFollowsActivationAndLifetime) {
  TTestBody* body = W.AddBody({0, 0, 0});
  body->Activate();
  body->Activate();
  EXPECT_EQ(W.Solver->GetBodies().size(), 1u);
  body->SetSimulated(false);
  EXPECT_FALSE(body->IsSimulated());
  body->SetSimulated(true);
  EXPECT_TRUE(body->IsSimulated());
  W.Bodies.clear();
  EXPECT_TRUE(W.Solver->GetBodies().empty());

  // A body its node owns dies with the node; one it does not own leaves the solver when the node
  // lets go of it.
  TSceneNode* node = W.Scene.CreateChild<TSceneNode>("owned");
  node->CreateObject<TTestBody>(node);
  EXPECT_EQ(W.Solver->GetBodies().size(), 1u);
  W.Scene.FreeChild(node);
  EXPECT_TRUE(W.Solver->GetBodies().empty());

  node = W.Scene.CreateChild<TSceneNode>("borrowed");
  TTestBody borrowed(node);
  W.Scene.FreeChild(node);
  EXPECT_EQ(borrowed.GetNode(), nullptr);
  EXPECT_FALSE(borrowed.IsSimulated());
  W.Solver->Step(0.0125);  // nothing left that could touch the dead node
}

TEST_F(RigidBodyTest, TransformChangesRefreshPositionAndInverse) {
  TTestBody* body = W.AddBody({1, 2, 3});
  ExpectVec(body->Position, {1, 2, 3});
  TSceneNode* node = body->GetNode();
  node->RotateLocalZ(-float(M_PI) / 2);  // body X along world +Y
  node->SetPosition({4, 5, 6});
  EXPECT_EQ(body->Position, (TVec3{1, 2, 3}));  // only as fresh as the last UpdateWorld
  node->UpdateWorld(true);
  ExpectVec(body->Position, {4, 5, 6});
  ExpectVec(body->LocalToWorldDir({1, 0, 0}), {0, 1, 0});
  ExpectVec(body->WorldToLocalDir({0, 1, 0}), {1, 0, 0});
  ExpectVec(body->LocalToWorldPoint({1, 0, 0}), {4, 6, 6});
  ExpectVec(body->WorldToLocalPoint({4, 6, 6}), {1, 0, 0});
  // A spin about body Z moves the body point (1, 0, 0) along body +Y, which is world -X.
  body->AngularVelocity = {0, 0, 2};
  body->Velocity = {0, 0, 1};
  ExpectVec(body->GetPointVelocity({1, 0, 0}), {-2, 0, 1});
}

TEST_F(RigidBodyTest, ForcesAccumulateInBodyAxes) {
  TTestBody* body = W.AddBody({0, 0, 0});
  body->AddForce({1, 0, 0});
  body->AddForceAtPoint({0, 2, 0}, {0, 0, 3});
  EXPECT_EQ(body->Force, (TVec3{1, 0, 3}));
  EXPECT_EQ(body->Torque, (TVec3{6, 0, 0}));
}

TEST_F(RigidBodyTest, ImpulseAtTheOriginIsCentral) {
  TTestBody* body = W.AddBody({1, 0, 0}, 2.0f, {1, 2, 4});
  body->ApplyImpulse({0, 0, 4}, {0, 0, 0});
  EXPECT_EQ(body->Velocity, (TVec3{0, 0, 2}));
  EXPECT_EQ(body->AngularVelocity, Vec3Zero);
  // Off the centre: r = (1, 0, 0) from the node, r x P = (0, -4, 0), times the inverse inertia.
  body->ApplyImpulse({0, 0, 4}, {2, 0, 0});
  EXPECT_EQ(body->Velocity, (TVec3{0, 0, 4}));
  ExpectVec(body->AngularVelocity, {0, -2, 0});
}

TEST_F(RigidBodyTest, MassAndCopies) {
  TTestBody* source = W.AddBody({0, 0, 0}, 4.0f, {2, 4, 8});
  EXPECT_EQ(source->InvMass, 0.25f);
  EXPECT_FLOAT_EQ(source->InvInertia[1][1], 0.25f);
  source->SetVelocity({3, 4, 0});
  EXPECT_EQ(source->Speed, 5.0f);
  source->SleepMode = 2;
  source->SleepCounter = 3;
  source->WakeByFocus = false;
  source->SetSleeping(true);
  source->AngularVelocity = {1, 2, 3};

  TTestBody* params = W.AddBody({0, 0, 0});
  params->AssignParams(*source);
  EXPECT_EQ(params->Mass, 4.0f);
  EXPECT_EQ(params->InvInertia, source->InvInertia);
  EXPECT_FALSE(params->Asleep);
  EXPECT_EQ(params->Velocity, Vec3Zero);

  TTestBody* copy = W.AddBody({0, 0, 0});
  copy->Assign(*source);
  EXPECT_TRUE(copy->Asleep);  // a copy of an asleep body starts asleep
  EXPECT_EQ(copy->SleepCounter, 3);
  EXPECT_EQ(copy->SleepMode, 2);
  EXPECT_FALSE(copy->WakeByFocus);
  EXPECT_EQ(copy->Velocity, source->Velocity);
  EXPECT_EQ(copy->AngularVelocity, source->AngularVelocity);
  EXPECT_EQ(copy->Speed, 5.0f);

  copy->SetSleeping(false);
  EXPECT_EQ(copy->SleepCounter, 0);

  // A zero mass gives an infinite inverse; the solver's clamps keep the body in range.
  copy->SetMass(Mat3Identity, 0.0f);
  EXPECT_TRUE(std::isinf(copy->InvMass));
}

}  // namespace

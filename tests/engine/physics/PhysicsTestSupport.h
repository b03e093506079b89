#pragma once
// A small world for solver tests: a solver, a scene, and rigid bodies whose forces come from a
// callback, each with a collision shape that contacts can name.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline void ExpectVec(const TVec3& actual, const TVec3& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class TTestBody : public TRigidBody {
public:
  using TRigidBody::TRigidBody;
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override { return std::make_unique<TTestBody>(Node); }
  void ComputeForces() override {
    ++ComputeCalls;
    if (Forces) Forces(*this);
  }
  std::function<void(TTestBody&)> Forces;
  int ComputeCalls = 0;
};

struct TPhysicsWorld {
  // Declared first, destroyed last: bodies and shapes leave it while it still exists.
  std::unique_ptr<TPhysicsSolver> Solver = std::make_unique<TPhysicsSolver>();
  TScene Scene{"Root"};
  std::vector<std::unique_ptr<TTestBody>> Bodies;
  std::vector<std::unique_ptr<TCollisionApprox>> Shapes;

  ~TPhysicsWorld() {
    Shapes.clear();
    Bodies.clear();
  }

  // A body of the given mass and diagonal inertia on a new top-level node at Position.
  TTestBody* AddBody(const TVec3& Position, float Mass = 1.0f, const TVec3& Inertia = {1, 1, 1}) {
    TSceneNode* node = Scene.CreateChild<TSceneNode>("body" + std::to_string(Bodies.size()));
    node->SetPosition(Position);
    node->UpdateWorld(true);
    auto body = std::make_unique<TTestBody>(node);
    TMat3 I = Mat3Zero;
    I[0][0] = Inertia.x;
    I[1][1] = Inertia.y;
    I[2][2] = Inertia.z;
    body->SetMass(I, Mass);
    Bodies.push_back(std::move(body));
    return Bodies.back().get();
  }

  // A shape in no layer (contacts are fed to the solver directly), with or without a body.
  TCollisionApprox* AddShape(TTestBody* Body, float Restitution = 0.1f, float Friction = 0.5f) {
    TSceneNode* node = Body ? Body->GetNode() : Scene.CreateChild<TSceneNode>("static");
    Shapes.push_back(std::make_unique<TCollisionApprox>(node, Body, -1));
    Shapes.back()->Restitution = Restitution;
    Shapes.back()->Friction = Friction;
    return Shapes.back().get();
  }
};

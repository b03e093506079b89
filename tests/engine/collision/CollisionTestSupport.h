#pragma once
// A small world for collision tests: a solver, a scene root, a flat ground and helpers that
// make bodies and shapes.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BuoyObject.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionCluster.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/GroundCollision.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneNode.h"
#include "platform/Random.h"

inline std::string CollisionData(const std::string& name) { return std::string(TEST_SOURCE_DIR) + "/data/" + name; }

// A flat ground at height Level with normal +Z.
class TFlatGround : public IGroundCollision {
public:
  explicit TFlatGround(float level) : Level(level) { SetGroundCollisionSource(this); }
  ~TFlatGround() override { SetGroundCollisionSource(nullptr); }
  float IsBelowGround(const TVec3& P, bool& Below) const override {
    Below = P.z <= Level;
    return Below ? Level : -1.0f;
  }
  void GetGroundNormal(TVec3& N, float, float, float) const override { N = Vec3ZAxis; }
  float Level;
};

// A body pulled down by gravity (and nothing else).
class TFallingBody : public TRigidBody {
public:
  using TRigidBody::TRigidBody;
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override { return std::make_unique<TFallingBody>(Node); }
  void ComputeForces() override { AddForce(WorldToLocalDir({0.0f, 0.0f, -9.8f * Mass})); }
};

struct TCollisionWorld {
  std::unique_ptr<TPhysicsSolver> Solver = std::make_unique<TPhysicsSolver>();
  TScene Scene{"Root"};
  std::vector<std::unique_ptr<TCollisionApprox>> Shapes;
  std::vector<std::unique_ptr<TRigidBody>> Bodies;

  TCollisionWorld() { RandSeed = 12345; }
  ~TCollisionWorld() {
    Shapes.clear();
    Bodies.clear();
  }

  TSceneNode* AddNode(const TVec3& position) {
    TSceneNode* node = Scene.CreateChild<TSceneNode>("n" + std::to_string(Scene.GetChildCount()));
    node->SetPosition(position);
    node->UpdateWorld(true);
    return node;
  }

  TFallingBody* AddBody(const TVec3& position, float mass = 1.0f) {
    auto body = std::make_unique<TFallingBody>(AddNode(position));
    TMat3 I = Mat3Identity;
    Mat3ScaleBy(I, mass * 0.1f);
    body->SetMass(I, mass);
    Bodies.push_back(std::move(body));
    return static_cast<TFallingBody*>(Bodies.back().get());
  }

  // A shape of spheres (centre, radius) in layer 0 on the body's node, or on a new node at
  // position for a static shape.
  TCollisionApprox* AddSpheres(TRigidBody* body, const std::vector<std::pair<TVec3, float>>& spheres,
                               const TVec3& position = {}, int layer = 0) {
    TSceneNode* node = body ? body->GetNode() : AddNode(position);
    auto shape = std::make_unique<TCollisionApprox>(node, body, layer);
    for (const auto& s : spheres) shape->AddSphere(s.first, s.second);
    shape->ComputeBoundingSphere();
    Shapes.push_back(std::move(shape));
    return Shapes.back().get();
  }

  TCollisionLayer& Layer0() const { return *Solver->GetCollisionLayer(0); }

  // Runs the detection pass alone until every dynamic shape has been placed in a cluster.
  void Detect(int passes = 1) {
    for (int i = 0; i < passes; ++i) Layer0().DetectCollisions();
  }
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

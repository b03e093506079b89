// Cost of one rigid-body solver step with a number of free (awake, contact-free) bodies.
#include "engine/physics/Physics.h"
#include "engine/scene/SceneNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A body held near its start by a damped spring, with a steady twist, so that it keeps moving
// and never sleeps.
class TSpringBody : public TRigidBody {
public:
  TSpringBody(TSceneNode* node, const TVec3& anchor) : TRigidBody(node), Anchor(anchor) {}
  std::unique_ptr<TRigidBody> Create(TSceneNode* node) const override {
    return std::make_unique<TSpringBody>(node, Anchor);
  }
  void ComputeForces() override {
    const TVec3 pull = (Anchor - Position) * (20.0f * Mass) - Velocity * (0.5f * Mass);
    AddForce(WorldToLocalDir(pull));
    AddForceAtPoint({0.5f, 0, 0}, {0, 0.3f * Mass, 0.1f * Mass});
  }
  TVec3 Anchor;
};

void BM_SolverStep(benchmark::State& state) {
  const int count = int(state.range(0));
  TPhysicsSolver solver;
  TScene scene("Root");
  std::vector<std::unique_ptr<TSpringBody>> bodies;
  for (int i = 0; i < count; ++i) {
    TSceneNode* node = scene.CreateChild<TSceneNode>("body" + std::to_string(i));
    const TVec3 anchor{float(i % 8) * 3.0f, float(i / 8) * 3.0f, 0.0f};
    node->SetPosition(anchor + TVec3{0.2f, -0.1f, 0.5f});
    node->UpdateWorld(true);
    auto body = std::make_unique<TSpringBody>(node, anchor);
    TMat3 inertia = Mat3Zero;
    inertia[0][0] = 40;
    inertia[1][1] = 60;
    inertia[2][2] = 80;
    body->SetMass(inertia, 300.0f);
    body->SleepMode = 0;
    bodies.push_back(std::move(body));
  }
  for (auto _ : state) {
    solver.Step(0.0125);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  bodies.clear();
}

}  // namespace

BENCHMARK(BM_SolverStep)->Arg(8)->Arg(64);

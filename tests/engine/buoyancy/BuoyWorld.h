/*
 * Sets up a calm or sine-wave water, installs it as the current water, and keeps the solver, scene
 * and bodies that buoyancy tests need. Each body gets a fresh, updated scene node and is owned by
 * Bodies. Run advances the solver a fixed number of kStep steps. The destructor frees the bodies
 * first and uninstalls the water only if it is still the current one.
 */
#pragma once
// A solver, a scene and a water for buoyancy tests; bodies die before the nodes and the solver.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "tools/SampleBoat.h"
#include "tools/SineWater.h"

// At this fixed step, 80 steps make one unit of solver time.
inline constexpr double kStep = 0.0125;

struct TBuoyWorld {
  // With the default amplitude of 0 the water is calm.
  explicit TBuoyWorld(float Amplitude = 0.0f, float Wavelength = 20.0f) : Water(0.0f, Amplitude, Wavelength) {
    SetCurrentWater(&Water);
  }
  ~TBuoyWorld() {
    // Bodies are freed before anything else so that none outlives its node or the solver.
    Bodies.clear();
    // The check leaves alone a water that something else installed after this world.
    if (CurrentWater() == &Water) SetCurrentWater(nullptr);
  }

  TSceneNode* AddNode(const TVec3& Position) {
    // Names come from the child count, so the first body's node is "body0", as buoy warnings quote
    // it.
    TSceneNode* node = Scene.CreateChild<TSceneNode>("body" + std::to_string(Scene.GetChildCount()));
    node->SetPosition(Position);
    // The world transform is updated before a body is built on the node, so the body starts from
    // the given position.
    node->UpdateWorld(true);
    return node;
  }
  template <class T>
  T* Add(std::unique_ptr<T> body) {
    T* raw = body.get();
    Bodies.push_back(std::move(body));
    return raw;
  }
  TBuoyObject* AddBuoyObject(const TVec3& Position, const TBuoyObjectDesc& Desc) {
    auto body = std::make_unique<TBuoyObject>(AddNode(Position));
    body->LoadParams(Desc);
    return Add(std::move(body));
  }
  // Parameters are loaded before PlaceOnWater and StartEngines.
  TPowerBoat* AddBoat(const TVec3& Position, const TBoatDesc& Desc = MakeSampleBoatDesc()) {
    auto boat = std::make_unique<TPowerBoat>(AddNode(Position));
    boat->LoadParams(Desc);
    boat->PlaceOnWater();
    boat->StartEngines();
    return Add(std::move(boat));
  }
  void Run(int Steps) {
    for (int i = 0; i < Steps; ++i) Solver.Step(kStep);
  }

  TPhysicsSolver Solver;
  TScene Scene{"Root"};
  TSineWater Water;
  std::vector<std::unique_ptr<TRigidBody>> Bodies;
};

inline void ExpectVecNear(const TVec3& a, const TVec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

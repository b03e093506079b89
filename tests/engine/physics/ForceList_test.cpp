#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kDt = 0.0125;

// The steps (1-based) in which the list pushed the body, over Steps steps; Suspend says, per
// step, whether the owner suspended the list.
std::vector<int> PushedSteps(float Duration, int Steps, const std::vector<int>& SuspendedSteps = {}) {
  TPhysicsWorld w;
  TTestBody* body = w.AddBody({0, 0, 0});
  TForceList list(body);
  list.AddForce({0, 0, 1}, false, Duration);
  std::vector<int> pushed;
  for (int s = 1; s <= Steps; ++s) {
    list.Suspended = std::find(SuspendedSteps.begin(), SuspendedSteps.end(), s) != SuspendedSteps.end();
    body->Force = Vec3Zero;
    list.ApplyForces(kDt);
    if (body->Force.z != 0) pushed.push_back(s);
  }
  EXPECT_EQ(list.GetCount(), Duration < 0 ? 1 : 0);
  return pushed;
}

TEST(ForceList, TimedForcesActUntilTheirTimeRunsOut) {
  EXPECT_EQ(PushedSteps(0.0f, 4), (std::vector<int>{1}));
  EXPECT_EQ(PushedSteps(0.03f, 6), (std::vector<int>{1, 2, 3}));
  // A suspended list keeps its time: steps 2 and 3 do not count.
  EXPECT_EQ(PushedSteps(0.03f, 8, {2, 3}), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(PushedSteps(-1.0f, 5), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ForceList, EntriesAndAxes) {
  TPhysicsWorld w;
  TTestBody* body = w.AddBody({0, 0, 0});
  body->GetNode()->RotateLocalZ(-float(M_PI) / 2);  // body X along world +Y
  body->GetNode()->UpdateWorld(true);
  TForceList list(body);
  EXPECT_EQ(list.AddForce({0, 1, 0}, true, -1), 0);     // world +Y: body +X
  EXPECT_EQ(list.AddForce({0, 0, 2}, false, 0.0f), 1);  // body axes as given, once
  const TForceEntry& e = list.GetForce(0);
  EXPECT_FALSE(e.Timed);
  EXPECT_TRUE(e.WorldSpace);
  EXPECT_TRUE(list.GetForce(1).Timed);
  list.ApplyForces(kDt);
  EXPECT_NEAR(body->Force.x, 1.0f, 1e-6f);
  EXPECT_NEAR(body->Force.y, 0.0f, 1e-6f);
  EXPECT_EQ(body->Force.z, 2.0f);
  EXPECT_EQ(list.GetCount(), 1);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);

  TForceList orphan(nullptr);
  orphan.AddForce({1, 0, 0}, false, 0.0f);
  orphan.ApplyForces(kDt);  // nothing to push
  EXPECT_EQ(orphan.GetCount(), 1);
}

TEST(ForceList, SolverAppliesTheListEveryStep) {
  TPhysicsWorld w;
  TTestBody* body = w.AddBody({0, 0, 0}, 2.0f);
  body->DampingEnabled = false;
  TForceList list(body);
  list.AddForce({8, 0, 0}, true, 0.02f);  // two steps
  for (int i = 0; i < 4; ++i) w.Solver->Step(kDt);
  EXPECT_FLOAT_EQ(body->Velocity.x, 2 * 4.0f * float(kDt));
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace

// The scene builder with the engine's collision and physical-object loaders.
#include <gtest/gtest.h>

#include "SceneBuilderTestSupport.h"
#include "engine/Engine.h"
#include "engine/SceneLoaders.h"
#include "engine/physics/BuoyObject.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {

// A collision file with a single 2x2x2 box at the origin.
constexpr const char* kBoxColl = R"(<?xml version="1.0" encoding="utf-8"?>
<CollisionApproximation>
  <ReflectionFactor>0.1</ReflectionFactor>
  <FrictionFactor>0.5</FrictionFactor>
  <Box><Position X="0" Y="0" Z="0"/><Dimensions X="2" Y="2" Z="2"/><Rotation X="0" Y="0" Z="0" Angle="0"/></Box>
</CollisionApproximation>)";

// A buoy body with mass 50 and a diagonal inertia tensor.
constexpr const char* kBuoyPhys = R"(<?xml version="1.0" encoding="utf-8"?>
<PhysicalObject Type="BuoyObject">
  <BuoyObject>
    <Mass>50</Mass>
    <InertiaTensor><Vect0 X="4" Y="0" Z="0"/><Vect1 X="0" Y="4" Z="0"/><Vect2 X="0" Y="0" Z="4"/></InertiaTensor>
  </BuoyObject>
</PhysicalObject>)";

class RealLoadersTest : public testing::Test {
protected:
  // Both files go into the data folder before the engine's real loaders are registered.
  void SetUp() override {
    folder_.Write("box.coll", kBoxColl);
    folder_.Write("buoy.phys", kBuoyPhys);
    RegisterSceneLoaders(loaders_);
  }
  void TearDown() override { scene_.FreeChildren(); }

  // A layer the solver has not created holds no shapes, so the count is 0 and no out-of-range
  // layer is read.
  int ShapesInLayer(int layer) const {
    if (layer >= solver_.GetCollisionLayerCount()) return 0;
    const TCollisionLayer* l = solver_.GetCollisionLayer(layer);
    return int(l->StaticShapes.size() + l->DynamicShapes.size());
  }

  TSceneFolder folder_;
  TPhysicsSolver solver_;
  TSceneLoaders loaders_;
  TScene scene_{"Root"};
};

// Trace: the first box comes before any body, so it stays unbound on layer 2. "BUOY.PHYS" resolves
// despite its letter case. The third object binds to that body with the default layer 0. The body
// is placed at the node's translation (5, 0, 1), and the solver holds just that one body.
TEST_F(RealLoadersTest, ShapesBindToTheBodyLoadedBeforeThem) {
  TSceneBuilder builder(loaders_);
  builder.BuildScene(folder_.WriteScene(R"(
    <Node Name="buoy">
      <Translation X="5" Y="0" Z="1"/>
      <Object Filename="box.coll" Layer="2"/>
      <Object Filename="BUOY.PHYS"/>
      <Object Filename="box.coll"/>
    </Node>
    <Node Name="rock"><Object Filename="box.coll" Layer="200"/></Node>)"),
                     &scene_);
  const TSceneNode* buoy = scene_.GetChild(0);
  ASSERT_EQ(buoy->GetObjectCount(), 3);
  auto* unbound = dynamic_cast<TCollisionApprox*>(buoy->GetObject(0));
  auto* body = dynamic_cast<TBuoyObject*>(buoy->GetObject(1));
  auto* bound = dynamic_cast<TCollisionApprox*>(buoy->GetObject(2));
  ASSERT_TRUE(unbound && body && bound);
  EXPECT_EQ(unbound->Body, nullptr);
  EXPECT_EQ(unbound->GetLayerID(), 2);
  EXPECT_EQ(bound->Body, body);
  EXPECT_EQ(bound->GetLayerID(), 0);
  EXPECT_EQ(body->Position, Vec3Make(5, 0, 1));
  ASSERT_EQ(solver_.GetBodies().size(), 1u);
  EXPECT_EQ(solver_.GetBodies()[0], body);
  // Layer 200 is -56 as a signed byte; a negative layer keeps the shape out of every layer.
  auto* rock = dynamic_cast<TCollisionApprox*>(scene_.GetChild(1)->GetObject(0));
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->GetLayerID(), -1);
  // Layer 0 holds only the bound box and layer 2 only the unbound one; the rock's box is counted
  // nowhere.
  EXPECT_EQ(ShapesInLayer(0), 1);
  EXPECT_EQ(ShapesInLayer(2), 1);
}

// The second node loads a body twice, which fails. The message names the scene file and the
// element path first. The first node's body and layer-3 shape, and the second node's shape, are
// all removed again.
TEST_F(RealLoadersTest, FailureLeavesNoBodyOrShapeInTheSolver) {
  TSceneBuilder builder(loaders_);
  const std::string file = folder_.WriteScene(R"(
    <Node><Object Filename="buoy.phys"/><Object Filename="box.coll" Layer="3"/></Node>
    <Node><Object Filename="box.coll"/><Object Filename="buoy.phys"/><Object Filename="buoy.phys"/></Node>)");
  try {
    builder.BuildScene(file, &scene_);
    FAIL() << "built";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), file + ": element \"Scene/Root/Node/Object\", attribute \"Filename\": "
                           "TSceneBuilder.LoadPhysicalObject: physical object already loaded for this node. ");
  }
  EXPECT_EQ(scene_.GetChildCount(), 0);
  EXPECT_TRUE(solver_.GetBodies().empty());
  EXPECT_EQ(ShapesInLayer(0), 0);
  EXPECT_EQ(ShapesInLayer(3), 0);
}

TEST_F(RealLoadersTest, LoaderErrorsReachTheCaller) {
  // A collision file holding only a FrictionFactor, which the collision loader rejects.
  folder_.Write("bad.coll", "<CollisionApproximation><FrictionFactor>0.5</FrictionFactor></CollisionApproximation>");
  TSceneBuilder builder(loaders_);
  EXPECT_THROW(builder.BuildScene(folder_.WriteScene(R"(<Node><Object Filename="bad.coll"/></Node>)"), &scene_),
               EEngineError);
  // Bodies go on top-level nodes only.
  EXPECT_THROW(builder.BuildScene(folder_.WriteScene(R"(<Node><Node><Object Filename="buoy.phys"/></Node></Node>)"),
                                  &scene_),
               EEngineError);
  // Neither failed build leaves a node or a body behind.
  EXPECT_EQ(scene_.GetChildCount(), 0);
  EXPECT_TRUE(solver_.GetBodies().empty());
}

TEST(EngineSceneLoaders, TheEngineRegistersItsLoaders) {
  // Resets the global loaders, so the checks see only what the TEngine constructor registers.
  SceneLoaders() = TSceneLoaders{};
  // An idle host that does nothing, enough for the engine to be constructed.
  class TNoHost : public IIdleHost {
    void SetIdleHandler(std::function<void(bool&)>) override {}
    bool HasIdleHandler() const override { return false; }
    void RunMessageLoop() override {}
  } host;
  // An empty ini file and a fixed-step clock of 0.01.
  TEngine engine(std::make_unique<TIniFile>(""), &host, std::make_unique<TFixedStepClock>(0.01));
  EXPECT_TRUE(SceneLoaders().Collision);
  EXPECT_TRUE(SceneLoaders().PhysicalObject);
  EXPECT_TRUE(SceneLoaders().Model);
}

}  // namespace

// The island's "Scene" file through the scene builder with the engine's collision and physics
// loaders; models are read by the model-file reader (solid objects come later).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "GeneratedData_support.h"
#include "engine/SceneLoaders.h"
#include "engine/physics/BuoyObject.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/resources/ModelFile.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneObject.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Island.h"

namespace {

// Stands for a model on its node; it remembers the description it read.
class TModelStub : public TSceneObject {
public:
  explicit TModelStub(const std::string& file) : Model(ReadModelFile(file)) {}
  TModelFile Model;
};

class IslandScene : public testing::Test {
protected:
  void SetUp() override {
    RegisterSceneLoaders(loaders_);
    loaders_.Model = [](TSceneNode*, const std::string& file) -> std::unique_ptr<TSceneObject> {
      return std::make_unique<TModelStub>(file);
    };
    TGeneratedData& data = TGeneratedData::Get();
    data.FileServices();
    TSceneBuilder builder(loaders_);
    builder.BuildScene(data.Path(kIslandSceneFile), &scene_);
    for (int i = 0; i < scene_.GetChildCount(); ++i) top_[scene_.GetChild(i)->GetName()] = scene_.GetChild(i);
  }
  void TearDown() override { scene_.FreeChildren(); }

  template <class T>
  static int CountObjects(const TSceneNode* node) {
    int n = 0;
    for (int i = 0; i < node->GetObjectCount(); ++i) n += dynamic_cast<T*>(node->GetObject(i)) != nullptr;
    return n;
  }

  TPhysicsSolver solver_;
  TSceneLoaders loaders_;
  TScene scene_{"Root"};
  std::map<std::string, TSceneNode*> top_;
};

TEST_F(IslandScene, PlacesEveryPieceOfTheVenue) {
  for (const char* name : {"island", "dock", "props", "start"}) EXPECT_TRUE(top_.count(name)) << name;
  EXPECT_EQ(CountObjects<TModelStub>(top_["island"]), 1);
  EXPECT_EQ(CountObjects<TModelStub>(top_["dock"]), 1);
  EXPECT_EQ(CountObjects<TCollisionApprox>(top_["dock"]), 1);
  EXPECT_EQ(top_["props"]->GetChildCount(), int(island::Props().size()));
  EXPECT_EQ(top_["start"]->GetChildCount(), int(island::StartSlots().size()));
  // Every buoy floats: a body of its own on a top-level node, its shape bound to it.
  EXPECT_EQ(solver_.GetBodies().size(), island::Buoys().size());
  for (const island::TPlacement& b : island::Buoys()) {
    SCOPED_TRACE(b.Name);
    ASSERT_TRUE(top_.count(b.Name));
    const TSceneNode* node = top_[b.Name];
    ASSERT_EQ(node->GetObjectCount(), 3);
    auto* body = dynamic_cast<TBuoyObject*>(node->GetObject(0));
    auto* shape = dynamic_cast<TCollisionApprox*>(node->GetObject(1));
    ASSERT_TRUE(body && shape);
    EXPECT_EQ(shape->Body, body);
    EXPECT_EQ(node->GetPosition(), b.Position);
  }
}

// A gate is passed along its local +x: that axis follows the course anticlockwise round the
// island, and the posts stand either side of the course line.
TEST_F(IslandScene, GatesFaceAlongTheCourse) {
  for (const island::TPlacement& g : island::Gates()) {
    SCOPED_TRACE(g.Name);
    ASSERT_TRUE(top_.count(g.Name));
    const TSceneNode* node = top_[g.Name];
    const TVec3 p = node->GetPosition();
    EXPECT_NEAR(std::hypot(p.x, p.y), island::kCourseRadius, 0.01f);
    const TVec3 ahead = node->GetLocalAxisX();
    const TVec3 tangent{-p.y / island::kCourseRadius, p.x / island::kCourseRadius, 0.0f};
    EXPECT_GT(Vec3Dot(ahead, tangent), 0.999f);
    EXPECT_EQ(CountObjects<TCollisionApprox>(node), 1);
  }
}

TEST_F(IslandScene, TheGroundMeetsTheWaterAtABeach) {
  // Land at the centre, sand at the dock's root, open water under the gates and buoys.
  EXPECT_GT(island::GroundHeight(0, 0), 8.0f);
  EXPECT_GT(island::GroundHeight(island::kDockX, 0), 0.0f);
  EXPECT_LT(island::GroundHeight(island::kDockX, 0), island::kDockDeckZ);
  EXPECT_LT(island::GroundHeight(island::kDockX + island::kDockLength, 0), -1.0f);
  for (const auto& list : {island::Gates(), island::Buoys(), island::StartSlots()})
    for (const island::TPlacement& p : list) EXPECT_LT(island::GroundHeight(p.Position.x, p.Position.y), -3.0f) << p.Name;
}

}  // namespace

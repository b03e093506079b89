// The generated craft and buoy afloat: upright at the draft their mass and hull give, and the
// craft under way at a racing jet ski's steady speed. Hull volumes match the shapes they were built from.
#include <gtest/gtest.h>

#include "GeneratedData_support.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "tools/SineWater.h"
#include "tools/assetgen/Hulls.h"

namespace {

constexpr double kStep = 0.0125;
constexpr int kStepsPerSecond = 80;

struct TFlatWater {
  TFlatWater() { SetCurrentWater(&Water); }
  ~TFlatWater() {
    Body.reset();
    if (CurrentWater() == &Water) SetCurrentWater(nullptr);
  }
  TBuoyObject* Load(const std::string& file, const TVec3& at) {
    TSceneNode* node = Scene.CreateChild<TSceneNode>("body");
    node->SetPosition(at);
    node->UpdateWorld(true);
    Body = CreatePhysicalObject(node, TGeneratedData::Get().Path(file));
    return Body.get();
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds * kStepsPerSecond); ++i) Solver.Step(kStep);
  }
  TPhysicsSolver Solver;
  TScene Scene{"Root"};
  TSineWater Water{0.0f, 0.0f, 20.0f};
  std::unique_ptr<TBuoyObject> Body;
};

// Depth of the keel under the surface that floats a prism of this outline and mass.
double ExpectedDraft(const std::vector<TVec2>& outline, float mass) { return mass / (998.0 * PolygonArea(outline)); }

TEST(GeneratedCraft, FloatsUprightAtItsDraftAndReachesASteadySpeed) {
  TFlatWater world;
  auto* craft = dynamic_cast<TPowerBoat*>(world.Load("models/craft/craft.phys", {0, 0, 0.3f}));
  ASSERT_NE(craft, nullptr);
  world.Run(20);
  const TSceneNode* node = craft->GetNode();
  EXPECT_GT(node->GetLocalAxisZ().z, 0.999f);
  const double draft = -(node->GetPosition().z + kCraftKeelZ);
  EXPECT_NEAR(draft, ExpectedDraft(CraftOutline(), kCraftMass), 0.01);
  EXPECT_LT(craft->Speed, 0.05f);

  craft->StartEngines();
  craft->SetThrottle(1.0f);
  world.Run(50);
  const float speed50 = craft->Speed;
  world.Run(10);
  const float speed60 = craft->Speed;
  // A racing jet ski's speeds (km/h on the display): 80 to 95 on the normal thrust a race
  // penalty leaves, 95 to 110 on the race's upgraded thrust.
  EXPECT_GT(speed60 * 3.6f, 80.0f);
  EXPECT_LT(speed60 * 3.6f, 95.0f);
  EXPECT_NEAR(speed50, speed60, 0.01f * speed60);
  // Forward is +x, still upright and still in the water.
  EXPECT_GT(craft->Velocity.x, 0.99f * speed60);
  EXPECT_GT(node->GetLocalAxisZ().z, 0.95f);
  EXPECT_GT(craft->GetSubmergedVolume(), 0.02f);

  craft->SetUpgradedThrust(true);
  world.Run(10);
  EXPECT_GT(craft->Speed * 3.6f, 95.0f);
  EXPECT_LT(craft->Speed * 3.6f, 110.0f);
  EXPECT_GT(node->GetLocalAxisZ().z, 0.95f);
  EXPECT_GT(craft->GetSubmergedVolume(), 0.02f);
}

TEST(GeneratedBuoy, FloatsUpright) {
  TFlatWater world;
  TBuoyObject* buoy = world.Load("models/buoy/buoy.phys", {0, 0, 0.5f});
  // Tipped over at the start, it rights itself.
  TSceneNode* node = buoy->GetNode();
  node->RotateAroundAxis({1, 0, 0}, 0.3f);
  node->UpdateWorld(true);
  world.Run(40);
  EXPECT_GT(node->GetLocalAxisZ().z, 0.995f);
  const double draft = -(node->GetPosition().z + kBuoyBottomZ);
  EXPECT_NEAR(draft, ExpectedDraft(BuoyOutline(), kBuoyMass), 0.01);
}

TEST(GeneratedHulls, VolumesMatchTheShapesTheyWereBuiltFrom) {
  struct TCase {
    const char* File;
    std::vector<TVec2> Outline;
    float Z0, Z1;
  };
  const TCase cases[] = {{"models/craft/craft.phys", CraftOutline(), kCraftKeelZ, kCraftDeckZ},
                         {"models/buoy/buoy.phys", BuoyOutline(), kBuoyBottomZ, kBuoyTopZ}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const double analytic = PolygonArea(c.Outline) * (c.Z1 - c.Z0);
    std::vector<THullTri> hull = PrismHull(c.Outline, c.Z0, c.Z1);
    EXPECT_NEAR(HullVolume(hull), analytic, 1e-6 * analytic);
    // The engine reads the same volume from the file.
    TFlatWater world;
    EXPECT_NEAR(world.Load(c.File, {0, 0, 0})->HullVolume, analytic, 1e-4 * analytic);
    // A hull with one face turned inside out no longer encloses that volume: the check bites.
    std::swap(hull[0][1], hull[0][2]);
    EXPECT_GT(std::fabs(HullVolume(hull) - analytic), 1e-3 * analytic);
  }
}

}  // namespace

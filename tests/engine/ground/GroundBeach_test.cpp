// A craft driven at full throttle onto a sloping beach comes to rest on the sand: its hull's
// ground points are held at the drawn height field instead of sinking through it.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "GroundTestSupport.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/Scene.h"
#include "platform/GLCaps.h"
#include "tests/support/GLTestWindow.h"
#include "tools/SineWater.h"

namespace {

// Sand rising 1 m in 10 towards +x, crossing the water level at x = 15.
float Beach(float x, float) { return 0.1f * (x - 15.0f); }

class GroundBeachGL : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    savedCaps_ = GLCaps();
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    if (!GLCaps().ARB_shader_objects) GTEST_SKIP() << "no GLSL";
    SetGroundShaderFolder(SourceShaderFolder());
  }
  void TearDown() override {
    SetGroundShaderFolder("");
    if (savedCaps_) GLCaps() = *savedCaps_;
    GLTest::TearDown();
  }
  std::optional<TGLCaps> savedCaps_;
};

struct TRun {
  float Furthest = -1e9f;  // x reached
  float DeepestBelowSand = 0;  // largest depth of a ground point under the sand
  TVec3 End;
  float LastSecond = 0;  // distance covered in the last second
};

// Drives the craft from x = 0 towards +x for the given time; with ground it also carries the
// craft's collision shape.
TRun DriveOntoBeach(TGroundCollision* ground, double seconds) {
  TPhysicsSolver solver;
  TScene scene("Root");
  TSineWater water(0.0f, 0.0f, 20.0f);
  SetCurrentWater(&water);
  TSceneNode* node = scene.CreateChild<TSceneNode>("craft");
  node->SetPosition({0, 0, 0});
  node->UpdateWorld(true);
  TRun run;
  {
    auto boat = CreatePhysicalObject(node, std::string(TEST_SOURCE_DIR) + "/data/beach_boat.phys");
    auto* craft = dynamic_cast<TPowerBoat*>(boat.get());
    EXPECT_NE(craft, nullptr);
    if (!craft) return run;
    auto shape = LoadCollisionApprox(node, 0, craft, std::string(TEST_SOURCE_DIR) + "/data/beach_craft.coll");
    craft->PlaceOnWater();
    craft->StartEngines();
    craft->SetThrottle(1.0f);
    // Held straight, as a driver would between steps.
    solver.OnAfterStep = [craft](double) { craft->SetSteering(0.0f); };
    const int steps = int(seconds / 0.0125);
    TVec3 secondAgo;
    for (int i = 0; i < steps; ++i) {
      solver.Step(0.0125);
      const TVec3 p = node->GetPosition();
      run.Furthest = std::max(run.Furthest, p.x);
      if (i == steps - 81) secondAgo = p;
      if (ground) {
        for (const TVec3& w : shape->HardpointWorld)
          run.DeepestBelowSand = std::max(run.DeepestBelowSand, ground->GetGroundHeight(w.x, w.y) - w.z);
      }
    }
    run.End = node->GetPosition();
    run.LastSecond = Vec3Length(Vec3Sub(run.End, secondAgo));
    shape.reset();
  }
  SetCurrentWater(nullptr);
  return run;
}

TEST_F(GroundBeachGL, CraftStopsOnTheSand) {
  TTempFolder dir;
  const std::string mesh = dir.File("beach.kvb");
  WriteGridMesh(mesh, -20, 100, -40, 40, 24, Beach);
  // Without ground the craft floats on past where the beach would be.
  const TRun free = DriveOntoBeach(nullptr, 30.0);
  ASSERT_GT(free.Furthest, 60.0f) << "the craft must reach the beach at all";

  TGroundCollision ground;
  ground.BuildHeightField("", mesh, 256, Mat4Identity);
  ASSERT_NEAR(ground.GetGroundHeight(35, 0), 2.0f, 0.05f);
  const TRun beached = DriveOntoBeach(&ground, 30.0);
  EXPECT_LT(beached.Furthest, 35.0f) << "it stops where the sand rises out of the water";
  EXPECT_GT(beached.Furthest, 12.0f) << "it got onto the beach";
  EXPECT_LT(beached.DeepestBelowSand, 0.3f) << "ground points never sink far into the sand";
  EXPECT_LT(beached.LastSecond, 0.1f) << "at rest";
  std::printf("free run %.2f m; beached at %.2f m (%.2f, %.2f, %.2f), deepest %.3f m, last second %.3f m\n", free.Furthest,
              beached.Furthest, beached.End.x, beached.End.y, beached.End.z, beached.DeepestBelowSand, beached.LastSecond);
  // Resting on the sand: the hull bottom sits at the ground, above the water level there.
  EXPECT_NEAR(beached.End.z - 0.2f, ground.GetGroundHeight(beached.End.x, beached.End.y), 0.4f);
}

}  // namespace

// The projected-grid water's own projector camera without GL: it follows the view (lifted
// above the waves) until held, and held it keeps its place and becomes the grid's source. Also
// the frustum corners the debug lines are drawn from, and the water level the cameras keep
// above, which the current water installs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"
#include "engine/scene/CameraLifter.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterMath.h"

namespace {

// A camera at pos looking along +Y pitched down by pitchDeg.
void Aim(TCamera& camera, const TVec3& pos, float pitchDeg) {
  const float p = DegToRadSingle(pitchDeg);
  camera.SetOrientation({0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)});
  camera.SetPosition(pos);
  camera.SetFovY(50.0f);
  camera.SetNearPlane(0.5f);
  camera.SetFarPlane(700.0f);
  camera.SetAspect(1.5f);
  camera.UpdateWorld(true);
}

TEST(ProjectorCamera, FollowsTheViewLiftedAboveTheWavesUntilHeld) {
  TProjGridWater water;
  water.MaxLevel = 1.0f;
  TCamera view("View");
  struct Case {
    TVec3 at;
    float z;  // where the projector ends up
  };
  // Above the waves it takes the view's place; below, it is lifted to the top wave + near + 0.1.
  const Case cases[] = {{{10, -20, 8}, 8.0f}, {{10, -20, 0.2f}, 1.6f}, {{-5, 3, -4}, 1.6f}};
  for (const Case& c : cases) {
    Aim(view, c.at, 20.0f);
    EXPECT_EQ(&water.ProjectorSource(view), &view);
    const TGameCamera& projector = water.ProjectorCamera();
    const TVec3 p = projector.GetWorldPosition();
    EXPECT_FLOAT_EQ(p.x, c.at.x);
    EXPECT_FLOAT_EQ(p.y, c.at.y);
    EXPECT_NEAR(p.z, c.z, 1e-5f);
    EXPECT_EQ(projector.GetWorldMatrixRef().Row(1), view.GetWorldMatrixRef().Row(1));
    EXPECT_EQ(projector.GetFovY(), view.GetFovY());
    EXPECT_EQ(projector.GetFarPlane(), view.GetFarPlane());
    EXPECT_EQ(projector.GetAspect(), view.GetAspect());
  }

  // Held: the projector is the source and stays where it was put, wherever the view goes.
  water.SetProjectorHeld(true);
  water.ProjectorCamera().SetPosition({40, 40, 30});
  water.ProjectorCamera().UpdateWorld(true);
  Aim(view, {0, 0, 5}, 10.0f);
  EXPECT_EQ(&water.ProjectorSource(view), &water.ProjectorCamera());
  EXPECT_EQ(water.ProjectorCamera().GetWorldPosition(), (TVec3{40, 40, 30}));
  // A view that is the projector camera itself is simply followed.
  EXPECT_EQ(&water.ProjectorSource(water.ProjectorCamera()), &water.ProjectorCamera());

  water.SetProjectorHeld(false);
  EXPECT_EQ(&water.ProjectorSource(view), &view);
  EXPECT_FLOAT_EQ(water.ProjectorCamera().GetWorldPosition().y, 0.0f);
}

TEST(ProjectorCamera, FrustumCornersLieOnTheNearAndFarPlanes) {
  TCamera camera("View");
  Aim(camera, {3, -7, 12}, 30.0f);
  camera.Apply();
  TMat4 viewProjection;
  camera.GetViewProjectionMatrix(viewProjection);
  const auto corners = FrustumCorners(viewProjection);
  const TVec3 eye = camera.GetWorldPosition(), ahead = camera.GetWorldMatrixRef().Row(1);
  for (int i = 0; i < 8; ++i) {
    const float depth = Vec3Dot(corners[size_t(i)] - eye, ahead);
    EXPECT_NEAR(depth, i < 4 ? 0.5f : 700.0f, i < 4 ? 1e-3f : 0.5f) << "corner " << i;
  }
  // Each edge joins a near corner to a near one, a far to a far, or a near to its far one.
  for (const auto& e : kFrustumEdges) EXPECT_TRUE((e[0] < 4) == (e[1] < 4) || e[1] == e[0] + 4);
}

struct TLevel : IWaterLevel {
  float MaxLevel() const override { return 50.0f; }
};

TEST(CameraWaterLevel, TheCurrentWaterIsWhatCamerasKeepAbove) {
  ASSERT_EQ(GetCameraWaterLevel(), nullptr);
  TCamera camera("View");
  Aim(camera, {0, 0, -3}, 0.0f);
  {
    TProjGridWater water;
    water.MaxLevel = 2.0f;
    SetCurrentWater(&water);
    ASSERT_NE(GetCameraWaterLevel(), nullptr);
    KeepCameraAboveWater(&camera);
    EXPECT_FLOAT_EQ(camera.GetLocalMatrixRef().Translation().z, 2.5f);
  }
  // The water gone, so is its level.
  EXPECT_EQ(CurrentWater(), nullptr);
  EXPECT_EQ(GetCameraWaterLevel(), nullptr);

  // A level installed by someone else stays theirs.
  TLevel own;
  SetCameraWaterLevel(&own);
  {
    TProjGridWater water;
    SetCurrentWater(&water);
    EXPECT_EQ(GetCameraWaterLevel(), &own);
    SetCurrentWater(nullptr);
    EXPECT_EQ(GetCameraWaterLevel(), &own);
  }
  SetCameraWaterLevel(nullptr);
}

}  // namespace

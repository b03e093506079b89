/*
 * Checks how TCamera builds its view and projection. The projection is rebuilt lazily behind a
 * dirty flag and a build counter, and bad aspect ratios are ignored. A global far-plane override
 * triggers rebuilds, the camera turns toward a target node, and degenerate target directions keep
 * the last view. CopyFrom copies matrix and lens. For TGameCamera the file covers who owns an
 * installed behaviour and when the camera frees it. Each test builds its own scene or bare camera,
 * calls Apply to bring the matrices up to date, and then reads them.
 */
#include "engine/scene/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Compares the two matrices element by element and names the failing element. A tolerance of 0
// demands exact equality.
void ExpectMatrixNear(const TMat4& a, const TMat4& b, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

// Reports false on the first NaN or infinity, so a degenerate view or projection shows up
// directly.
bool AllFinite(const TMat4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m[r][c])) return false;
  return true;
}

TEST(Camera, IdentityCameraLooksAlongPlusY) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  camera->UpdateWorld(true);
  camera->Apply();
  // A point 5 ahead along world +Y lands at eye z = -5: the camera looks along +Y, and eye space
  // looks down -Z.
  const TVec3 eye = Vec3TransformPoint(Vec3Make(0, 5, 0), camera->GetViewMatrix());
  EXPECT_FLOAT_EQ(eye.x, 0.0f);
  EXPECT_FLOAT_EQ(eye.y, 0.0f);
  EXPECT_FLOAT_EQ(eye.z, -5.0f);
  // With an identity node matrix, the camera matrix is the axis swap itself.
  ExpectMatrixNear(camera->GetCameraMatrix(), CameraAxisSwap, 0.0f);
  TMat4 back;
  // The swap and its inverse must cancel exactly, with no rounding.
  Mat4Multiply(CameraAxisSwap, CameraAxisSwapInverse(), back);
  ExpectMatrixNear(back, Mat4Identity, 0.0f);
}

TEST(Camera, ProjectionIsRebuiltOnceForTwoChanges) {
  TCamera camera;
  camera.Apply();
  ASSERT_EQ(camera.GetProjectionBuildCount(), 1);
  camera.SetFovY(60.0f);
  camera.SetFovY(75.0f);
  // Setters only mark the projection dirty. The build count shows that nothing was rebuilt yet.
  EXPECT_TRUE(camera.IsProjectionDirty());
  EXPECT_EQ(camera.GetProjectionBuildCount(), 1);
  camera.Apply();
  camera.Apply();
  // Two changes and two Apply calls cost one rebuild: the first Apply builds and clears the flag,
  // and the second finds it clean.
  EXPECT_EQ(camera.GetProjectionBuildCount(), 2);
  EXPECT_FALSE(camera.IsProjectionDirty());
  TMat4 expected;
  // Apart from the new 75-degree FOV, the expected matrix uses aspect 1, near 1 and far 1000,
  // which the camera must also be using.
  Mat4CreatePerspective(75.0f, 1.0f, 1.0f, 1000.0f, expected);
  ExpectMatrixNear(camera.GetProjectionMatrix(), expected, 0.0f);
  // The cached tangent is of half the FOV: tan(37.5 degrees).
  EXPECT_NEAR(camera.GetTanHalfFov(), std::tan(37.5 * M_PI / 180.0), 1e-6);
}

TEST(Camera, ZeroAspectLeavesTheProjection) {
  TCamera camera;
  camera.SetAspect(1.5f);
  camera.Apply();
  const TMat4 before = camera.GetProjectionMatrix();
  // Zero, the infinity from 640 / 0 and NaN are all rejected without marking the projection dirty,
  // so the last good aspect 1.5 and its finite matrix stay.
  camera.SetAspect(0.0f);                       // a viewport 0 pixels wide
  camera.SetAspect(640.0f / 0.0f);              // or 0 pixels high
  camera.SetAspect(std::nanf(""));
  EXPECT_FALSE(camera.IsProjectionDirty());
  camera.Apply();
  EXPECT_EQ(camera.GetAspect(), 1.5f);
  ExpectMatrixNear(camera.GetProjectionMatrix(), before, 0.0f);
  EXPECT_TRUE(AllFinite(camera.GetProjectionMatrix()));
}

TEST(Camera, FarPlaneOverrideRebuildsWhenSetAndWhenRemoved) {
  TCamera camera;
  camera.SetFarPlane(500.0f);
  camera.Apply();
  EXPECT_EQ(camera.GetLastEffectiveFar(), 500.0f);
  // The override is global and applies to every camera. It takes effect on the next Apply, which
  // counts as a rebuild.
  SetFarPlaneOverride(50.0f);
  EXPECT_EQ(camera.GetEffectiveFar(), 50.0f);
  camera.Apply();
  EXPECT_EQ(camera.GetLastEffectiveFar(), 50.0f);
  EXPECT_EQ(camera.GetProjectionBuildCount(), 2);
  // A negative value removes the override. Going back to the camera's own 500 is a third rebuild.
  SetFarPlaneOverride(-1.0f);
  camera.Apply();
  EXPECT_EQ(camera.GetLastEffectiveFar(), 500.0f);
  EXPECT_EQ(camera.GetProjectionBuildCount(), 3);
}

TEST(Camera, LooksAtItsTarget) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  auto* target = scene.CreateChild<TSceneNode>("target");
  camera->SetPosition(Vec3Make(0, 0, 2));
  target->SetPosition(Vec3Make(10, 0, 2));
  scene.UpdateWorld(true);
  camera->SetTarget(target);
  camera->Apply();
  // The target lies straight ahead in eye space, at its distance.
  const TVec3 eye = Vec3TransformPoint(Vec3Make(10, 0, 2), camera->GetViewMatrix());
  // The target, 10 along +X at the camera's height, lands straight ahead at eye z = -10.
  EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.z, -10.0f, 1e-5f);
  // Up in the world is up on the screen.
  const TVec3 above = Vec3TransformPoint(Vec3Make(10, 0, 3), camera->GetViewMatrix());
  // One unit higher in world z shows as one unit up in eye y, so world +Z is screen up.
  EXPECT_NEAR(above.y, 1.0f, 1e-5f);
}

TEST(Camera, TargetStraightAboveKeepsThePreviousOrientation) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  auto* target = scene.CreateChild<TSceneNode>("target");
  target->SetPosition(Vec3Make(0, 10, 0));
  scene.UpdateWorld(true);
  camera->SetTarget(target);
  camera->Apply();
  const TMat4 before = camera->GetViewMatrix();
  // Straight above, straight below, and so nearly above that the sideways vector underflows.
  for (const TVec3& at : {Vec3Make(0, 0, 10), Vec3Make(0, 0, -10), Vec3Make(1e-30f, 0, 10)}) {
    target->SetPosition(at);
    camera->Apply();
    EXPECT_TRUE(AllFinite(camera->GetViewMatrix()));
    ExpectMatrixNear(camera->GetViewMatrix(), before, 1e-6f);
  }
  // A target at the camera leaves no direction. Only finiteness is required here.
  target->SetPosition(Vec3Zero);  // on the camera itself: no direction at all
  camera->Apply();
  EXPECT_TRUE(AllFinite(camera->GetViewMatrix()));
}

TEST(Camera, CopyFromTakesMatrixAndLens) {
  TScene scene("Root");
  auto* source = scene.CreateChild<TCamera>("a");
  source->SetFovY(60.0f);
  source->SetNearPlane(0.5f);
  source->SetFarPlane(2000.0f);
  source->SetAspect(2.0f);
  source->SetPosition(Vec3Make(1, 2, 3));
  auto* copy = scene.CreateChild<TCamera>("b");
  copy->Apply();
  copy->CopyFrom(*source);
  // Taking new lens values marks the projection dirty, even though copy had just been applied.
  EXPECT_TRUE(copy->IsProjectionDirty());
  EXPECT_EQ(copy->GetFovY(), 60.0f);
  EXPECT_EQ(copy->GetNearPlane(), 0.5f);
  EXPECT_EQ(copy->GetFarPlane(), 2000.0f);
  EXPECT_EQ(copy->GetAspect(), 2.0f);
  EXPECT_EQ(copy->GetWorldPosition(), Vec3Make(1, 2, 3));
  TSceneNode plain;
  plain.SetPosition(Vec3Make(4, 5, 6));
  // A plain node has no lens, so only its matrix is taken and the FOV 60 stays.
  copy->CopyFrom(plain);
  EXPECT_EQ(copy->GetFovY(), 60.0f);
  EXPECT_EQ(copy->GetWorldPosition(), Vec3Make(4, 5, 6));
}

// A behaviour that counts its calls and tells when it is freed.
class TCountingBehaviour : public TCameraBehaviour {
public:
  // freed is optional. When given, it counts destructions so the tests can see who freed the
  // behaviour.
  explicit TCountingBehaviour(int* freed = nullptr) : freed_(freed) {}
  ~TCountingBehaviour() override {
    if (freed_ != nullptr) ++*freed_;
  }
  // Each update moves the camera one unit along +Y and refreshes its world matrix, so the effect
  // is visible in the world position.
  void Update(TGameCamera& camera, double) override {
    ++updates;
    camera.TranslateBy(Vec3Make(0, 1, 0));
    camera.UpdateWorld(true);
  }
  void Reset(TGameCamera&) override {}
  int updates = 0;

private:
  int* freed_;
};

TEST(GameCamera, BehaviourOwnershipStaysWithTheInstaller) {
  int freed = 0;
  TCountingBehaviour mine(&freed);
  {
    TScene scene("Root");
    auto* camera = scene.CreateChild<TGameCamera>("cam");
    camera->SetPosition(Vec3Make(0, 0, 1));
    // Without a behaviour, Update refreshes the world matrix from the local one.
    camera->Update(0.1);  // no behaviour: the world matrix follows the local one
    EXPECT_EQ(camera->GetWorldPosition(), Vec3Make(0, 0, 1));
    // SetBehaviour hands back a behaviour the camera owned. There was none, so the result is
    // empty.
    EXPECT_FALSE(camera->SetBehaviour(&mine));
    camera->Update(0.1);
    EXPECT_EQ(mine.updates, 1);
    EXPECT_EQ(camera->GetWorldPosition(), Vec3Make(0, 1, 1));

    // A camera-owned behaviour replaced by another is handed back, not freed.
    auto handedBack = camera->SetOwnedBehaviour(std::make_unique<TCountingBehaviour>(&freed));
    EXPECT_FALSE(handedBack);
    // Replacing the owned behaviour with an external one returns the owned one instead of
    // destroying it. It is freed only when the returned pointer is reset.
    handedBack = camera->SetBehaviour(&mine);
    ASSERT_TRUE(handedBack);
    EXPECT_EQ(freed, 0);
    handedBack.reset();
    EXPECT_EQ(freed, 1);

    // Destroying the camera frees only a behaviour it owns.
    camera->SetOwnedBehaviour(std::make_unique<TCountingBehaviour>(&freed));
  }
  EXPECT_EQ(freed, 2);
  {
    TScene scene("Root");
    // An external behaviour is never freed by the camera. mine is declared before the scopes, so
    // it outlives both cameras.
    scene.CreateChild<TGameCamera>("cam")->SetBehaviour(&mine);
  }
  EXPECT_EQ(freed, 2);  // `mine` is still alive and its owner frees it
}

}  // namespace

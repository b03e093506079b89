#include "engine/scene/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"

namespace {

// A camera at the origin looking along +Y with a 90-degree square view; near 1 and far 3 make
// the near and far planes exactly y = 1 and y = 3 in the world.
class FrustumTest : public testing::Test {
protected:
  void SetUp() override {
    camera_.SetFovY(90.0f);
    camera_.SetNearPlane(1.0f);
    camera_.SetFarPlane(3.0f);
    camera_.Apply();
  }
  const TFrustum& Frustum() const { return camera_.GetFrustum(); }
  TCamera camera_;
};

TEST_F(FrustumTest, PlanesAreNormalisedAndFaceInward) {
  const TPlane& nearPlane = Frustum().GetPlane(TFrustum::PlaneNear);
  EXPECT_EQ(nearPlane.b, 1.0f);
  EXPECT_EQ(nearPlane.d, -1.0f);
  EXPECT_EQ(Frustum().GetPlane(TFrustum::PlaneFar).d, 3.0f);
  const TVec3 inside{0, 2, 0};
  for (int i = 0; i < TFrustum::PlaneCount; ++i) {
    const TPlane& p = Frustum().GetPlane(i);
    EXPECT_NEAR(Vec3Length(p.Normal()), 1.0f, 1e-6f) << i;
    EXPECT_GT(PlaneEvaluatePoint(p, inside), 0.0f) << i;
  }
  EXPECT_LT(PlaneEvaluatePoint(Frustum().GetPlane(TFrustum::PlaneRight), Vec3Make(3, 2, 0)), 0.0f);
  EXPECT_LT(PlaneEvaluatePoint(Frustum().GetPlane(TFrustum::PlaneTop), Vec3Make(0, 2, 3)), 0.0f);
  EXPECT_LT(PlaneEvaluatePoint(Frustum().GetPlane(TFrustum::PlaneFar), Vec3Make(0, 3.5f, 0)), 0.0f);
}

TEST_F(FrustumTest, CullingOnTheBoundary) {
  struct TCase {
    const char* what;
    TVec3 centre;
    float radius;
    bool visible;
  };
  const TCase spheres[] = {
      {"touching the near plane from outside", {0, 0.5f, 0}, 0.5f, false},
      {"reaching across the near plane", {0, 0.625f, 0}, 0.5f, true},
      {"well inside", {0, 2, 0}, 0.25f, true},
      {"behind the camera", {0, -5, 0}, 1.0f, false},
      {"touching the far plane from outside", {0, 3.5f, 0}, 0.5f, false},
      {"reaching across the far plane", {0, 3.25f, 0}, 0.5f, true},
      // A body whose state went bad is never drawn.
      {"a NaN centre", {std::nanf(""), 2, 0}, 0.25f, false},
      {"a NaN radius", {0, 2, 0}, std::nanf(""), false},
  };
  for (const TCase& c : spheres) EXPECT_EQ(Frustum().IsSphereVisible(c.centre, c.radius), c.visible) << c.what;

  // A box whose nearest face lies on the near plane is outside; one reaching past it is in.
  EXPECT_FALSE(Frustum().IsBoxVisible(Vec3Make(0, 0.5f, 0), 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(Frustum().IsBoxVisible(Vec3Make(0, 0.5f, 0), 0.5f, 0.625f, 0.5f));
  EXPECT_TRUE(Frustum().IsColumnBoxVisible(Vec3Make(0, 2, 0), 0.5f, 100.0f));
  EXPECT_FALSE(Frustum().IsColumnBoxVisible(Vec3Make(-40, 2, 0), 5.0f, 1.0f));
}

}  // namespace

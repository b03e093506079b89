// The gizmo's maths without GL: cursor rays, its size on the screen, which axis the cursor
// grabs, and how far and which way a drag moves or turns the attached node.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

using namespace editor_test;

namespace {

TEST(PickView, TheViewportCentreLooksAlongTheCameraAxis) {
  // Straight along +Y, and turned to look along -X; with the viewport at the window's corner and
  // moved into it.
  const struct {
    TVec3 position, target;
    int vx, vy;
  } cases[] = {{{0, 0, 0}, {0, 10, 0}, 0, 0}, {{5, 5, 2}, {-5, 5, 2}, 0, 0}, {{5, 5, 2}, {-5, 5, 2}, 40, 30}};
  for (const auto& c : cases) {
    TCamera camera;
    Aim(camera, c.position, c.target);
    const TPickView view = MakePickView(camera, c.vx, c.vy, kWidth, kHeight);
    TVec3 nearPoint, farPoint;
    CursorRay(view, c.vx + kWidth / 2, c.vy + kHeight / 2, nearPoint, farPoint);
    TVec3 along = farPoint - nearPoint;
    Vec3Normalize(along);
    const TVec3 axis = camera.GetWorldAxisY();
    EXPECT_NEAR(Vec3Dot(along, axis), 1.0f, 1e-5f);
    EXPECT_NEAR(Vec3Distance(nearPoint, c.position + axis * 0.1f), 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3Distance(farPoint, c.position), 1000.0f, 1.0f);
  }
}

TEST(Manipulator, KeepsItsSizeOnTheScreen) {
  TManipulator gizmo;
  EXPECT_EQ(Manipulator(), &gizmo);
  EXPECT_EQ(gizmo.CoordSystem(), TManipulator::CoordWorld);
  gizmo.SetPosition(Vec3Make(0, 10, 0));
  gizmo.UpdateWorld(true);
  const float tan30 = std::tan(3.14159265f / 6.0f);
  EXPECT_NEAR(gizmo.GizmoSize(Vec3Make(0, 0, 0), tan30), 10 * tan30 * 0.3f, 1e-5f);
  EXPECT_NEAR(gizmo.GizmoSize(Vec3Make(0, -10, 0), tan30), 20 * tan30 * 0.3f, 1e-5f);
}

TEST(Manipulator, LocalModeTakesTheNodesAxesWorldModeOnlyItsPlace) {
  TSceneNode node("Gate");
  node.RotateLocalZ(0.5f);
  node.SetPosition(Vec3Make(3, 4, 5));
  node.UpdateWorld(true);
  TManipulator gizmo;
  gizmo.AttachTo(&node);
  EXPECT_EQ(gizmo.GetLocalMatrixRef().Row(0), Vec3Make(1, 0, 0));
  EXPECT_EQ(gizmo.GetPosition(), Vec3Make(3, 4, 5));
  gizmo.SetCoordSystem(TManipulator::CoordLocal);
  EXPECT_EQ(gizmo.GetLocalMatrixRef(), node.GetLocalMatrixRef());
  gizmo.SetCoordSystem(TManipulator::CoordWorld);
  TMat4 expected = Mat4Identity;
  expected.SetTranslation(Vec3Make(3, 4, 5));
  EXPECT_EQ(gizmo.GetLocalMatrixRef(), expected);
}

// A gizmo at the origin seen from behind and above, so no axis runs along the view.
class GizmoView : public ::testing::Test {
protected:
  void SetUp() override {
    Aim(camera, Vec3Make(2, -12, 9), Vec3Make(0, 0, 0));
    view = MakePickView(camera, 0, 0, kWidth, kHeight);
    node.UpdateWorld(true);
    gizmo.AttachTo(&node);
    size = gizmo.GizmoSize(view);
  }
  // The cursor over the point of the axis at that share of its length.
  void Over(int axis, float share, int& x, int& y) const {
    CursorAt(view, gizmo.GetWorldPosition() + gizmo.GetLocalMatrixRef().Row(axis - 1) * (size * share), x, y);
  }
  TCamera camera;
  TPickView view;
  TSceneNode node{"Buoy"};
  TManipulator gizmo;
  float size = 0;
};

TEST_F(GizmoView, HoverGrabsTheAxisUnderTheCursor) {
  struct Case {
    const char* what;
    int axis;
    float share;
    int dx, dy;
    int grabbed;
  };
  const Case cases[] = {
      {"middle of X", 1, 0.6f, 0, 0, 1},
      {"middle of Y", 2, 0.6f, 0, 0, 2},
      {"middle of Z", 3, 0.6f, 0, 0, 3},
      {"beside X", 1, 0.6f, 0, 12, 0},
      {"past the end of Z", 3, 1.5f, 0, 0, 0},
      {"the centre, where all meet: the last tested wins", 1, 0.0f, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int x, y;
    Over(c.axis, c.share, x, y);
    gizmo.HoverTest(view, x + c.dx, y + c.dy);
    EXPECT_EQ(gizmo.GrabbedAxis(), c.grabbed);
  }
  // Nothing attached: nothing grabbed.
  int x, y;
  Over(1, 0.6f, x, y);
  gizmo.AttachTo(nullptr);
  gizmo.HoverTest(view, x, y);
  EXPECT_EQ(gizmo.GrabbedAxis(), 0);
}

TEST(GizmoRings, TheRingIsGrabbedWithinATenthOfItsRadius) {
  // Looking along +Y at the gizmo: the Y ring faces the camera; the cursor on a diagonal of it.
  TCamera camera;
  Aim(camera, Vec3Make(0, 0, 0), Vec3Make(0, 10, 0));
  const TPickView view = MakePickView(camera, 0, 0, kWidth, kHeight);
  TSceneNode node("Buoy");
  node.SetPosition(Vec3Make(0, 10, 0));
  node.UpdateWorld(true);
  TManipulator gizmo;
  gizmo.Mode = TManipulator::ModeRotate;
  gizmo.AttachTo(&node);
  const float size = gizmo.GizmoSize(view);
  const struct {
    float radius;
    int grabbed;
  } cases[] = {{1.05f, 2}, {0.95f, 2}, {1.2f, 0}, {0.5f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    const float r = size * c.radius / std::sqrt(2.0f);
    int x, y;
    CursorAt(view, Vec3Make(r, 10, r), x, y);
    gizmo.HoverTest(view, x, y);
    EXPECT_EQ(gizmo.GrabbedAxis(), c.grabbed);
  }
}

TEST_F(GizmoView, DraggingTowardTheEndOfXMovesAlongX) {
  int x, y;
  Over(1, 0.6f, x, y);
  gizmo.HoverTest(view, x, y);
  ASSERT_EQ(gizmo.GrabbedAxis(), 1);
  int ex, ey;
  Over(1, 1.0f, ex, ey);
  // Toward the drawn end of the axis: x grows; back again: it shrinks by the same.
  ASSERT_TRUE(gizmo.DragAxis(view, x, y, ex, ey, true));
  const TVec3 moved = node.GetPosition();
  EXPECT_GT(moved.x, 0.0f);
  EXPECT_EQ(moved.y, 0.0f);
  EXPECT_EQ(moved.z, 0.0f);
  EXPECT_EQ(gizmo.GetPosition(), moved);
  EXPECT_EQ(node.GetWorldPosition(), moved);
  ASSERT_TRUE(gizmo.DragAxis(view, ex, ey, x, y, true));
  EXPECT_NEAR(node.GetPosition().x, 0.0f, 1e-4f);
  // Without capture, or without a movement, nothing moves.
  EXPECT_FALSE(gizmo.DragAxis(view, x, y, ex, ey, false));
  EXPECT_FALSE(gizmo.DragAxis(view, x, y, x, y, true));
  // A wild jump moves at most 10 m.
  ASSERT_TRUE(gizmo.DragAxis(view, x, y, x + 5000, y - 200, true));
  EXPECT_NEAR(node.GetPosition().x, TManipulator::kMaxDragStep, 1e-4f);
}

TEST_F(GizmoView, LocalXOfATurnedNodeMovesAlongItsOwnAxisOnly) {
  node.RotateLocalZ(3.14159265f / 2);  // its X axis now runs along the world's -Y or +Y
  node.UpdateWorld(true);
  gizmo.SetCoordSystem(TManipulator::CoordLocal);
  gizmo.AttachTo(&node);
  const TVec3 axis = node.GetLocalAxisX();
  int x, y, ex, ey;
  Over(1, 0.6f, x, y);
  Over(1, 1.0f, ex, ey);
  gizmo.HoverTest(view, x, y);
  ASSERT_EQ(gizmo.GrabbedAxis(), 1);
  ASSERT_TRUE(gizmo.DragAxis(view, x, y, ex, ey, true));
  const TVec3 moved = node.GetPosition();
  EXPECT_GT(Vec3Dot(moved, axis), 0.0f);
  EXPECT_NEAR(Vec3Length(Vec3Cross(moved, axis)), 0.0f, 1e-4f);  // nothing across the axis
}

TEST_F(GizmoView, RotatingTurnsAboutTheWorldOrTheGizmoAxis) {
  gizmo.Mode = TManipulator::ModeRotate;
  node.SetPosition(Vec3Make(0, 0, 0));
  // World mode: a turn about the world's Z keeps the node's place and its Z axis.
  gizmo.SetGrabbedAxis(3);
  int x, y;
  CursorAt(view, Vec3Make(size, 0, 0), x, y);
  gizmo.HoverTest(view, x, y);
  ASSERT_EQ(gizmo.GrabbedAxis(), 3);
  ASSERT_TRUE(gizmo.DragAxis(view, x, y, x + 15, y + 15, true));
  EXPECT_EQ(node.GetPosition(), Vec3Make(0, 0, 0));
  EXPECT_NEAR(Vec3Dot(node.GetLocalAxisZ(), Vec3Make(0, 0, 1)), 1.0f, 1e-5f);
  EXPECT_LT(node.GetLocalAxisX().x, 0.9999f);

  // Local mode: the node takes the gizmo's whole matrix.
  gizmo.SetCoordSystem(TManipulator::CoordLocal);
  gizmo.HoverTest(view, x, y);
  ASSERT_NE(gizmo.GrabbedAxis(), 0);
  ASSERT_TRUE(gizmo.DragAxis(view, x, y, x + 15, y + 15, true));
  EXPECT_EQ(node.GetLocalMatrixRef(), gizmo.GetLocalMatrixRef());
}

}  // namespace

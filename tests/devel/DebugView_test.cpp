// The debug view on a real context: collision shapes in their layer colours with their node
// names, scene nodes with axes and names, envelopes, and debug lines that last one frame.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/DevelAdditions.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DevelDraw.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Envelope.h"
#include "engine/scene/Scene.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

auto Is(int r, int g, int b) {
  return [=](const TSnapshotPixel& p) {
    return std::abs(p.r - r) < 50 && std::abs(p.g - g) < 50 && std::abs(p.b - b) < 50;
  };
}

class DebugView : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    glViewport(0, 0, 256, 256);
    DbgClearLines();

    buoy_ = scene_.CreateChild<TSceneNode>("Buoy");
    buoy_->SetPosition({-2.5f, 0, 0});
    crate_ = scene_.CreateChild<TSceneNode>("Crate");
    crate_->SetPosition({2.5f, 0, 0});
    envelope_ = scene_.CreateChild<TBoxEnvelope>(TVec3{8, 3, 3});
    scene_.UpdateWorld(true);
    // Layer 0 is simulated: a shape without a body there is static scenery (blue). Layer 1
    // is not: its shapes are drawn with the moving ones (red).
    buoyShape_ = std::make_unique<TCollisionApprox>(buoy_, nullptr, 0);
    buoyShape_->AddSphere({0, 0, 0}, 1.0f);
    buoyShape_->ComputeBoundingSphere();
    crateShape_ = std::make_unique<TCollisionApprox>(crate_, nullptr, 1);
    TMat4 m = Mat4Identity;
    crateShape_->AddBox(m, {1.6f, 1.6f, 1.0f});
    crateShape_->ComputeBoundingSphere();

    camera_.SetPosition({0, -12, 2.5f});
    camera_.RotateLocalX(0.25f);
    camera_.UpdateWorld(true);
    camera_.SetAspect(1);
    camera_.Apply();
    SetRenderCamera(&camera_);
    // The camera's own shape, right in front of it, is never drawn.
    cameraShape_ = std::make_unique<TCollisionApprox>(&camera_, nullptr, 1);
    cameraShape_->AddSphere({0, 6, 0}, 0.6f);
    cameraShape_->ComputeBoundingSphere();
  }
  void TearDown() override {
    cameraShape_.reset();
    crateShape_.reset();
    buoyShape_.reset();
    SetRenderCamera(nullptr);
    DbgFreeFont();
    DbgClearLines();
    GLTest::TearDown();
  }
  void Draw(bool nodes, bool shapes) {
    glClearColor(0.05f, 0.05f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    solver_.ShowCollisions = shapes;
    TDbgView view;
    view.solver = &solver_;
    view.scene = &scene_;
    view.camera = &camera_;
    view.showSceneNodes = nodes;
    DbgRenderView(view);
  }

  TPhysicsSolver solver_;
  TScene scene_{"root"};
  TCamera camera_{"cam"};
  TSceneNode* buoy_ = nullptr;
  TSceneNode* crate_ = nullptr;
  TBoxEnvelope* envelope_ = nullptr;
  std::unique_ptr<TCollisionApprox> buoyShape_, crateShape_, cameraShape_;
};

TEST_F(DebugView, SnapshotOfShapesNodesAndEnvelope) {
  Draw(true, true);
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("devel_debug_view");
  EXPECT_GT(shot.Coverage(Is(0, 0, 255)), 0.002);      // static sphere and its name
  EXPECT_GT(shot.Coverage(Is(255, 0, 0)), 0.002);      // the other layer's box and name
  EXPECT_GT(shot.Coverage(Is(255, 255, 255)), 0.002);  // node boxes and names
  EXPECT_GT(shot.Coverage(Is(0, 255, 0)), 0.0);        // Y axes, seen end on
  EXPECT_GT(shot.Coverage(Is(255, 128, 0)), 0.002);    // the envelope
  // Nothing of the camera's own sphere in the middle of the view (shapes alone: the centre
  // node's X axis is red too).
  Draw(false, true);
  const TSnapshot shapes = TSnapshot::Read(256, 256);
  EXPECT_GT(shapes.Coverage(Is(255, 0, 0)), 0.002);
  EXPECT_EQ(shapes.Coverage(Is(255, 255, 255)), 0.0);
  int redNearCentre = 0;
  for (int y = 108; y < 148; ++y)
    for (int x = 108; x < 148; ++x) redNearCentre += Is(255, 0, 0)(shapes.At(x, y));
  EXPECT_EQ(redNearCentre, 0);
}

TEST_F(DebugView, SwitchesOffDrawNothingAndLinesLastOneFrame) {
  Draw(false, false);
  const TSnapshot empty = TSnapshot::Read(256, 256);
  EXPECT_EQ(empty.Coverage([](const TSnapshotPixel& p) { return p.r > 40 || p.g > 40 || p.b > 60; }), 0.0);

  DbgAddLine({1, 1, 0}, {-4, 0, 0}, {8, 0, 0});
  Draw(false, false);
  const TSnapshot withLine = TSnapshot::Read(256, 256);
  withLine.WritePng("devel_debug_line");
  EXPECT_GT(withLine.Coverage(Is(255, 255, 0)), 0.001);
  EXPECT_TRUE(DbgLines().empty());

  Draw(false, false);
  EXPECT_EQ(TSnapshot::Read(256, 256).Coverage(Is(255, 255, 0)), 0.0);

  // Paused: the line stays.
  DbgAddLine({1, 1, 0}, {-4, 0, 0}, {8, 0, 0});
  TDbgView paused;
  paused.paused = true;
  for (int frame = 0; frame < 2; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DbgRenderView(paused);
    EXPECT_GT(TSnapshot::Read(256, 256).Coverage(Is(255, 255, 0)), 0.001) << frame;
  }
  EXPECT_EQ(DbgLines().size(), 1u);
}

// The extra drawing (the editor's game-scene marks) comes in every frame, scene nodes shown or
// not, and what stands nearer in the depth buffer hides it: a yellow line across the view with
// a wall in front of its right half.
TEST_F(DebugView, ExtraDrawingEveryFrameBehindNearerThings) {
  const std::vector<std::function<void()>> extra = {[] {
    DbgSetColorRGB(1, 1, 0);
    DbgDrawLine({-4, 0, 1}, {4, 0, 1});
  }};
  for (const bool nodes : {false, true}) {
    SCOPED_TRACE(nodes ? "scene nodes shown" : "scene nodes hidden");
    glClearColor(0.05f, 0.05f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The wall, in depth only, half way between the camera and the line, on its right.
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DbgBegin();
    glBegin(GL_QUADS);
    glVertex3f(-0.1f, -6, -5);
    glVertex3f(10, -6, -5);
    glVertex3f(10, -6, 10);
    glVertex3f(-0.1f, -6, 10);
    glEnd();
    DbgEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    TDbgView view;
    view.camera = &camera_;
    view.showSceneNodes = nodes;
    view.scene = nodes ? &scene_ : nullptr;
    view.extraDrawing = &extra;
    DbgRenderView(view);
    const TSnapshot shot = TSnapshot::Read(256, 256);
    if (!nodes) shot.WritePng("devel_debug_extra_behind_wall");
    int left = 0, right = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if (Is(255, 255, 0)(shot.At(x, y))) ++(x < 128 ? left : right);
    EXPECT_GT(left, 30);
    EXPECT_LT(right, left / 10);
  }
}

TEST_F(DebugView, LeavesTheGLStateAsItFoundIt) {
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  GLfloat before[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  Draw(true, true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLfloat after[16], colour[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.1f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

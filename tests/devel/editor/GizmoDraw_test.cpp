// The gizmo drawn over a scene: a buoy half sunk in grey ground, its model box in white, the
// grabbed X axis in yellow, Z in blue above the ground, Y in dim green where the ground hides it.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "engine/render/RenderCamera.h"
#include "tests/game/scene/SceneTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

using namespace editor_test;

namespace {

class GizmoDraw : public GLTest, public TGameWorld {
protected:
  void WindowSize(int& width, int& height) override {
    width = kWidth;
    height = kHeight;
  }
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    SetUpWorld();
  }
  void TearDown() override {
    if (scene) TearDownWorld();
    SetRenderCamera(nullptr);
    GLTest::TearDown();
  }
};

bool Yellow(const TSnapshotPixel& p) { return p.r > 200 && p.g > 200 && p.b < 80; }
// Half the axis colour: the part the ground hides.
bool DimGreen(const TSnapshotPixel& p) { return p.g > 90 && p.g < 170 && p.r < 60 && p.b < 60; }
bool Blue(const TSnapshotPixel& p) { return p.b > 200 && p.r < 80 && p.g < 80; }
bool White(const TSnapshotPixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// Share of pixels within r of (x, y) for which pred holds.
template <class Pred>
double Around(const TSnapshot& shot, int x, int y, int r, Pred pred) {
  int hits = 0, all = 0;
  for (int py = y - r; py <= y + r; ++py)
    for (int px = x - r; px <= x + r; ++px, ++all)
      if (px >= 0 && py >= 0 && px < kWidth && py < kHeight && pred(shot.At(px, py))) ++hits;
  return double(hits) / all;
}

TEST_F(GizmoDraw, AxesAndModelBoxOverTheScene) {
  auto* buoy = Make<TLeftCheckpoint>("Gate", "Race");
  buoy->UpdateWorld(true);
  TManipulator gizmo;
  gizmo.AttachTo(buoy);
  gizmo.SetGrabbedAxis(TManipulator::AxisX);

  TCamera camera("Editor");
  Aim(camera, Vec3Make(6, -14, 9), Vec3Make(0, 0, 1));
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.1f, 0.15f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  camera.Apply();
  SetRenderCamera(&camera);
  // The ground: a grey square at z = 0.5 that hides the lower part of everything.
  glEnable(GL_DEPTH_TEST);
  glColor3f(0.45f, 0.45f, 0.45f);
  glBegin(GL_QUADS);
  glVertex3f(-30, -30, 0.5f);
  glVertex3f(30, -30, 0.5f);
  glVertex3f(30, 30, 0.5f);
  glVertex3f(-30, 30, 0.5f);
  glEnd();

  const TPickView view = MakePickView(camera, 0, 0, kWidth, kHeight);
  gizmo.Draw(view);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("editor_gizmo_on_a_buoy");

  const float size = gizmo.GizmoSize(view);
  auto sample = [&](const TVec3& point, int r, auto pred) {
    int x, y;
    CursorAt(view, point, x, y);
    return Around(shot, x, kHeight - 1 - y, r, pred);  // the snapshot's rows run bottom-up
  };
  EXPECT_GT(sample(Vec3Make(size * 0.7f, 0, 0), 3, Yellow), 0.05);  // the grabbed X axis
  EXPECT_GT(sample(Vec3Make(0, size * 0.7f, 0), 3, DimGreen), 0.02);  // under the ground
  EXPECT_GT(sample(Vec3Make(0, 0, size * 0.7f), 3, Blue), 0.05);  // above it, in full
  EXPECT_GT(sample(Vec3Make(-1, -1, 3), 3, White), 0.05);  // a top corner of the model box
  // The gizmo is drawn in full where it stands in front; nothing else is bright.
  EXPECT_LT(shot.Coverage(Yellow) + shot.Coverage(DimGreen) + shot.Coverage(Blue) + shot.Coverage(White), 0.1);
  // Untouched background far from the gizmo.
  const TSnapshotPixel corner = shot.At(3, kHeight - 4);
  EXPECT_NEAR(corner.b, 77, 3);
}

}  // namespace

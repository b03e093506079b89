// The course marks the devel builds draw over a game scene: start-point boxes, gate lines in
// their turbo colour, nav-point lanes; objects of a hidden layer draw nothing.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/DebugDraw.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "SceneTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

class GameDebugDraw : public GLTest, public TGameWorld {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    SetUpWorld();
  }
  void TearDown() override {
    if (scene) TearDownWorld();
    SetRenderCamera(nullptr);
    DbgFreeFont();
    GLTest::TearDown();
  }

  // Share of pixels in the square of half size r (pixels) around the world point (x, y, 0)
  // for which pred holds; the camera looks straight down from 50 m.
  template <class Pred>
  double Around(const TSnapshot& shot, float x, float y, int r, Pred pred) const {
    const float scale = 128.0f / (50.0f * std::tan(22.5f * 3.14159265f / 180.0f));
    const int cx = int(128 + x * scale), cy = int(128 + y * scale);
    int hits = 0, all = 0;
    for (int py = cy - r; py <= cy + r; ++py)
      for (int px = cx - r; px <= cx + r; ++px, ++all)
        if (px >= 0 && py >= 0 && px < 256 && py < 256 && pred(shot.At(px, py))) ++hits;
    return double(hits) / all;
  }
};

bool Red(const TSnapshotPixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool Amber(const TSnapshotPixel& p) { return p.r > 200 && p.g > 140 && p.g < 200 && p.b < 60; }
bool Blue(const TSnapshotPixel& p) { return p.b > 100 && p.r < 40 && p.g < 40; }
bool Lit(const TSnapshotPixel& p) { return p.r > 30 || p.g > 30 || p.b > 30; }

}  // namespace

TEST_F(GameDebugDraw, CourseMarksInTheirColoursAndNothingForHiddenLayers) {
  auto* start = Make<TStartPoint>("Start", "Race");
  start->SetPosition(Vec3Make(8, -8, 0));
  auto* gate = Make<TLeftCheckpoint>("Gate", "Race");
  gate->SetPosition(Vec3Make(-8, -8, 0));
  gate->AddsTurbo = true;
  auto* nav = Make<TNavPoint>("Nav", "Race");
  nav->SetPosition(Vec3Make(8, 8, 0));
  nav->Dist = 4.0f;
  scene->GetLayer("Hidden", true)->SetVisible(false);
  auto* hidden = Make<TStartPoint>("Ghost", "Hidden");
  hidden->SetPosition(Vec3Make(-8, 8, 0));
  for (TGameObject* o : {static_cast<TGameObject*>(start), static_cast<TGameObject*>(gate),
                         static_cast<TGameObject*>(nav), static_cast<TGameObject*>(hidden)})
    o->UpdateWorld(true);

  TCamera camera("Top");
  camera.SetPosition(Vec3Make(0, 0, 50));
  camera.SetOrientation(Vec3Make(0, 0, -1), Vec3Make(0, 1, 0));
  camera.SetFarPlane(200.0f);
  camera.UpdateWorld(true);
  glViewport(0, 0, 256, 256);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  camera.Apply();
  SetRenderCamera(&camera);
  scene->DebugDraw();
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("game_scene_debug_draw");

  EXPECT_GT(Around(shot, 8, -8, 10, Red), 0.02);                     // the start box
  EXPECT_GT(Around(shot, -8, -3, 8, Amber), 0.01);                   // the turbo gate's line
  EXPECT_EQ(Around(shot, -8, 6, 4, Amber), 0.0);                     // 10 m long, not more
  EXPECT_GT(Around(shot, 8, 8 + 2, 6, Blue), 0.01);                  // the lane line
  EXPECT_EQ(Around(shot, -8, 8, 14, Lit), 0.0);                      // hidden layer
}

/*
 * Draws the test island and wires it into the engine's scene. QueueGeometry counts each time the
 * island is queued and hands it to the current geometry renderer, if there is one. Draw picks what
 * to draw from the binder's render case. TIslandScene builds a quadtree, a renderer and a binder,
 * registers the island, and lets the water surroundings switch the binder's case; the destructor
 * undoes the hook, the registration and the quadtree in turn.
 */
#include "tests/engine/waterrender/Island_support.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/water/WaterSurroundings.h"

void TIsland::QueueGeometry() {
  // Counted even when no renderer is current; the tests read it, e.g. at least 3 after reflection,
  // refraction and shadow.
  ++Queued;
  if (TGeometryRenderer* renderer = GeometryRenderer()) renderer->Add(this);
}

void TIsland::DrawCone() const {
  // With the scene's island (centre z 0, height 18) the base ring lies at z -5 and the apex at z
  // 18, so the slope crosses the water level.
  constexpr int segments = 32;
  const float base = -5.0f;
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < segments; ++i) {
    // 6.2831853 is 2π, so slice i spans i/32 of a turn: slice 0 runs from 0 to about 0.196 rad.
    const float a0 = 6.2831853f * i / segments, a1 = 6.2831853f * (i + 1) / segments;
    // Counter-clockwise seen from outside, so back-face culling keeps the outside.
    glColor3f(0.55f, 0.5f, 0.25f);
    glVertex3f(centre_.x + radius_ * std::cos(a0), centre_.y + radius_ * std::sin(a0), centre_.z + base);
    glVertex3f(centre_.x + radius_ * std::cos(a1), centre_.y + radius_ * std::sin(a1), centre_.z + base);
    glColor3f(0.25f, 0.55f, 0.2f);
    glVertex3f(centre_.x, centre_.y, centre_.z + height_);
  }
  glEnd();
}

void TIsland::Draw(int) {
  // Restores lighting, texturing and the current colour afterwards, so the water's own passes
  // start from the state they left.
  glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  if (binder_.renderCase == rcWaterShadow) {
    // Matrices are identities here: a quad over the whole target.
    glColor4f(1, 1, 1, 0.25f);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
  } else {
    DrawCone();
  }
  glPopAttrib();
}

TIslandScene::TIslandScene() {
  renderer = std::make_unique<TGeometryRenderer>(&binder);
  quadtree = std::make_unique<TQuadtreeScene>();
  TQuadtreeSettings settings;
  settings.SceneWidth = 2048;
  settings.SceneHeight = 512;
  settings.SceneOrigX = -1024;
  settings.SceneOrigY = -1024;
  settings.SegmentsWidth = 16;
  quadtree->Initialize(settings);
  SetEngineQuadtree(quadtree.get());
  island = std::make_unique<TIsland>(binder, TVec3{0, 0, 0}, 45.0f, 18.0f);
  quadtree->UpdateObject(island.get());
  // The hook captures this, so the destructor clears it before the binder it writes to is
  // destroyed.
  WaterSurroundings().SetRenderCase = [this](TRenderCase c) { binder.renderCase = c; };
}

TIslandScene::~TIslandScene() {
  WaterSurroundings().SetRenderCase = nullptr;
  // The island leaves the quadtree while it still exists, before the member pointers free it.
  quadtree->RemoveObject(island.get());
  SetEngineQuadtree(nullptr);
}

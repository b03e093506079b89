/*
 * Immediate-mode helpers for debug drawing. DbgBegin and DbgEnd bracket a batch: DbgBegin pushes
 * the modelview matrix and loads the render camera's view, so later calls draw in world
 * coordinates until DbgEnd pops it, and the two must pair. Text uses one lazily built outline font
 * shared by all calls until DbgFreeFont.
 */
#include "engine/render/DebugDraw.h"

#include <epoxy/gl.h>

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/render/OutlineFont.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"

namespace {
std::unique_ptr<TOutlineFont> gFont;
}  // namespace

void DbgBegin() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // With no render camera the current modelview stays. The push still happens, so DbgEnd stays
  // balanced.
  if (const TCamera* camera = RenderCamera()) glLoadMatrixf(camera->GetViewMatrix().Data());
}

void DbgEnd() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void DbgSetColor(const TVec3& rgb) { glColor3f(rgb.x, rgb.y, rgb.z); }

void DbgSetColorRGB(float r, float g, float b) { glColor3f(r, g, b); }

void DbgDrawLine(const TVec3& a, const TVec3& b) {
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

void DbgDrawCross(const TVec3& rgb, const TVec3& p) {
  constexpr float d = 0.2f;
  // Six 0.2 unit arms from p, along ±X, ±Y and ±Z.
  const TVec3 ends[6] = {{p.x - d, p.y, p.z}, {p.x + d, p.y, p.z}, {p.x, p.y + d, p.z},
                         {p.x, p.y - d, p.z}, {p.x, p.y, p.z + d}, {p.x, p.y, p.z - d}};
  glColor4f(rgb.x, rgb.y, rgb.z, 1.0f);
  glBegin(GL_LINES);
  for (const TVec3& e : ends) {
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(e.x, e.y, e.z);
  }
  glEnd();
}

void DbgDrawBox(float sizeX, float sizeY, float sizeZ) {
  const float hx = sizeX * 0.5f, hy = sizeY * 0.5f, hz = sizeZ * 0.5f;
  auto loop = [](const float (&c)[4][3]) {
    glBegin(GL_LINE_LOOP);
    for (const auto& v : c) glVertex3f(v[0], v[1], v[2]);
    glEnd();
  };
  // The two Z faces come first, then the +Y and -Y faces. Together these loops cover all twelve
  // edges of a box centred on the current origin.
  loop({{-hx, hy, -hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}});
  loop({{-hx, hy, hz}, {-hx, -hy, hz}, {hx, -hy, hz}, {hx, hy, hz}});
  loop({{-hx, hy, hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}});
  loop({{-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}});
}

TOutlineFont& DbgFont() {
  // Built on first use, and again on the next use after DbgFreeFont.
  if (!gFont) gFont = std::make_unique<TOutlineFont>();
  return *gFont;
}

void DbgFreeFont() { gFont.reset(); }

void DbgTextOut(const std::string& text) { DbgFont().TextOut(text); }

void DbgDrawText(const TVec3& position, const std::string& text, float scale) {
  // Built before the push, so a font that fails to build leaves the matrix stack alone.
  TOutlineFont& font = DbgFont();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  // Keep the label's eye-space position, drop the rotation (and any scale): the text's axes
  // become the eye's, so it faces the viewer upright whatever the camera does.
  TMat4 m;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.Data());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? scale : 0.0f;
  glLoadMatrixf(m.Data());
  font.TextOut(text);
  glPopMatrix();
}

/*
 * Keeps two process-wide lists, registered draw procedures and queued coloured lines, which
 * callers fill and later read back or clear. It also draws wire circles, spheres and offset boxes
 * with immediate-mode GL in the current modelview space. Every circle goes through one loop helper
 * that takes two in-plane axes: the sphere passes world axis pairs, while DbgDrawCircle derives
 * the axes from a normal.
 */
#include "engine/render/DevelDraw.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/render/DebugDraw.h"

namespace {
std::vector<TDbgDrawProc> gDrawProcs;
std::vector<TDbgLine> gLines;

// One circle of `segments` segments in the plane spanned by u and v around centre.
void CircleLoop(int segments, const TVec3& centre, const TVec3& u, const TVec3& v, float radius) {
  // A loop needs at least three vertices to enclose anything, so smaller counts draw nothing.
  if (segments < 3) return;
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < segments; ++i) {
    // Vertex i sits at angle 2πi/segments, centre + u·r·cos + v·r·sin; with 4 segments that is 0,
    // 90, 180 and 270 degrees.
    const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(segments);
    const float c = std::cos(a) * radius, s = std::sin(a) * radius;
    glVertex3f(centre.x + u.x * c + v.x * s, centre.y + u.y * c + v.y * s, centre.z + u.z * c + v.z * s);
  }
  glEnd();
}
}  // namespace

void DbgRegisterDrawProc(TDbgDrawProc proc) {
  // Empty functions are dropped, so every stored procedure can be called without a check.
  if (proc) gDrawProcs.push_back(std::move(proc));
}
const std::vector<TDbgDrawProc>& DbgDrawProcs() { return gDrawProcs; }
void DbgClearDrawProcs() { gDrawProcs.clear(); }

void DbgAddLine(const TVec3& colour, const TVec3& start, const TVec3& offset) {
  // Kind 0 is a plain line; its end point is start + offset.
  gLines.push_back(TDbgLine{0, colour, start, offset});
}
const std::vector<TDbgLine>& DbgLines() { return gLines; }
void DbgClearLines() { gLines.clear(); }

void DbgPushMatrix(const TMat4& m) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // m is applied on top of the current modelview rather than replacing it; each call needs a
  // matching DbgPopMatrix.
  glMultMatrixf(m.Data());
}

void DbgPopMatrix() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void DbgDrawCircles(int segments, float radius) { DbgDrawSphere({0, 0, 0}, segments, radius); }

void DbgDrawSphere(const TVec3& centre, int segments, float radius) {
  const TVec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  CircleLoop(segments, centre, x, z, radius);
  CircleLoop(segments, centre, y, z, radius);
  CircleLoop(segments, centre, x, y, radius);
}

void DbgCirclePlaneAxes(const TVec3& normal, TVec3& u, TVec3& v) {
  u = Vec3Cross(normal, {0, 0, 1});
  // Along Z (or nearly) the cross product with Z vanishes: take X instead.
  if (Vec3Length(u) < 1e-6f) u = Vec3Cross(normal, {1, 0, 0});
  const float lu = Vec3Length(u);
  // Normalising a zero vector would give NaN, so it falls back to a fixed axis.
  u = lu > 0 ? Vec3Scale(u, 1.0f / lu) : TVec3{1, 0, 0};
  v = Vec3Cross(normal, u);
  const float lv = Vec3Length(v);
  v = lv > 0 ? Vec3Scale(v, 1.0f / lv) : TVec3{0, 1, 0};
}

void DbgDrawCircle(int segments, const TVec3& normal, const TVec3& centre, float radius) {
  TVec3 u, v;
  DbgCirclePlaneAxes(normal, u, v);
  CircleLoop(segments, centre, u, v, radius);
}

void DbgDrawBoxAt(const TVec3& centre, float sizeX, float sizeY, float sizeZ) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(centre.x, centre.y, centre.z);
  DbgDrawBox(sizeX, sizeY, sizeZ);
  glPopMatrix();
}

#pragma once
// What the developer tools draw on top of the scene: a list of coloured lines anyone may add
// (physics steps add anchor ropes), procedures called once per frame in registration order
// (the editor's gizmos), and the shape helpers they draw with. The engine's devel render
// step (TEngine::DbgRender) draws the lines and calls the procedures; only the tools run it.
//
// Main thread only. Lines and procedures are plain process-wide lists.
#include <functional>
#include <vector>

#include "engine/math/Math.h"

struct TDbgLine {
  int Kind = 0;  // 0: a line
  TVec3 Colour;
  TVec3 Start;
  TVec3 Offset;  // end point minus start
};

using TDbgDrawProc = std::function<void()>;

void DbgRegisterDrawProc(TDbgDrawProc proc);
const std::vector<TDbgDrawProc>& DbgDrawProcs();
void DbgClearDrawProcs();

void DbgAddLine(const TVec3& colour, const TVec3& start, const TVec3& offset);
const std::vector<TDbgLine>& DbgLines();
void DbgClearLines();

// Push the modelview matrix and multiply it by m; pop it again.
void DbgPushMatrix(const TMat4& m);
void DbgPopMatrix();

// Three circles of `segments` segments around the origin, in the XZ, YZ and XY planes.
void DbgDrawCircles(int segments, float radius);
void DbgDrawSphere(const TVec3& centre, int segments, float radius);
// A circle around centre in the plane perpendicular to normal.
void DbgDrawCircle(int segments, const TVec3& normal, const TVec3& centre, float radius);
void DbgDrawBoxAt(const TVec3& centre, float sizeX, float sizeY, float sizeZ);

// The two in-plane axes DbgDrawCircle uses: normal x Z (normal x X when normal runs along Z),
// then the cross product of normal and the first; both unit length. Plain maths for tests.
void DbgCirclePlaneAxes(const TVec3& normal, TVec3& u, TVec3& v);

#pragma once
// Immediate-mode marks in the 3D view: lines, crosses, wire boxes and upright text labels.
// Every call draws with the GL state as it finds it, in the current modelview space;
// DbgBegin/DbgEnd bracket drawing in world coordinates (the render camera's view).
//
// The text uses one shared outline font, built on the first text and freed by DbgFreeFont
// (the engine calls it at shutdown while its context is still current). Main thread only,
// with the window's GL context current.
#include <string>

#include "engine/math/Vector.h"

class TOutlineFont;

// Push the modelview matrix and load the render camera's view matrix (the matrix stays as it
// was when there is no camera).
void DbgBegin();
void DbgEnd();
void DbgSetColor(const TVec3& rgb);
void DbgSetColorRGB(float r, float g, float b);
void DbgDrawLine(const TVec3& a, const TVec3& b);
// Six segments of 0.2 from the point along -X, +X, +Y, -Y, +Z, -Z, in the colour (alpha 1).
void DbgDrawCross(const TVec3& rgb, const TVec3& point);
// A wire box of those full extents centred at the origin: four line loops (z = -hz, z = +hz,
// y = +hy, y = -hy) that together draw the twelve edges.
void DbgDrawBox(float sizeX, float sizeY, float sizeZ);
// The text from the current position with the shared font (built on first use).
void DbgTextOut(const std::string& text);
// The text at the position, its X and Y axes along the eye's whatever the camera's rotation;
// `scale` units per em.
void DbgDrawText(const TVec3& position, const std::string& text, float scale = 1.0f);

// The shared font, building it when there is none yet.
TOutlineFont& DbgFont();
// Frees the shared font (its lists too, when a context is current).
void DbgFreeFont();

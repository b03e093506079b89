#pragma once
// Hull triangles of floating bodies and the pure geometry buoyancy is made of: cutting a
// triangle against the water plane, and the volume and centroid of a (clipped) closed hull.
//
// All coordinates are body axes. A closed hull is wound counter-clockwise seen from outside.
// A water plane has its normal pointing down into the water, so its value at a point is the
// depth of that point below the surface (positive under water).
#include <vector>

#include "engine/math/Plane.h"
#include "engine/math/Vector.h"

struct THullTriangle {
  TVec3 VertexA, VertexB, VertexC;
  // In clipped pieces: true for a corner lying on the water plane (a cut point, or, in a
  // triangle kept whole, a corner less than 0.01 m from the plane).
  bool CutFlags[3] = {false, false, false};
  // normalize((C - A) x (B - A)): points into the hull for the outside-CCW winding.
  TVec3 Normal;
  // (A + B + C) / 3.
  TVec3 Centroid;
  // |(B - A) x (C - A)| / 2.
  float Area = 0.0f;

  const TVec3& Vertex(int i) const { return i == 0 ? VertexA : (i == 1 ? VertexB : VertexC); }
  // Area and centroid from the corners (the normal is left as it is).
  void ComputeAreaAndCentroid();
  // Normal, area and centroid from the corners.
  void ComputeDerived();
};

using THullTriangleList = std::vector<THullTriangle>;

// A triangle built from three corners with its derived values and no cut flags.
THullTriangle MakeHullTriangle(const TVec3& a, const TVec3& b, const TVec3& c);

// Corners whose plane value is within this distance of the surface count as waterline
// points when a triangle is kept whole.
inline constexpr float HullWaterlineTolerance = 0.01f;
// Volumes up to this many cubic metres count as nothing (also for a whole hull).
inline constexpr float HullMinVolume = 0.01f;

// Cuts Source against Plane and writes the submerged pieces (0, 1 or 2) to Out, which must
// have room for two. Each piece keeps Source's normal; area and centroid are recomputed and
// the cut flags mark the corners on the surface. Returns the number of pieces.
int ClipHullTriangle(const THullTriangle& Source, const TPlane& Plane, THullTriangle* Out);

// Mean of every flagged corner over the pieces (a point shared by two pieces counts twice);
// (0, 0, 0) when no corner is flagged.
TVec3 HullCutCentre(const THullTriangle* Pieces, int Count);

// Volume and centroid of the closed surface made of Pieces plus the faces that close it
// towards Reference (tetrahedra from Reference over each piece). A volume of
// HullMinVolume or less gives Volume 0 and Centroid (0, 0, 0).
void HullVolumeAndCentroid(const THullTriangle* Pieces, int Count, const TVec3& Reference, float& Volume,
                           TVec3& Centroid);

// A closed box hull (12 triangles, outside-CCW) of the given centre and size, body axes. Handy
// for simple floating objects, tools and tests.
THullTriangleList MakeBoxHull(const TVec3& Centre, const TVec3& Size);

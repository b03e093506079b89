#include "engine/physics/HullTriangle.h"

#include <cmath>
#include <utility>

void THullTriangle::ComputeAreaAndCentroid() {
  const TVec3 ab = Vec3Sub(VertexB, VertexA);
  const TVec3 ac = Vec3Sub(VertexC, VertexA);
  Area = Vec3Length(Vec3Cross(ab, ac)) * 0.5f;
  Centroid = Vec3Scale(Vec3Add(Vec3Add(VertexA, VertexB), VertexC), 1.0f / 3.0f);
}

void THullTriangle::ComputeDerived() {
  Normal = Vec3Normalized(Vec3Cross(Vec3Sub(VertexC, VertexA), Vec3Sub(VertexB, VertexA)));
  ComputeAreaAndCentroid();
}

THullTriangle MakeHullTriangle(const TVec3& a, const TVec3& b, const TVec3& c) {
  THullTriangle t;
  t.VertexA = a;
  t.VertexB = b;
  t.VertexC = c;
  t.ComputeDerived();
  return t;
}

int ClipHullTriangle(const THullTriangle& Source, const TPlane& Plane, THullTriangle* Out) {
  float depth[3];
  bool under[3];
  for (int i = 0; i < 3; ++i) {
    depth[i] = PlaneEvaluatePoint(Plane, Source.Vertex(i));
    under[i] = depth[i] >= 0.0f;
  }

  if (under[0] && under[1] && under[2]) {
    THullTriangle& piece = Out[0];
    piece = Source;
    for (int i = 0; i < 3; ++i) piece.CutFlags[i] = std::fabs(depth[i]) < HullWaterlineTolerance;
    return 1;
  }

  // Walk the edges; a corner under water is kept, a crossing edge adds its cut point.
  TVec3 points[4];
  bool cut[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const TVec3& p = Source.Vertex(i);
    if (under[i]) {
      points[n] = p;
      cut[n] = false;
      ++n;
    }
    if (under[i] != under[j]) {
      // Where the line through corner i along (corner i - corner j) meets the plane. The
      // step along that line comes from the two corner depths, not from the plane's normal
      // against the edge: on a very short edge the latter can round to 0 or flip its sign
      // and throw the point off the edge (or make it NaN). The depths lie on opposite sides
      // (one >= 0, one < 0), so their difference is never 0 and the point stays on the edge.
      const TVec3 dir = Vec3Sub(p, Source.Vertex(j));
      points[n] = Vec3Add(p, Vec3Scale(dir, -depth[i] / (depth[i] - depth[j])));
      cut[n] = true;
      ++n;
    }
  }
  if (n < 3) return 0;

  auto makePiece = [&](THullTriangle& piece, int i0, int i1, int i2) {
    piece.VertexA = points[i0];
    piece.VertexB = points[i1];
    piece.VertexC = points[i2];
    piece.CutFlags[0] = cut[i0];
    piece.CutFlags[1] = cut[i1];
    piece.CutFlags[2] = cut[i2];
    piece.Normal = Source.Normal;
    piece.ComputeAreaAndCentroid();
  };
  makePiece(Out[0], 0, 1, 2);
  if (n == 3) return 1;
  makePiece(Out[1], 0, 2, 3);
  return 2;
}

TVec3 HullCutCentre(const THullTriangle* Pieces, int Count) {
  TVec3 sum;
  int n = 0;
  for (int k = 0; k < Count; ++k) {
    for (int i = 0; i < 3; ++i) {
      if (Pieces[k].CutFlags[i]) {
        Vec3AddTo(sum, Pieces[k].Vertex(i));
        ++n;
      }
    }
  }
  if (n == 0) return Vec3Zero;
  return Vec3Scale(sum, 1.0f / float(n));
}

void HullVolumeAndCentroid(const THullTriangle* Pieces, int Count, const TVec3& Reference, float& Volume,
                           TVec3& Centroid) {
  float v = 0.0f;
  TVec3 s;
  for (int k = 0; k < Count; ++k) {
    const TVec3 a = Vec3Sub(Pieces[k].VertexA, Reference);
    const TVec3 b = Vec3Sub(Pieces[k].VertexB, Reference);
    const TVec3 c = Vec3Sub(Pieces[k].VertexC, Reference);
    const float d = Vec3Dot(a, Vec3Cross(b, c)) / 6.0f;
    v += d;
    Vec3AddTo(s, Vec3Scale(Vec3Add(Vec3Add(a, b), c), 0.25f * d));
  }
  if (!(v > HullMinVolume)) {
    Volume = 0.0f;
    Centroid = Vec3Zero;
    return;
  }
  Volume = v;
  TVec3 mean;
  Vec3DivScalar(s, mean, v);
  Centroid = Vec3Add(mean, Reference);
}

THullTriangleList MakeBoxHull(const TVec3& Centre, const TVec3& Size) {
  const TVec3 h = Vec3Scale(Size, 0.5f);
  auto corner = [&](int i) {
    return Vec3Make(Centre.x + ((i & 1) ? h.x : -h.x), Centre.y + ((i & 2) ? h.y : -h.y),
                    Centre.z + ((i & 4) ? h.z : -h.z));
  };
  // Corner indices of each face, going round it.
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  THullTriangleList hull;
  hull.reserve(12);
  for (const auto& f : faces) {
    TVec3 p[4];
    TVec3 mid;
    for (int i = 0; i < 4; ++i) {
      p[i] = corner(f[i]);
      Vec3AddTo(mid, p[i]);
    }
    mid = Vec3Scale(mid, 0.25f);
    // Wind each face counter-clockwise seen from outside.
    if (Vec3Dot(Vec3Cross(Vec3Sub(p[1], p[0]), Vec3Sub(p[2], p[0])), Vec3Sub(mid, Centre)) < 0.0f) {
      std::swap(p[1], p[3]);
    }
    hull.push_back(MakeHullTriangle(p[0], p[1], p[2]));
    hull.push_back(MakeHullTriangle(p[0], p[2], p[3]));
  }
  return hull;
}

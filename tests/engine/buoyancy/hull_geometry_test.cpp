// Clipping of hull triangles against the water plane, and the volume and centroid of what is
// under water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/HullTriangle.h"

namespace {

// Flat water at height h in body axes of an upright body: normal down, value = depth.
TPlane WaterAt(float h) { return TPlane{0.0f, 0.0f, -1.0f, h}; }

struct SubmergedHull {
  float Volume;
  TVec3 Centroid;
  TVec3 CutCentre;
  int Pieces;
};

SubmergedHull Submerge(const THullTriangleList& hull, const TPlane& plane) {
  std::vector<THullTriangle> pieces(hull.size() * 2);
  int n = 0;
  for (const auto& t : hull) n += ClipHullTriangle(t, plane, &pieces[n]);
  SubmergedHull r{};
  r.Pieces = n;
  r.CutCentre = HullCutCentre(pieces.data(), n);
  HullVolumeAndCentroid(pieces.data(), n, r.CutCentre, r.Volume, r.Centroid);
  return r;
}

void ExpectNear(const TVec3& a, const TVec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(HullGeometry, BoxHullIsClosedAndWoundOutward) {
  const auto hull = MakeBoxHull({1, 2, 3}, {2, 1, 0.5f});
  ASSERT_EQ(hull.size(), 12u);
  float volume;
  TVec3 centroid;
  HullVolumeAndCentroid(hull.data(), int(hull.size()), Vec3Zero, volume, centroid);
  EXPECT_NEAR(volume, 1.0f, 1e-5f);
  ExpectNear(centroid, {1, 2, 3}, 1e-5f);
  for (const auto& t : hull) {
    // The stored normal points into the hull.
    EXPECT_LT(Vec3Dot(t.Normal, Vec3Sub(t.Centroid, {1, 2, 3})), 0.0f);
    EXPECT_NEAR(Vec3Length(t.Normal), 1.0f, 1e-6f);
  }
}

struct CubeCase {
  const char* Name;
  float WaterHeight;  // body-axes height of the surface; the cube spans z -0.5..0.5
  float Volume;
  float CentroidZ;
  bool HasCutPoints;
};

TEST(HullGeometry, UnitCubeVolumeByWaterHeight) {
  const CubeCase cases[] = {
      {"fully under", 2.0f, 1.0f, 0.0f, false},
      {"half under", 0.0f, 0.5f, -0.25f, true},
      {"quarter under", -0.25f, 0.25f, -0.375f, true},
      {"three quarters", 0.25f, 0.75f, -0.125f, true},
      {"just clear", -0.6f, 0.0f, 0.0f, false},
      // 0.005 m^3 of water is below the counting threshold (the bottom corners, 5 mm deep,
      // are waterline points, so the cut centre is not on the surface here).
      {"sliver", -0.495f, 0.0f, 0.0f, false},
  };
  const auto hull = MakeBoxHull(Vec3Zero, {1, 1, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto r = Submerge(hull, WaterAt(c.WaterHeight));
    EXPECT_NEAR(r.Volume, c.Volume, 1e-5f);
    EXPECT_NEAR(r.Centroid.z, c.CentroidZ, 1e-5f);
    EXPECT_NEAR(r.Centroid.x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.Centroid.y, 0.0f, 1e-5f);
    if (c.HasCutPoints) {
      // The waterline points all lie on the surface.
      EXPECT_NEAR(r.CutCentre.z, c.WaterHeight, 1e-5f);
    } else if (c.Volume > 0.0f || c.WaterHeight < -0.5f) {
      EXPECT_TRUE(Vec3Equal(r.CutCentre, Vec3Zero));
    }
  }
}

TEST(HullGeometry, TiltedWaterPlaneOverCubeKeepsHalfVolume) {
  // A plane through the centre at any tilt halves the cube; the open waterline face does
  // not count because the reference point lies on it.
  TVec3 n = Vec3Normalized({0.3f, -0.2f, -1.0f});
  const auto r = Submerge(MakeBoxHull(Vec3Zero, {1, 1, 1}), PlaneFromPointNormal(Vec3Zero, n));
  EXPECT_NEAR(r.Volume, 0.5f, 1e-5f);
  EXPECT_GT(Vec3Dot(r.Centroid, n), 0.1f);  // centroid on the water side
}

struct TriangleCase {
  const char* Name;
  float Depth[3];  // depth of each corner below the surface
  int Pieces;
  int CutCorners;  // flagged corners over all pieces
};

TEST(HullGeometry, TriangleClippingByCornerDepths) {
  const TriangleCase cases[] = {
      {"all deep", {1.0f, 1.0f, 1.0f}, 1, 0},
      {"all dry", {-1.0f, -1.0f, -1.0f}, 0, 0},
      {"one corner 0.005 under is a waterline point", {1.0f, 0.005f, 1.0f}, 1, 1},
      {"one corner 0.01 under is not", {1.0f, 0.01f, 1.0f}, 1, 0},
      {"one corner exactly on the plane counts as under", {-1.0f, 0.0f, -1.0f}, 1, 2},
      {"one submerged corner", {1.0f, -1.0f, -1.0f}, 1, 2},
      {"two submerged corners", {1.0f, 1.0f, -1.0f}, 2, 3},
      {"two submerged corners, other order", {-1.0f, 1.0f, 1.0f}, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const THullTriangle t = MakeHullTriangle({0, 0, -c.Depth[0]}, {1, 0, -c.Depth[1]}, {0, 1, -c.Depth[2]});
    THullTriangle out[2];
    const int n = ClipHullTriangle(t, WaterAt(0.0f), out);
    ASSERT_EQ(n, c.Pieces);
    int cut = 0;
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 3; ++i) {
        if (out[k].CutFlags[i]) {
          ++cut;
          if (c.Pieces == 1 && c.CutCorners != 1) {
            EXPECT_NEAR(out[k].Vertex(i).z, 0.0f, 1e-6f);
          }
        }
        // No piece reaches above the surface.
        EXPECT_LE(out[k].Vertex(i).z, 1e-6f);
      }
      EXPECT_TRUE(Vec3Equal(out[k].Normal, t.Normal));
    }
    EXPECT_EQ(cut, c.CutCorners);
  }
}

TEST(HullGeometry, ClippedPiecesCarryAreaAndCentroid) {
  // One corner 1 m under, two 1 m above: the cut points lie halfway along the two edges.
  const THullTriangle t = MakeHullTriangle({0, 0, -1}, {2, 0, 1}, {0, 2, 1});
  THullTriangle out[2];
  ASSERT_EQ(ClipHullTriangle(t, WaterAt(0.0f), out), 1);
  ExpectNear(out[0].VertexA, {0, 0, -1}, 1e-6f);
  ExpectNear(out[0].VertexB, {1, 0, 0}, 1e-6f);
  ExpectNear(out[0].VertexC, {0, 1, 0}, 1e-6f);
  EXPECT_NEAR(out[0].Area, t.Area / 4.0f, 1e-5f);
  ExpectNear(out[0].Centroid, {1.0f / 3, 1.0f / 3, -1.0f / 3}, 1e-6f);
  EXPECT_FALSE(out[0].CutFlags[0]);
  EXPECT_TRUE(out[0].CutFlags[1]);
  EXPECT_TRUE(out[0].CutFlags[2]);
}

TEST(HullGeometry, CutPointOnAVeryShortEdgeStaysOnTheEdge) {
  // Corner A lies exactly on this tilted plane, B a fraction of a micrometre above it: the
  // plane's normal against the edge A - B rounds to 0 here, while the two depths still differ.
  const TPlane plane{-0.61514765f, 0.570864618f, -0.543789566f, 0.567953944f};
  const TVec3 a{2.9329741f, -0.341937661f, -2.63237524f};
  const TVec3 b{2.93297434f, -0.341937631f, -2.63237548f};
  const TVec3 c = Vec3Add(a, plane.Normal());  // 1 m under water
  ASSERT_EQ(PlaneEvaluatePoint(plane, a), 0.0f);
  ASSERT_LT(PlaneEvaluatePoint(plane, b), 0.0f);
  THullTriangle out[2];
  const int n = ClipHullTriangle(MakeHullTriangle(a, b, c), plane, out);
  ASSERT_EQ(n, 2);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 3; ++i) {
      const TVec3& p = out[k].Vertex(i);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      // Every corner lies within the source triangle's box.
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(p[axis], std::min({a[axis], b[axis], c[axis]}) - 1e-6f);
        EXPECT_LE(p[axis], std::max({a[axis], b[axis], c[axis]}) + 1e-6f);
      }
    }
    EXPECT_TRUE(std::isfinite(out[k].Area));
  }
}

TEST(HullGeometry, CutCentreCountsSharedPointsTwice) {
  THullTriangle pieces[2];
  pieces[0] = MakeHullTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  pieces[1] = MakeHullTriangle({0, 0, 0}, {0, 4, 0}, {0, 0, -1});
  pieces[0].CutFlags[0] = pieces[0].CutFlags[1] = true;
  pieces[1].CutFlags[0] = true;
  // (0,0,0) twice and (4,0,0) once.
  ExpectNear(HullCutCentre(pieces, 2), {4.0f / 3, 0, 0}, 1e-6f);
}

}  // namespace

#include "engine/physics/CollisionFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

// A primitive together with the owner matrix it points at.
struct TSphereFixture {
  TMat4 Owner = Mat4Identity;
  TCollisionSphere Sphere;
  TSphereFixture(const TVec3& centre, float radius, const TMat4& owner = Mat4Identity) : Owner(owner) {
    Sphere.Centre = centre;
    Sphere.Radius = radius;
    Sphere.OwnerMatrix = &Owner;
  }
};

struct TBoxFixture {
  TMat4 Owner = Mat4Identity;
  TCollisionBox Box;
  TBoxFixture(const TMat4& local, const TVec3& half, const TMat4& owner = Mat4Identity) : Owner(owner) {
    Box.LocalMatrix = local;
    Box.HalfExtents = half;
    Box.OwnerMatrix = &Owner;
  }
};

TMat4 At(const TVec3& p) { return Mat4CreateTranslation(p); }

TMat4 RotatedAt(const TVec3& axis, float angle, const TVec3& p) {
  TMat4 m = Mat4CreateRotation(axis, angle);
  m.SetTranslation(p);
  return m;
}

bool Finite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct THit {
  bool Hit = false;
  TVec3 Point, Normal;
  float Depth = 0.0f;
};

THit Collide(TCollisionPrimitive& a, TCollisionPrimitive& b) {
  THit h;
  h.Hit = CollidePrimitives(a, b, h.Point, h.Normal, h.Depth);
  return h;
}

// ---- Spheres ------------------------------------------------------------------------------------

TEST(CollisionFunctions, SpheresTouchingAtExactlyTheirRadiiCountAsContact) {
  TSphereFixture a({0, 0, 0}, 1), b({2.0f, 0, 0}, 1), far({2.001f, 0, 0}, 1);
  const THit h = Collide(a.Sphere, b.Sphere);
  ASSERT_TRUE(h.Hit);
  EXPECT_EQ(h.Depth, 0.0f);
  ExpectVec(h.Normal, {-1, 0, 0});
  ExpectVec(h.Point, {1, 0, 0});
  EXPECT_FALSE(Collide(a.Sphere, far.Sphere).Hit);
}

TEST(CollisionFunctions, SpherePointSplitsTheCentresByRadius) {
  // The owner matrix moves and turns the local centre.
  TSphereFixture a({1, 0, 0}, 1, RotatedAt({0, 0, 1}, -float(M_PI) / 2, {0, 0, 5}));  // centre (0,1,5)
  TSphereFixture b({0, 3.5f, 5}, 2);
  const THit h = Collide(a.Sphere, b.Sphere);
  ASSERT_TRUE(h.Hit);
  EXPECT_NEAR(h.Depth, 0.5f, 1e-5f);
  ExpectVec(h.Normal, {0, -1, 0});
  ExpectVec(h.Point, {0, 1 + 2.5f / 3, 5});
}

TEST(CollisionFunctions, CoincidentSphereCentresPushUp) {
  TSphereFixture a({1, 2, 3}, 0.5f), b({1, 2, 3}, 0.25f), dotA({1, 2, 3}, 0), dotB({1, 2, 3}, 0);
  THit h = Collide(a.Sphere, b.Sphere);
  ASSERT_TRUE(h.Hit);
  EXPECT_EQ(h.Normal, Vec3ZAxis);
  EXPECT_EQ(h.Depth, 0.75f);
  // Two points at the same place: finite contact, no division by the zero radius sum.
  h = Collide(dotA.Sphere, dotB.Sphere);
  ASSERT_TRUE(h.Hit);
  EXPECT_TRUE(Finite(h.Point));
  EXPECT_EQ(h.Normal, Vec3ZAxis);
}

// ---- Sphere and box ----------------------------------------------------------------------------

struct TSphereBoxCase {
  const char* Name;
  TVec3 SphereCentre;
  float Radius;
  bool Hit;
  TVec3 Normal;  // world, from box towards sphere
  float Depth;
  TVec3 Point;
};

TEST(CollisionFunctions, SphereAgainstUnitBoxCaseTable) {
  // Box of half extents (1, 2, 3) at the origin, unrotated.
  const TSphereBoxCase cases[] = {
      {"face +X, 0.5 outside", {1.5f, 0, 0}, 1, true, {1, 0, 0}, 0.5f, {1, 0, 0}},
      {"face -Z", {0.5f, 0.5f, -3.25f}, 1, true, {0, 0, -1}, 0.75f, {0.5f, 0.5f, -3}},
      {"face beyond radius", {2.01f, 0, 0}, 1, false, {}, 0, {}},
      {"edge region", {1.3f, 2.4f, 0}, 1, true, {0.6f, 0.8f, 0}, 0.5f, {1, 2, 0}},
      {"edge just out", {1.8f, 2.7f, 0}, 1, false, {}, 0, {}},
      {"corner region", {-1.2f, -2.2f, 3.2f}, 1, true, Vec3Normalized({-1, -1, 1}), 1 - std::sqrt(0.12f),
       {-1, -2, 3}},
      {"corner out though inside the slab test", {1.7f, 2.7f, 3.7f}, 1, false, {}, 0, {}},
      {"inside near +X", {0.8f, 0.1f, 0.2f}, 0.5f, true, {1, 0, 0}, 0.2f + 0.5f, {1, 0.1f, 0.2f}},
      {"inside near -Y", {0.1f, -1.9f, 0.2f}, 0.5f, true, {0, -1, 0}, 0.1f + 0.5f, {0.1f, -2, 0.2f}},
      {"centre on the +Y face", {0.3f, 2, -1}, 0.5f, true, {0, 1, 0}, 0.5f, {0.3f, 2, -1}},
      {"centre on the -X face", {-1, 0, 0}, 0.25f, true, {-1, 0, 0}, 0.25f, {-1, 0, 0}},
      {"exact centre: ties go to x", {0, 0, 0}, 0.5f, true, {1, 0, 0}, 1.5f, {1, 0, 0}},
      {"exactly touching face", {2, 0, 0}, 1, true, {1, 0, 0}, 0, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSphereFixture s(c.SphereCentre, c.Radius);
    TBoxFixture b(Mat4Identity, {1, 2, 3});
    const THit h = Collide(s.Sphere, b.Box);
    ASSERT_EQ(h.Hit, c.Hit);
    if (!c.Hit) continue;
    ExpectVec(h.Normal, c.Normal);
    EXPECT_NEAR(h.Depth, c.Depth, 1e-5f);
    ExpectVec(h.Point, c.Point);
    // The mirrored call reports the opposite normal and the same point and depth.
    const THit m = Collide(b.Box, s.Sphere);
    ASSERT_TRUE(m.Hit);
    ExpectVec(m.Normal, -c.Normal);
    EXPECT_EQ(m.Depth, h.Depth);
    EXPECT_EQ(m.Point, h.Point);
  }
}

TEST(CollisionFunctions, BoxWorldMatrixIsCachedUntilTheOwnerMoves) {
  TBoxFixture b(At({0, 0, 1}), {1, 1, 1}, At({10, 0, 0}));  // box centre (10, 0, 1)
  TSphereFixture s({11.5f, 0, 1}, 1);
  ASSERT_TRUE(Collide(s.Sphere, b.Box).Hit);
  EXPECT_FALSE(b.Box.WorldDirty);
  // Moving the owner without marking the box leaves the cached matrix in use.
  b.Owner = At({20, 0, 0});
  EXPECT_TRUE(Collide(s.Sphere, b.Box).Hit);
  b.Box.WorldDirty = true;
  EXPECT_FALSE(Collide(s.Sphere, b.Box).Hit);
}

TEST(CollisionFunctions, NonFiniteInputGivesNoContact) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  TSphereFixture s({0, 0, 0}, 1), sNan({nan, 0, 0}, 1), sInf({0, 0, 0}, inf);
  TBoxFixture b(Mat4Identity, {1, 1, 1});
  TMat4 bad = Mat4Identity;
  bad[0][0] = nan;
  TBoxFixture bBad(bad, {1, 1, 1});
  EXPECT_FALSE(Collide(sNan.Sphere, s.Sphere).Hit);
  EXPECT_FALSE(Collide(sInf.Sphere, s.Sphere).Hit);
  EXPECT_FALSE(Collide(sNan.Sphere, b.Box).Hit);
  EXPECT_FALSE(Collide(s.Sphere, bBad.Box).Hit);
  EXPECT_FALSE(Collide(bBad.Box, b.Box).Hit);
  EXPECT_FALSE(Collide(b.Box, bBad.Box).Hit);
}

// ---- Box and box -------------------------------------------------------------------------------

TEST(CollisionFunctions, AlignedBoxesOverlappingAlongX) {
  TBoxFixture left(At({0, 0, 0}), {1, 1, 1}), right(At({1.5f, 0, 0}), {1, 1, 1});
  THit h = Collide(left.Box, right.Box);
  ASSERT_TRUE(h.Hit);
  EXPECT_NEAR(h.Depth, 0.5f, 1e-6f);
  ExpectVec(h.Normal, {-1, 0, 0});
  EXPECT_GE(h.Point.x, 0.5f - 1e-5f);
  EXPECT_LE(h.Point.x, 1.0f + 1e-5f);
  h = Collide(right.Box, left.Box);
  ASSERT_TRUE(h.Hit);
  EXPECT_NEAR(h.Depth, 0.5f, 1e-6f);
  ExpectVec(h.Normal, {1, 0, 0});
}

TEST(CollisionFunctions, BoxesWhoseFacesTouchAreApart) {
  TBoxFixture a(At({0, 0, 0}), {1, 1, 1}), b(At({2, 0.3f, -0.2f}), {1, 1, 1}), c(At({0, 0, 2}), {1, 1, 1});
  EXPECT_FALSE(Collide(a.Box, b.Box).Hit);
  EXPECT_FALSE(Collide(a.Box, c.Box).Hit);
}

TEST(CollisionFunctions, FlatBoxStillSeparatesAlongItsFace) {
  // A board of zero thickness lying at z = 0 under a cube hovering above it.
  TBoxFixture board(Mat4Identity, {5, 5, 0});
  TBoxFixture above(At({0, 0, 1.5f}), {1, 1, 1}), sunk(At({0, 0, 0.75f}), {1, 1, 1});
  EXPECT_FALSE(Collide(above.Box, board.Box).Hit);
  const THit h = Collide(sunk.Box, board.Box);
  ASSERT_TRUE(h.Hit);
  EXPECT_NEAR(h.Depth, 0.25f, 1e-6f);
  ExpectVec(h.Normal, {0, 0, 1});
  EXPECT_TRUE(Finite(h.Point));

  // A tilted cube hovering just above the board: only the board's own face direction separates
  // them, so it must stay a candidate axis although the board has no thickness.
  const TVec3 axis = Vec3Normalized({1, 1, 0});
  TMat4 tilted = Mat4CreateRotation(axis, 0.7f);
  float reach = 0.0f;  // how far the tilted cube reaches down from its centre
  for (int k = 0; k < 3; ++k) reach += std::fabs(tilted[k][2]);
  tilted.SetTranslation({0.3f, -0.2f, reach + 0.05f});
  TBoxFixture hovering(tilted, {1, 1, 1});
  EXPECT_FALSE(Collide(hovering.Box, board.Box).Hit);
  EXPECT_FALSE(Collide(board.Box, hovering.Box).Hit);
  tilted.SetTranslation({0.3f, -0.2f, reach - 0.05f});
  TBoxFixture dipping(tilted, {1, 1, 1});
  const THit d = Collide(dipping.Box, board.Box);
  ASSERT_TRUE(d.Hit);
  EXPECT_NEAR(d.Depth, 0.05f, 1e-5f);
  ExpectVec(d.Normal, {0, 0, 1});
}

TEST(CollisionFunctions, BoxInsideBoxWithoutCrossingsStillReportsDepth) {
  // A small box wholly inside a big one: its centre and corners give the point.
  TBoxFixture big(Mat4Identity, {4, 4, 4}), small(At({3, 0, 0}), {0.5f, 0.5f, 0.5f});
  const THit h = Collide(small.Box, big.Box);
  ASSERT_TRUE(h.Hit);
  EXPECT_NEAR(h.Depth, 1.5f, 1e-5f);
  ExpectVec(h.Normal, {1, 0, 0});
  ExpectVec(h.Point, {3, 0, 0});
}

// ---- Randomised comparison against brute force ---------------------------------------------------

struct TRefBox {
  std::array<std::array<double, 3>, 8> Corners;
};

TRefBox RefCorners(const TMat4& world, const TVec3& half) {
  TRefBox r;
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) {
      double v = world[3][c];
      for (int k = 0; k < 3; ++k) v += ((i >> k) & 1 ? 1.0 : -1.0) * half[k] * world[k][c];
      r.Corners[i][c] = v;
    }
  }
  return r;
}

// Overlap of the two corner sets projected on the unit direction n.
double Overlap(const TRefBox& a, const TRefBox& b, const std::array<double, 3>& n) {
  auto range = [&](const TRefBox& x, double& lo, double& hi) {
    lo = 1e300;
    hi = -1e300;
    for (const auto& c : x.Corners) {
      const double p = c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
  };
  double la, ha, lb, hb;
  range(a, la, ha);
  range(b, lb, hb);
  return std::min(ha - lb, hb - la);
}

std::array<double, 3> Dir(double theta, double phi) {
  return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// Minimum over all directions of the projected overlap: the penetration depth of two convex
// bodies (negative when apart). Dense sampling, then local refinement from the best samples.
double BruteDepth(const TRefBox& a, const TRefBox& b) {
  struct TSample {
    double Value, Theta, Phi;
  };
  std::vector<TSample> samples;
  const int n = 60;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < 2 * n; ++j) {
      const double t = M_PI * i / n, p = M_PI * j / n;
      samples.push_back({Overlap(a, b, Dir(t, p)), t, p});
    }
  std::partial_sort(samples.begin(), samples.begin() + 8, samples.end(),
                    [](const TSample& x, const TSample& y) { return x.Value < y.Value; });
  double best = samples[0].Value;
  for (int s = 0; s < 8; ++s) {
    TSample cur = samples[s];
    for (double step = 0.05; step > 1e-9; step *= 0.5) {
      bool improved = true;
      while (improved) {
        improved = false;
        for (int k = 0; k < 8; ++k) {
          const double dt = step * std::cos(k * M_PI / 4), dp = step * std::sin(k * M_PI / 4);
          const double v = Overlap(a, b, Dir(cur.Theta + dt, cur.Phi + dp));
          if (v < cur.Value) {
            cur = {v, cur.Theta + dt, cur.Phi + dp};
            improved = true;
          }
        }
      }
    }
    best = std::min(best, cur.Value);
  }
  return best;
}

bool InsideBox(const TMat4& world, const TVec3& half, const TVec3& p, float tol) {
  const TVec3 d = p - world.Translation();
  for (int k = 0; k < 3; ++k)
    if (std::fabs(Vec3Dot(d, world.Row(k))) > half[k] + tol) return false;
  return true;
}

TMat4 RandomPose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  TVec3 axis{u(rng), u(rng), u(rng)};
  if (Vec3LengthSq(axis) < 1e-3f) axis = Vec3ZAxis;
  return RotatedAt(axis, u(rng) * float(M_PI), {u(rng) * spread, u(rng) * spread, u(rng) * spread});
}

TVec3 RandomHalf(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.2f, 1.5f);
  return {u(rng), u(rng), u(rng)};
}

TEST(CollisionFunctions, RotatedBoxPairsMatchBruteForcePenetration) {
  std::mt19937 rng(12345);
  int hits = 0, misses = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    // The box sits on a turned owner so the cached product of both matrices is exercised.
    TBoxFixture a(RandomPose(rng, 0.5f), RandomHalf(rng), RandomPose(rng, 1.0f));
    TBoxFixture b(RandomPose(rng, 2.0f), RandomHalf(rng));
    const TMat4 wa = Mat4Multiply(a.Box.LocalMatrix, a.Owner);
    const TMat4& wb = b.Box.LocalMatrix;
    const TRefBox ra = RefCorners(wa, a.Box.HalfExtents), rb = RefCorners(wb, b.Box.HalfExtents);
    const double ref = BruteDepth(ra, rb);
    if (std::fabs(ref) < 2e-3) continue;  // too close to touching to call either way
    // (ref only bounds the true minimum from above; a separating direction it missed would show
    // as a reported contact below.)
    const THit h = Collide(a.Box, b.Box);
    ASSERT_EQ(h.Hit, ref > 0) << "reference depth " << ref;
    if (!h.Hit) { ++misses; continue; }
    ++hits;
    EXPECT_NEAR(Vec3Length(h.Normal), 1.0f, 1e-5f);
    // The boxes really overlap by the depth along the normal, so the depth is at least the least
    // overlap over all directions; and it is no more than the sampled minimum, an upper bound.
    const std::array<double, 3> n{h.Normal.x, h.Normal.y, h.Normal.z};
    EXPECT_NEAR(Overlap(ra, rb, n), h.Depth, 1e-4);
    EXPECT_LE(h.Depth, ref + 1e-4);
    TVec3 ca, cb;
    for (const auto& c : ra.Corners) ca += TVec3{float(c[0]), float(c[1]), float(c[2])} * 0.125f;
    for (const auto& c : rb.Corners) cb += TVec3{float(c[0]), float(c[1]), float(c[2])} * 0.125f;
    // A is not pushed deeper into B: its centre lies on the normal's side (or level with B's).
    EXPECT_GT(Vec3Dot(ca - cb, h.Normal), -1e-3f);
    // The contact point lies in both boxes.
    if (!Vec3IsNull(h.Point)) {
      EXPECT_TRUE(InsideBox(wa, a.Box.HalfExtents, h.Point, 1e-3f));
      EXPECT_TRUE(InsideBox(wb, b.Box.HalfExtents, h.Point, 1e-3f));
    }
  }
  EXPECT_GT(hits, 50);
  EXPECT_GT(misses, 50);
}

TEST(CollisionFunctions, RotatedSphereBoxPairsMatchClosestPoint) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int outsideHits = 0, insideHits = 0, misses = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    TBoxFixture b(RandomPose(rng, 0.5f), RandomHalf(rng), RandomPose(rng, 1.0f));
    const TMat4 w = Mat4Multiply(b.Box.LocalMatrix, b.Owner);
    const TVec3 centre{u(rng) * 3, u(rng) * 3, u(rng) * 3};
    const float radius = 0.1f + (u(rng) + 1) * 0.6f;
    TSphereFixture s(centre, radius);

    // Reference in double: closest point of the box by clamping along each world axis row.
    double local[3], clamped[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      local[k] = 0;
      for (int c = 0; c < 3; ++c) local[k] += (double(centre[c]) - w[3][c]) * w[k][c];
      clamped[k] = std::clamp(local[k], -double(b.Box.HalfExtents[k]), double(b.Box.HalfExtents[k]));
      if (clamped[k] != local[k]) inside = false;
    }
    double refDepth;
    TVec3 refNormal, refPoint;
    auto toWorld = [&](const double* l) {
      TVec3 p;
      for (int c = 0; c < 3; ++c) {
        double v = w[3][c];
        for (int k = 0; k < 3; ++k) v += l[k] * w[k][c];
        p[c] = float(v);
      }
      return p;
    };
    if (inside) {
      int face = 0;
      double gap[3];
      for (int k = 0; k < 3; ++k) gap[k] = b.Box.HalfExtents[k] - std::fabs(local[k]);
      for (int k = 1; k < 3; ++k)
        if (gap[k] < gap[face]) face = k;
      const double second = std::min(gap[(face + 1) % 3], gap[(face + 2) % 3]);
      if (second - gap[face] < 1e-3) continue;  // nearest face ambiguous
      refDepth = gap[face] + radius;
      double l[3] = {local[0], local[1], local[2]};
      l[face] = local[face] < 0 ? -b.Box.HalfExtents[face] : b.Box.HalfExtents[face];
      refPoint = toWorld(l);
      refNormal = w.Row(face) * (local[face] < 0 ? -1.0f : 1.0f);
    } else {
      refPoint = toWorld(clamped);
      const TVec3 d = centre - refPoint;
      const double dist = Vec3Length(d);
      refDepth = radius - dist;
      refNormal = d * float(1.0 / dist);
    }
    if (std::fabs(refDepth) < 1e-3) continue;
    const THit h = Collide(s.Sphere, b.Box);
    ASSERT_EQ(h.Hit, refDepth > 0) << "reference depth " << refDepth;
    if (!h.Hit) { ++misses; continue; }
    ++(inside ? insideHits : outsideHits);
    EXPECT_NEAR(h.Depth, refDepth, 1e-4);
    ExpectVec(h.Normal, refNormal, 1e-4f);
    ExpectVec(h.Point, refPoint, 1e-4f);
  }
  EXPECT_GT(outsideHits, 30);
  EXPECT_GT(insideHits, 10);
  EXPECT_GT(misses, 30);
}

}  // namespace

// The water renderers' plain arithmetic: grid strips, the projector, mirroring, the object tests
// of the refraction and shadow passes, the quality settings and the simple water's normal maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/scene/Camera.h"
#include "engine/water/WaterMath.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "tests/support/TestEngineIni.h"

namespace {

// ---- Grid strips ----

struct TGridCase {
  int x, y;
};

class GridStripTest : public testing::TestWithParam<TGridCase> {};

// Each grid cell is two triangles; over the strip (skipping degenerate ones) every cell must be
// covered exactly twice, by triangles of one winding (that of the first triangle).
TEST_P(GridStripTest, CoversEveryCellTwiceWithOneWinding) {
  const auto [sx, sy] = GetParam();
  const std::vector<uint32_t> idx = MakeGridStripIndices(sx, sy);
  ASSERT_EQ(static_cast<int>(idx.size()), GridStripIndexCount(sx, sy));
  const std::vector<float> v = MakeGridVertices(sx, sy);
  ASSERT_EQ(v.size(), static_cast<size_t>(sx) * sy * 4);
  for (uint32_t i : idx) ASSERT_LT(i, static_cast<uint32_t>(sx * sy));
  // Vertex layout: (c/(X-1), r/(Y-1), 0, 1).
  EXPECT_FLOAT_EQ(v[(static_cast<size_t>(sx) * sy - 1) * 4 + 0], 1.0f);
  EXPECT_FLOAT_EQ(v[(static_cast<size_t>(sx) * sy - 1) * 4 + 1], 1.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);

  std::map<std::pair<int, int>, int> cells;
  float winding = 0.0f;
  for (size_t k = 2; k < idx.size(); ++k) {
    uint32_t a = idx[k - 2], b = idx[k - 1], c = idx[k];
    if (a == b || b == c || a == c) continue;
    if (k % 2 == 1) std::swap(a, b);  // odd triangles of a strip are reversed by GL
    const auto px = [&](uint32_t i) { return v[i * 4]; };
    const auto py = [&](uint32_t i) { return v[i * 4 + 1]; };
    const float cross = (px(b) - px(a)) * (py(c) - py(a)) - (py(b) - py(a)) * (px(c) - px(a));
    if (winding == 0.0f) winding = cross > 0 ? 1.0f : -1.0f;
    ASSERT_GT(cross * winding, 0.0f) << "triangle " << k << " winds the other way";
    const int minC = static_cast<int>(std::min({a % sx, b % sx, c % sx}));
    const int minR = static_cast<int>(std::min({a / sx, b / sx, c / sx}));
    ++cells[{minR, minC}];
  }
  EXPECT_EQ(cells.size(), static_cast<size_t>(sx - 1) * (sy - 1));
  for (const auto& [cell, n] : cells) EXPECT_EQ(n, 2) << "cell " << cell.first << "," << cell.second;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GridStripTest,
                         testing::Values(TGridCase{2, 2}, TGridCase{3, 3}, TGridCase{32, 7}, TGridCase{128, 128},
                                         TGridCase{130, 5}));

TEST(GridStrip, HalfGridKeepsAtLeast32Vertices) {
  EXPECT_EQ(HalfGridSize(128), 64);
  EXPECT_EQ(HalfGridSize(48), 32);
  EXPECT_EQ(HalfGridSize(2), 32);
  EXPECT_EQ(HalfGridSize(130), 65);
}

// ---- Settings ----

TEST(ProjGridSettings, DefaultsAndQualitySection) {
  TTestEngineIni none;
  const TProjGridSettings d = TProjGridSettings::Read(*none.Open());
  EXPECT_EQ(d.GridSizeX, 128);
  EXPECT_EQ(d.NormalMapSize, 512);
  EXPECT_TRUE(d.ReflectionsEnabled);
  EXPECT_TRUE(d.VertexTextureFetch);
  EXPECT_FALSE(d.SuppressPrecision);

  TTestEngineIni ini("[ProjGridWater]\nUseQuality=Low\nSuppressShaderModel3=1\n[Low]\nGridSizeX=130\nGridSizeY=7\n"
                     "ReflectionsEnabled=0\nSuppressPrecision=1\nNormalMapSize=64\n[ProjGridWater_Q1]\nGridSizeX=9\n");
  const TProjGridSettings s = TProjGridSettings::Read(*ini.Open());
  EXPECT_TRUE(s.SuppressShaderModel3);
  EXPECT_EQ(s.GridSizeX, 130);
  EXPECT_EQ(s.GridSizeY, 7);
  EXPECT_FALSE(s.ReflectionsEnabled);
  EXPECT_TRUE(s.SuppressPrecision);
  EXPECT_EQ(s.NormalMapSize, 64);
}

TEST(ProjGridSettings, GridBelowTwoIsRefusedNamingTheFileAndKey) {
  for (const char* key : {"GridSizeX", "GridSizeY"}) {
    TTestEngineIni ini(std::string("[ProjGridWater_Q1]\n") + key + "=1\n");
    try {
      TProjGridSettings::Read(*ini.Open());
      FAIL() << key;
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Message(), "TProjGridWater.Setup: " + ini.Path() + ", [ProjGridWater_Q1] " + key + ": " + key +
                                 " must be from 2 to 1024, not \"1\"");
    }
  }
}

// ---- Projector ----

// A camera node: position, heading looking along +Y turned by pitch (degrees, up positive) and
// roll (degrees about the view axis).
TProjectorView MakeView(const TVec3& pos, float pitchDeg, float rollDeg, float far = 1000.0f, float fovDeg = 60.0f) {
  TCamera cam;
  TMat4 world = Mat4Identity;
  TVec3 fwd{0, std::cos(DegToRadSingle(pitchDeg)), std::sin(DegToRadSingle(pitchDeg))};
  TVec3 up{0, -std::sin(DegToRadSingle(pitchDeg)), std::cos(DegToRadSingle(pitchDeg))};
  TVec3 right = Vec3Cross(fwd, up);
  const float roll = DegToRadSingle(rollDeg);
  const TVec3 r2 = right * std::cos(roll) + up * std::sin(roll);
  const TVec3 u2 = up * std::cos(roll) - right * std::sin(roll);
  world.SetRow(0, r2);
  world.SetRow(1, fwd);
  world.SetRow(2, u2);
  world.SetTranslation(pos);
  TProjectorView v;
  v.Position = pos;
  v.World = world;
  v.FovY = DegToRadSingle(fovDeg);
  v.Far = far;
  Mat4CreatePerspective(fovDeg, 16.0f / 9.0f, 0.5f, far, v.Projection);
  TMat4 view = Mat4Multiply(CameraAxisSwap, world);
  Mat4Invert(view);
  v.ViewProjection = Mat4Multiply(view, v.Projection);
  return v;
}

constexpr TProjectorLevels kLevels{0.0f, -1.0f, 1.0f};

TEST(Projector, StraightDownKeepsTheCameraMatrix) {
  TMat4 world = Mat4Identity;
  world.SetRow(1, {0, 0, -1});
  world.SetRow(2, {0, 1, 0});
  world.SetTranslation({0, 0, 20});
  EXPECT_EQ(RemoveRoll(world), world);
}

TEST(Projector, RollIsRemoved) {
  TProjectorView v = MakeView({0, 0, 10}, -20, 25);
  const TMat4 r = RemoveRoll(v.World);
  EXPECT_NEAR(r.m[0][2], 0.0f, 1e-5f);  // right axis horizontal again
  EXPECT_GT(r.m[2][2], 0.0f);           // up stays up
  const TMat4 noRoll = RemoveRoll(MakeView({0, 0, 10}, -20, 0).World);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], noRoll.m[i][j], 1e-5f);
}

// The maps drawn roll-free hold the whole rolled screen: every corner of the camera's view, at
// any roll, lies inside the map's clip square; without roll the map is the camera's own view.
TEST(Projector, TheRollFreeMapsHoldTheRolledScreen) {
  for (float roll : {0.0f, 10.0f, -25.0f, 45.0f, 90.0f, 160.0f}) {
    SCOPED_TRACE(roll);
    const TProjectorView v = MakeView({0, 0, 10}, -20, roll);
    const TProjectorResult p = UpdateProjector(v, kLevels);
    const TMat4 mapViewProjection = Mat4Multiply(p.ViewNoRoll, v.Projection);
    float reach = 0.0f;
    const auto clip = [](const TVec3& p, const TMat4& m) {
      TVec4 c;
      Vec4Transform({p.x, p.y, p.z, 1.0f}, m, c);
      return c;
    };
    for (const TVec3& corner : FrustumCorners(v.ViewProjection)) {
      const TVec4 c = clip(corner, mapViewProjection);
      ASSERT_GT(c.w, 0.0f);
      EXPECT_LE(std::fabs(c.x / c.w), 1.0f + 1e-3f);
      EXPECT_LE(std::fabs(c.y / c.w), 1.0f + 1e-3f);
      reach = std::max({reach, std::fabs(c.x / c.w), std::fabs(c.y / c.w)});
    }
    // Not widened more than needed: some corner reaches the map's border.
    EXPECT_NEAR(reach, 1.0f, 1e-3f);
    if (roll == 0.0f) {
      const TVec4 centre = clip({0, 100, 0}, mapViewProjection), seen = clip({0, 100, 0}, v.ViewProjection);
      EXPECT_NEAR(centre.x / centre.w, seen.x / seen.w, 1e-5f);
      EXPECT_NEAR(centre.y / centre.w, seen.y / seen.w, 1e-5f);
    }
  }
}

// The four grid corners, at the water level, must lie ahead of the camera and within reach of
// the far plane; every slab point has to project in front of the projector (w > 0).
void ExpectGridOnVisibleWater(const TProjectorView& v) {
  const TProjectorResult p = UpdateProjector(v, kLevels);
  ASSERT_TRUE(p.Visible);
  ASSERT_GT(p.SlabPointCount, 0);
  EXPECT_LE(p.SlabPointCount, 32);
  const TVec3 fwd{v.World.m[1][0], v.World.m[1][1], 0};
  for (float u : {0.0f, 1.0f})
    for (float w : {0.0f, 1.0f}) {
      TVec3 hit;
      ASSERT_TRUE(GridRayHitsLevel(p.ProjectorMatrix, u, w, 0.0f, hit)) << u << "," << w;
      const TVec3 rel = hit - v.Position;
      EXPECT_LT(Vec2Length(rel.x, rel.y), v.Far * 2.0f) << u << "," << w;
      if (Vec3Length(fwd) > 0.1f) {
        EXPECT_GT(rel.x * fwd.x + rel.y * fwd.y, -5.0f) << u << "," << w;
      }
      // The near point is in front of the projector's eye.
      const TVec3 n = ProjectGridPoint(p.ProjectorMatrix, u, w, -1.0f);
      EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.z));
    }
  // The centre of the grid hits the water in the camera's view.
  TVec3 centre;
  ASSERT_TRUE(GridRayHitsLevel(p.ProjectorMatrix, 0.5f, 0.5f, 0.0f, centre));
  TVec4 clip;
  Vec4Transform(Vec4FromVec3(centre, 1), v.ViewProjection, clip);
  EXPECT_GT(clip.w, 0.0f);
  EXPECT_LE(std::fabs(clip.x / clip.w), 1.2f);
  EXPECT_LE(std::fabs(clip.y / clip.w), 1.2f);
}

TEST(Projector, SpansTheVisibleWater) {
  ExpectGridOnVisibleWater(MakeView({0, 0, 10}, -20, 0));        // pitched down 20 degrees
  ExpectGridOnVisibleWater(MakeView({5, -3, 10}, -20, 15));      // rolled
  ExpectGridOnVisibleWater(MakeView({0, 0, 50}, -89.9f, 0));     // almost straight down
  ExpectGridOnVisibleWater(MakeView({0, 0, 300}, -60, 0));       // far above, all below horizon
}

TEST(Projector, SlabPointsLieInFrontOfTheProjector) {
  const TProjectorView v = MakeView({0, 0, 10}, -20, 0);
  const TProjectorResult p = UpdateProjector(v, kLevels);
  ASSERT_TRUE(p.Visible);
  // Points on the water ahead of the camera all have w > 0 in the projector's clip space.
  for (float y : {20.0f, 100.0f, 600.0f}) {
    TVec4 clip;
    Vec4Transform({0, y, 0, 1}, p.ProjectorViewProj, clip);
    EXPECT_GT(clip.w, 0.0f) << y;
  }
}

TEST(Projector, SkyOnlyDrawsNothing) {
  const TProjectorResult p = UpdateProjector(MakeView({0, 0, 10}, 60, 0, 50.0f), kLevels);
  EXPECT_FALSE(p.Visible);
  EXPECT_EQ(p.SlabPointCount, 0);
}

TEST(Projector, LowCameraLiftsTheProjector) {
  const TProjectorResult low = UpdateProjector(MakeView({0, 0, 0.5f}, -5, 0), kLevels);
  EXPECT_FLOAT_EQ(low.ProjectorWorld.m[3][2], kLevels.MaxLevel + 2.0f);
  const TProjectorResult high = UpdateProjector(MakeView({0, 0, 30}, -5, 0), kLevels);
  EXPECT_FLOAT_EQ(high.ProjectorWorld.m[3][2], 30.0f);
  ASSERT_TRUE(low.Visible);
}

// ---- Mirroring ----

TEST(Mirror, ReflectsTheEyeAtThePlane) {
  const TProjectorView v = MakeView({3, 4, 5}, -10, 0);
  const TMat4 camera = Mat4Multiply(CameraAxisSwap, v.World);
  const TMat4 m = MirrorCameraMatrix(camera, 0.0f + 0.1f);
  EXPECT_NEAR(m.m[3][2], -4.8f, 1e-5f);
  EXPECT_FLOAT_EQ(m.m[3][0], 3.0f);
  EXPECT_NEAR(Mat4Determinant(m), -1.0f, 1e-4f);
  // A camera below the plane mirrors to above it.
  TMat4 below = camera;
  below.m[3][2] = -2.0f;
  EXPECT_NEAR(MirrorCameraMatrix(below, 0.1f).m[3][2], 2.2f, 1e-5f);
  // The mirrored view maps the mirrored eye to the origin.
  const TMat4 view = MirroredView(camera, 0.1f);
  const TVec3 eye = Vec3TransformPoint({3, 4, -4.8f}, view);
  EXPECT_NEAR(Vec3Length(eye), 0.0f, 1e-4f);
}

// ---- Refraction predicate and water shadows ----

TEST(Refraction, OnlyObjectsReachingBelowTheLevel) {
  const TVec3 bmin{-1, -1, -1}, bmax{1, 1, 1};
  struct TCase {
    float z;
    float radius;
    bool expected;
  } cases[] = {
      {5.0f, 1.8f, false},   // entirely above
      {0.5f, 1.8f, true},    // dips in
      {-3.0f, 1.8f, true},   // submerged
      {1.2f, 1.8f, false},   // sphere reaches below, the box does not
  };
  for (const TCase& c : cases) {
    const TMat4 world = Mat4CreateTranslation({0, 0, c.z});
    EXPECT_EQ(ReachesBelowWater({0, 0, c.z}, c.radius, bmin, bmax, world, 0.0f), c.expected) << c.z;
  }
}

TEST(WaterShadow, ProjectionAlongTheSun) {
  const TVec3 sun = Vec3Normalized({1, 0, 1});
  // A unit cube standing on z 0..2 projects along the sun onto z = -1.
  const auto corners = WorldBoxCorners({0, 0, 0}, {1, 1, 2}, Mat4Identity);
  const TShadowRect r = ShadowRectangle(corners, sun, -1.0f);
  ASSERT_TRUE(r.Valid);
  // A point at height z lands at x - (z + 1) along the sun's horizontal direction.
  EXPECT_NEAR(r.MinX, 0.0f - 3.0f, 1e-4f);
  EXPECT_NEAR(r.MaxX, 1.0f - 1.0f, 1e-4f);
  EXPECT_NEAR(r.MinY, 0.0f, 1e-4f);
  EXPECT_NEAR(r.MaxY, 1.0f, 1e-4f);
  // Corners below the plane are raised first: a box under the plane projects to itself.
  const TShadowRect under = ShadowRectangle(WorldBoxCorners({0, 0, -5}, {1, 1, -3}, Mat4Identity), sun, -1.0f);
  ASSERT_TRUE(under.Valid);
  EXPECT_NEAR(under.MinX, 0.0f, 1e-4f);
  EXPECT_NEAR(under.MaxX, 1.0f, 1e-4f);
  // A sun on the horizon gives no rectangle instead of NaN.
  EXPECT_FALSE(ShadowRectangle(corners, {1, 0, 0}, -1.0f).Valid);
  EXPECT_TRUE(SunOnHorizon({0.7f, 0.7f, 0.0f}));
}

// ---- Simple water ----

TEST(SimpleWaterMaps, FlatFrameGivesStraightUpNormals) {
  const std::vector<float> flat(16, 0.5f);
  const std::vector<uint8_t> bytes = SimpleWaterNormalMap(flat, 4);
  ASSERT_EQ(bytes.size(), 48u);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    EXPECT_EQ(bytes[i], 128);
    EXPECT_EQ(bytes[i + 1], 128);
    EXPECT_EQ(bytes[i + 2], 255);
  }
  // A slope rising along +x tilts the normal towards -x; neighbours wrap around.
  std::vector<float> ramp(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ramp[static_cast<size_t>(x + y * 4)] = 0.05f * x;
  const std::vector<uint8_t> r = SimpleWaterNormalMap(ramp, 4);
  EXPECT_LT(r[1 * 3 + 0], 128);      // x = 1: an interior slope
  EXPECT_EQ(r[1 * 3 + 1], 128);
  EXPECT_GT(r[0 * 3 + 0], 128);      // x = 0: its left neighbour wraps to the top of the ramp
}

TEST(SimpleWaterMaps, FrameChoice) {
  EXPECT_EQ(SimpleWaterNormalMapFrames(16), (std::vector<int>{0, 4, 8, 12}));
  EXPECT_EQ(SimpleWaterNormalMapFrames(3), (std::vector<int>{0}));  // fewer than 4: one map
  EXPECT_EQ(SimpleWaterNormalMapFrames(10), (std::vector<int>{0, 5}));
  int a, b;
  SimpleWaterMapPair(2.25f, 4, a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  SimpleWaterMapPair(3.5f, 4, a, b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
  SimpleWaterMapPair(0.5f, 1, a, b);  // one map blended with itself
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_NEAR(AdvanceNormalMapPhase(3.5f, 1.0, 1.0f, 4), 0.5f, 1e-6f);
  EXPECT_NEAR(AdvanceNormalMapPhase(1.0f, 0.5, 2.0f, 4), 2.0f, 1e-6f);
}

}  // namespace

// The spray pool without GL: burst bookkeeping, the water-level time of each corner, the
// vertices written at the first update and freed after the burst's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/water/SprayParticles.h"
#include "engine/water/WaterBase.h"
#include "platform/Random.h"
#include "tests/engine/wakes/WakeTestSupport.h"

namespace {

class TStubClasses : public IGraphicClassBinder {
public:
  std::string looked;
  TRenderCase GetRenderCase() const override { return rcAboveWater; }
  void GetClassIndex(const std::string& c, const std::string& t, int& ci, int& ti) override {
    looked = c + "/" + t;
    ci = 3;
    ti = 1;
  }
  bool IsOpaque(TRenderCase, int, int) override { return false; }
  bool BeginClass(int, int) override { return true; }
  void EndClass() override {}
  void SetObject(IGeometry*) override {}
};

struct SprayTest : testing::Test {
  TStubClasses classes;
  // The material's attributes at 1..7 above water only.
  TSprayParticles spray{"spray", classes, [](int c, int t, TRenderCase rc, const std::string& name) {
                          if (c != 3 || t != 1 || rc != rcAboveWater) return -1;
                          for (int a = 0; a < TSprayParticles::AttribCount; ++a)
                            if (name == TSprayParticles::AttribNames[a]) return a + 1;
                          return -1;
                        }};
};

}  // namespace

TEST_F(SprayTest, CreationLooksUpTheMaterialAndStartsWithEveryBurstFree) {
  EXPECT_EQ(classes.looked, "Particles/SprayParticles");
  EXPECT_EQ(spray.GetClassIndex(), 3);
  EXPECT_EQ(spray.GetObjectTypeIndex(0), 1);
  EXPECT_EQ(SprayParticlesCount(), 1);
  for (int a = 0; a < TSprayParticles::AttribCount; ++a) {
    EXPECT_EQ(spray.AttribLocations[rcAboveWater][a], a + 1);
    EXPECT_EQ(spray.AttribLocations[rcReflection][a], -1);
  }
  EXPECT_EQ(spray.FreeTop, TSprayParticles::BurstCount);
  EXPECT_EQ(spray.Mesh.VertexCount(), 512);
  EXPECT_EQ(spray.Mesh.VertexSize(), 64);
  const float uv[4][2] = {{0, 0}, {0.25f, 0}, {0.25f, 1}, {0, 1}};
  for (int v : {0, 1, 2, 3, 508, 509, 510, 511}) {
    EXPECT_EQ(spray.Vertices()[v].Life, -1.0f);
    EXPECT_EQ(spray.Vertices()[v].U, uv[v % 4][0]);
    EXPECT_EQ(spray.Vertices()[v].V, uv[v % 4][1]);
  }
  EXPECT_EQ(spray.GetSortKey(), -1.0f);
  EXPECT_EQ(spray.GetTriangleCount(), 0);
}

TEST_F(SprayTest, The129thBurstAndBurstsThatCouldNeverEndAreRefused) {
  EXPECT_EQ(spray.NewBurst(1, -0.5f), nullptr);
  EXPECT_EQ(spray.NewBurst(1, std::nanf("")), nullptr);
  EXPECT_EQ(spray.NewBurst(1, INFINITY), nullptr);
  EXPECT_EQ(spray.FreeTop, TSprayParticles::BurstCount);
  for (int i = 0; i < TSprayParticles::BurstCount; ++i) ASSERT_NE(spray.NewBurst(1, 1), nullptr) << i;
  EXPECT_EQ(spray.NewBurst(1, 1), nullptr);
  EXPECT_EQ(spray.FreeTop, 0);
}

TEST(SprayLifeClamp, IsTheTimeTheCornerReachesTheWater) {
  struct Case {
    float z, vz, a, level, expected;
  };
  const float root = (-2.0f - std::sqrt(4.0f + 4.0f * 4.9f)) / (2.0f * -4.9f);  // about 0.70
  const Case cases[] = {
      {1, 2, -4.9f, 0, root},        // thrown up, falls back: the positive root
      {1, 2, 0, 0, 100000},          // no acceleration
      {1, 0, 1, 0, 100000},          // pushed up for ever: never back
      {0.5f, 0, -4.9f, 0.5f, 0},     // starts on the level
      // Under the level for good: hidden at once, not left to fall through the sea for the
      // burst's whole life.
      {-0.3f, 0.7f, -5, 0, 0},       // thrown from a trough too gently to rise over the level
      {-0.3f, -1, -5, 0, 0},         // thrown down from a trough
      {0.2f, -3, -5, 0.5f, 0},       // under it and falling at the start: both roots past
      {0.2f, 3, -5, 0.5f, (-3.0f - std::sqrt(9.0f - 20.0f * 0.3f)) / -10.0f},  // rises over it
      {1, -0.5f, 1, 0, 100000},      // pulled up before it gets down to it
  };
  for (const Case& c : cases) EXPECT_NEAR(SprayLifeClamp(c.z, c.vz, c.a, c.level), c.expected, 1e-5f) << c.z;
  EXPECT_GT(root, 0.69f);
  EXPECT_LT(root, 0.71f);
}

TEST_F(SprayTest, ABurstIsWrittenAgedAndFreedForReuse) {
  TFlatWater water;
  water.Level = 0.5f;
  SetCurrentWater(&water);
  RandSeed = 7;
  TSprayCorner* c = spray.NewBurst(0.8f, 0.5f);
  ASSERT_NE(c, nullptr);
  for (int k = 0; k < 4; ++k) c[k] = {{float(k), 0, 1.5f}, {0, 1, 2}, {0, 0, -4.9f}};
  c[3].HalfAcc = {0, 0, 0};
  const int burst = int((reinterpret_cast<TSprayBurst*>(reinterpret_cast<char*>(c) - offsetof(TSprayBurst, Corners))) -
                        spray.Bursts.data());
  spray.Update(0.1f);  // new: written whole at age 0
  const TSprayVertex* v = spray.Vertices() + burst * 4;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].Life, 0.0f);
    EXPECT_EQ(v[k].MaxLife, 0.5f);
    EXPECT_EQ(v[k].AlphaMult, 0.8f);
    EXPECT_EQ(v[k].Frame, v[0].Frame);
    EXPECT_EQ(v[k].X, float(k));
    EXPECT_EQ(v[k].Vstart[2], 2.0f);
  }
  EXPECT_TRUE(v[0].Frame == 0.0f || v[0].Frame == 0.25f || v[0].Frame == 0.5f || v[0].Frame == 0.75f);
  EXPECT_NEAR(v[0].LifeClamp, SprayLifeClamp(1.5f, 2, -4.9f, 0.5f), 1e-6f);
  EXPECT_EQ(v[3].LifeClamp, TSprayParticles::NoClamp);
  spray.Update(0.3f);
  EXPECT_FLOAT_EQ(v[0].Life, 0.3f);
  spray.Update(0.3f);  // held just past the life
  EXPECT_FLOAT_EQ(v[2].Life, 0.50001f);
  EXPECT_EQ(spray.FreeTop, TSprayParticles::BurstCount - 1);
  spray.Update(0.1f);  // past its life: free again
  EXPECT_EQ(spray.FreeTop, TSprayParticles::BurstCount);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].Life, -1.0f);
  EXPECT_EQ(spray.Bursts[size_t(burst)].MaxLife, -1.0f);
  EXPECT_EQ(spray.NewBurst(1, 1), c);  // the freed burst is the next one handed out
  // Down before its life is out: the whole quad has faded out when its first corner meets the
  // water (a quad half on the waves read as a pale sheet with straight edges), and the burst is
  // free again then; a corner that never falls has no say.
  const auto indexOf = [&](TSprayCorner* corners) {
    return int((reinterpret_cast<TSprayBurst*>(reinterpret_cast<char*>(corners) - offsetof(TSprayBurst, Corners))) -
               spray.Bursts.data());
  };
  {
    TSprayCorner* early = spray.NewBurst(0.8f, 5.0f);
    ASSERT_NE(early, nullptr);
    for (int k = 0; k < 4; ++k) early[k] = {{float(k), 0, 1.5f}, {0, 0, float(k)}, {0, 0, -4.9f}};
    early[3].HalfAcc = {0, 0, 0};
    const int index = indexOf(early);
    spray.Update(0.0f);
    const TSprayVertex* e = spray.Vertices() + index * 4;
    const float first = SprayLifeClamp(1.5f, 0, -4.9f, 0.5f);
    ASSERT_LT(first, 5.0f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(e[k].MaxLife, first) << k;
    EXPECT_FLOAT_EQ(spray.Bursts[size_t(index)].MaxLife, first);
  }
  // A corner thrown from a trough too gently to rise over the level is under the water for
  // good: it would reach down through the sea, so the burst ends at once and is free again.
  {
    const int free = spray.FreeTop;
    TSprayCorner* trough = spray.NewBurst(0.8f, 5.0f);
    ASSERT_NE(trough, nullptr);
    for (int k = 0; k < 4; ++k) trough[k] = {{float(k), 0, 0.45f}, {0, 0, 0}, {0, 0, 0}};
    trough[2] = {{2, 0, 0.3f}, {3, 0, 0.5f}, {0, 0, -5}};
    const int index = indexOf(trough);
    spray.Update(0.0f);
    const TSprayVertex* e = spray.Vertices() + index * 4;
    EXPECT_EQ(e[2].LifeClamp, 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e[k].MaxLife, 0.0f) << k;
    spray.Update(0.02f);
    EXPECT_EQ(spray.FreeTop, free);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e[k].Life, -1.0f) << k;
  }
  SetCurrentWater(nullptr);
}

TEST_F(SprayTest, DrawingWithoutGLStillAgesByTheFrameTime) {
  SetSprayFrameTimeSource([] { return 0.2; });
  TSprayCorner* c = spray.NewBurst(1, 1);
  for (int k = 0; k < 4; ++k) c[k] = {};
  spray.Draw(0);  // written
  spray.Draw(0);  // a second pass in the same frame ages it again
  SetSprayFrameTimeSource(nullptr);
  const TSprayBurst& b = *std::find_if(spray.Bursts.begin(), spray.Bursts.end(),
                                       [](const TSprayBurst& x) { return x.MaxLife == 1.0f; });
  EXPECT_FLOAT_EQ(b.Age, 0.2f);
}

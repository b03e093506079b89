// The shadow renderer's plain parts: the quality settings, the two ranges, and the light basis
// and projections each range is fitted with. No GL.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/EngineShaderSource.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/scene/Camera.h"
#include "platform/IniFile.h"
#include "tests/engine/shadows/ShadowsTestSupport.h"
#include "tests/support/TestEngineIni.h"

namespace {

void ExpectVec(const TVec3& actual, const TVec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ShadowsSettings, QualitySectionKeysAndDefaults) {
  struct Case {
    std::string text;
    TShadowsSettings expected;
  };
  TShadowsSettings defaults;
  TShadowsSettings high;
  high.qualitySection = "High";
  high.screenTextureSize = 1024;
  high.depthTextureSize = 2048;
  high.waterShadowsDisabled = true;
  high.preciseDepthTexture = true;
  high.blur = false;
  TShadowsSettings off = defaults;
  off.qualitySection = "Off";
  off.dynamicShadowsDisabled = true;
  const char* highSection =
      "[High]\nScreenTextureSize=1024\nDepthTextureSize=2048\nWaterShadowsDisabled=1\nPreciseDepthTexture=1\n"
      "Blur=0\n";
  const Case cases[] = {
      // No UseQuality: the quality section name is empty, every key takes its default, even
      // with a populated section in the file.
      {highSection, defaults},
      {"[Shadows]\nUseQuality=High\n[High]\n", [] { TShadowsSettings s; s.qualitySection = "High"; return s; }()},
      {std::string("[Shadows]\nUseQuality=High\n") + highSection, high},
      {"[Shadows]\nUseQuality=Off\n[Off]\nDynamicShadowsDisabled=1\n", off},
  };
  for (const Case& c : cases) {
    TTestEngineIni file(c.text);
    auto ini = file.Open();
    TShadowsSettings s = TShadowsSettings::Read(*ini);
    s.ReadInitKeys(*ini);
    const TShadowsSettings& e = c.expected;
    EXPECT_EQ(s.qualitySection, e.qualitySection) << c.text;
    EXPECT_EQ(s.screenTextureSize, e.screenTextureSize) << c.text;
    EXPECT_EQ(s.depthTextureSize, e.depthTextureSize) << c.text;
    EXPECT_EQ(s.dynamicShadowsDisabled, e.dynamicShadowsDisabled) << c.text;
    EXPECT_EQ(s.waterShadowsDisabled, e.waterShadowsDisabled) << c.text;
    EXPECT_EQ(s.preciseDepthTexture, e.preciseDepthTexture) << c.text;
    EXPECT_EQ(s.blur, e.blur) << c.text;
  }
}

TEST(ShadowsRanges, NearPlaneToTwentyFiveThenToSixty) {
  const auto ranges = TShadowsRenderer::Ranges(1.0f);
  EXPECT_EQ(ranges[0], (TVec2{1.0f, 25.0f}));
  EXPECT_EQ(ranges[1], (TVec2{25.0f, 60.0f}));
}

// With dynamic shadows off nothing is made or drawn, and the materials are built without the
// shadows define; the engine's values come from the renderer's settings.
TEST(ShadowsDisabled, NoTargetsNoPassesNoDefine) {
  class TNoHost : public IIdleHost {
  public:
    void SetIdleHandler(std::function<void(bool&)>) override {}
    bool HasIdleHandler() const override { return false; }
    void RunMessageLoop() override {}
  };
  class TStillClock : public IFrameClock {
  public:
    int64_t Counter() override { return 0; }
    int64_t Frequency() override { return 1000000; }
  };
  for (bool disabled : {true, false}) {
    TTestEngineIni file(std::string("[Shadows]\nUseQuality=Q\n[Q]\nDepthTextureSize=256\nWaterShadowsDisabled=1\n") +
                        "DynamicShadowsDisabled=" + (disabled ? "1" : "0") + "\n");
    TNoHost host;
    TEngine engine(file.Open(), &host, std::make_unique<TStillClock>());
    TShadowsRenderer* shadows = engine.ShadowsRenderer();
    ASSERT_NE(shadows, nullptr);
    // Without GL Initialize makes nothing either way; disabled it must not even try.
    if (disabled) shadows->Initialize(engine.EngineIni(), "");
    EXPECT_FALSE(shadows->Initialized());
    TCamera camera;
    AimCamera(camera, {0, -10, 5}, {0, 0, 0});
    shadows->Render(camera, {});
    shadows->BindDepthTexture();
    shadows->BindScreenShadows();

    TEngineShaderSource source(engine);
    TEngineShaderParamManager params(&source);
    TStringArr defines;
    params.GetDefines(defines);
    const TStringArr expected =
        disabled ? TStringArr{"_EngDef_ShadowsDepthTextureSize 256.0", "_EngDef_ShadowsScreenTextureSize 512.0"}
                 : TStringArr{"_EngDef_ShadowsEnabled 1", "_EngDef_ShadowsDepthTextureSize 256.0",
                              "_EngDef_ShadowsScreenTextureSize 512.0"};
    EXPECT_EQ(defines, expected);
  }
}

class ShadowsSetupRange : public testing::Test {
protected:
  void SetUp() override {
    ini_ = file_.Open();
    shadows_ = std::make_unique<TShadowsRenderer>(*ini_);
    camera_.SetAspect(4.0f / 3.0f);
    AimCamera(camera_, {3, -12, 8}, {-2, 5, 0});
  }
  TTestEngineIni file_;
  std::unique_ptr<TIniFile> ini_;
  std::unique_ptr<TShadowsRenderer> shadows_;
  TCamera camera_;
};

TEST_F(ShadowsSetupRange, OverheadSunLooksStraightDown) {
  shadows_->SetSunVector({0, 0, 1, 0});
  ASSERT_TRUE(shadows_->SetupRange(camera_, 1.0f, 25.0f));
  const TMat4& B = shadows_->LightBasis();
  ExpectVec(B.Row(0), {1, 0, 0});
  ExpectVec(B.Row(1), {0, 1, 0});
  ExpectVec(B.Row(2), {0, 0, -1});
  EXPECT_EQ(shadows_->RangeNearFar(), (TVec2{1.0f, 25.0f}));
}

// For any sun: an orthonormal basis whose Z points away from the sun, centred on the slice,
// and projections that hold the whole slice (the selection box reaching far toward the sun).
TEST_F(ShadowsSetupRange, AnySunFitsTheSliceIntoTheUnitCube) {
  const TVec4 suns[] = {{0, 0, 1, 0},     {0, 0, -1, 0},   {1, 0, 0, 0},       {0.3f, -0.5f, 0.8f, 0},
                        {-1, -2, 0.1f, 0}, {0, 1e-9f, 1, 0}, {5, 5, 5, 0},       {0.2f, 0.1f, -1, 0}};
  const TVec2 ranges[] = {{1.0f, 25.0f}, {25.0f, 60.0f}, {0.1f, 25.0f}};
  for (const TVec4& sun : suns) {
    for (const TVec2& range : ranges) {
      SCOPED_TRACE(testing::Message() << "sun " << sun.x << "," << sun.y << "," << sun.z << " range " << range.x);
      shadows_->SetSunVector(sun);
      ASSERT_TRUE(shadows_->SetupRange(camera_, range.x, range.y));
      const TMat4& B = shadows_->LightBasis();
      const TVec3 X = B.Row(0), Y = B.Row(1), Z = B.Row(2);
      for (const TVec3& axis : {X, Y, Z}) EXPECT_NEAR(Vec3Length(axis), 1.0f, 1e-5f);
      EXPECT_NEAR(Vec3Dot(X, Y), 0.0f, 1e-5f);
      EXPECT_NEAR(Vec3Dot(Y, Z), 0.0f, 1e-5f);
      EXPECT_NEAR(Vec3Dot(Z, X), 0.0f, 1e-5f);
      ExpectVec(Z, Vec3Scale(Vec3Normalized(Vec3FromVec4(sun)), -1.0f));

      TVec3 lo = shadows_->SliceCorners()[0], hi = lo;
      for (const TVec3& corner : shadows_->SliceCorners()) {
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], corner[k]);
          hi[k] = std::max(hi[k], corner[k]);
        }
        const float depthDistance = Vec3Length(Vec3Sub(corner, camera_.GetWorldPosition()));
        EXPECT_GE(depthDistance, range.x * 0.999f);
        for (const TMat4& projection : {shadows_->DepthProjection(), shadows_->SelectionProjection()}) {
          TVec4 clip;
          Vec4Transform(Vec4FromVec3(corner, 1), Mat4Multiply(shadows_->LightView(), projection), clip);
          EXPECT_NEAR(clip.w, 1.0f, 1e-6f);
          for (int k = 0; k < 3; ++k) {
            EXPECT_GE(clip[k], -1.0001f);
            EXPECT_LE(clip[k], 1.0001f);
          }
        }
      }
      ExpectVec(B.Translation(), Vec3Scale(Vec3Add(lo, hi), 0.5f), 1e-3f);
      // The light view-projection the materials get is the depth map's.
      EXPECT_EQ(shadows_->LightViewProjMatrix(), Mat4Multiply(shadows_->LightView(), shadows_->DepthProjection()));
    }
  }
}

// The slice is the camera's frustum between the range's planes: its corners lie at the range's
// distances along the view direction.
TEST_F(ShadowsSetupRange, SliceCornersLieOnTheRangePlanes) {
  ASSERT_TRUE(shadows_->SetupRange(camera_, 25.0f, 60.0f));
  const TVec3 eye = camera_.GetWorldPosition();
  const TVec3 forward = camera_.GetWorldAxisY();
  int nearCount = 0, farCount = 0;
  for (const TVec3& corner : shadows_->SliceCorners()) {
    const float along = Vec3Dot(Vec3Sub(corner, eye), forward);
    if (std::fabs(along - 25.0f) < 1e-2f) ++nearCount;
    if (std::fabs(along - 60.0f) < 3e-2f) ++farCount;
  }
  EXPECT_EQ(nearCount, 4);
  EXPECT_EQ(farCount, 4);
}

// A projection that is not finite (no field of view) or a sun of zero length leaves the range
// unset: Render then skips its passes.
TEST_F(ShadowsSetupRange, UnusableCameraOrSunSkipsTheRange) {
  ASSERT_TRUE(shadows_->SetupRange(camera_, 1.0f, 25.0f));
  const TMat4 before = shadows_->LightViewProjMatrix();
  TCamera flat;
  flat.SetFovY(0.0f);
  AimCamera(flat, {0, -10, 5}, {0, 0, 0});
  EXPECT_FALSE(shadows_->SetupRange(flat, 25.0f, 60.0f));
  shadows_->SetSunVector({0, 0, 0, 0});
  EXPECT_FALSE(shadows_->SetupRange(camera_, 25.0f, 60.0f));
  EXPECT_EQ(shadows_->LightViewProjMatrix(), before);
  EXPECT_EQ(shadows_->RangeNearFar(), (TVec2{1.0f, 25.0f}));
}

}  // namespace

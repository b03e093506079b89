// Engine shader parameters without GL: names, define lines and the values computed from an
// object's world matrix.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/EngineShaderParams.h"
#include "platform/Exception.h"
#include "tests/engine/shaders/ShaderTestSupport.h"

namespace {
// Compares component by component with a 1e-5 tolerance, because the values come out of float
// matrix products and normalisation.
void ExpectVec3(const TVec3& a, const TVec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

TEST(EngineShaderNames, LowerCasedLookupAndMessages) {
  // Look-ups ignore letter case, so mixed-case and all-lower-case names map to the same
  // enumerators.
  EXPECT_EQ(StrToEngineUniform("CameraMatrix"), euCameraMatrix);
  EXPECT_EQ(StrToEngineUniform("worldcamerapos"), euWorldCameraPos);
  EXPECT_EQ(StrToEngineUniform("WaterWaveHeight"), euWaterWaveHeight);
  EXPECT_EQ(StrToObjUniform("ObjectWaterShadowMatrix"), ouObjectWaterShadowMatrix);
  EXPECT_EQ(StrToObjUniform("objectgamematalpha"), ouObjectGameMatAlpha);
  // The map name "EnvDepthTexture" is expected to give emDepthTexture.
  EXPECT_EQ(StrToEngineMap("EnvDepthTexture"), emDepthTexture);
  EXPECT_STREQ(EngineUniformName(euShadowFallOffNearFar), "Eng_ShadowFallOffNearFar");
  EXPECT_STREQ(ObjUniformName(ouObjectLightViewProjMatrix), "Eng_ObjectLightViewProjMatrix");

  struct Bad {
    std::function<void()> call;
    const char* message;
  };
  // Each entry is a failing look-up paired with the exact message its exception carries.
  const Bad bad[] = {
      {[] { StrToEngineUniform("camera"); }, "StrToEngineUniform: unknown engine uniform name \"camera\""},
      {[] { StrToObjUniform("cameramatrix"); }, "StrToEngineUniform: unknown object uniform name \"cameramatrix\""},
      {[] { StrToEngineMap("envsky"); }, "StrToEngineMap: unknown engine cubemap name \"envsky\""},
  };
  // ADD_FAILURE runs only when the call returns normally. The thrown object must be the base
  // Exception class itself, as ClassName shows.
  for (const Bad& b : bad) {
    try {
      b.call();
      ADD_FAILURE() << b.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), b.message);
    }
  }
}

TEST(EngineShaderParams, DefineLinesFollowTheShadowSwitches) {
  struct Case {
    bool shadowsOff, waterShadowsOff;
    TStringArr lines;
  };
  const Case cases[] = {
      {false, false,
       {"_EngDef_ShadowsEnabled 1", "_EngDef_WaterShadowsEnabled 1", "_EngDef_ShadowsDepthTextureSize 1024.0",
        "_EngDef_ShadowsScreenTextureSize 512.0"}},
      {false, true,
       {"_EngDef_ShadowsEnabled 1", "_EngDef_ShadowsDepthTextureSize 1024.0", "_EngDef_ShadowsScreenTextureSize 512.0"}},
      {true, true, {"_EngDef_ShadowsDepthTextureSize 1024.0", "_EngDef_ShadowsScreenTextureSize 512.0"}},
  };
  // The fake source switches shadows and water shadows independently, and the two texture-size
  // lines appear in every case. The "left over" line disappears, which shows that GetDefines
  // replaces the array rather than appending to it.
  for (const Case& c : cases) {
    TFakeParamSource source;
    source.shadowsOff = c.shadowsOff;
    source.waterShadowsOff = c.waterShadowsOff;
    TEngineShaderParamManager params(&source);
    TStringArr lines{"left over"};
    params.GetDefines(lines);
    EXPECT_EQ(lines, c.lines);
  }
  // Without a source every subsystem is absent: shadows off, default sizes.
  TEngineShaderParamManager neutral;
  TStringArr lines;
  neutral.GetDefines(lines);
  EXPECT_EQ(lines, (TStringArr{"_EngDef_ShadowsDepthTextureSize 1024.0", "_EngDef_ShadowsScreenTextureSize 512.0"}));
}

TEST(EngineShaderParams, OneManagerAtATime) {
  TEngineShaderParamManager first;
  EXPECT_EQ(EngineShaderParams(), &first);
  // A second manager fails an assertion while the first one exists, and the global pointer keeps
  // pointing at the first.
  EXPECT_THROW(TEngineShaderParamManager second, EAssertionFailed);
  EXPECT_EQ(EngineShaderParams(), &first);
}

TEST(EngineShaderParams, ObjectSpaceSunAndCamera) {
  TFakeParamSource source;
  TEngineShaderParamManager params(&source);
  // A quarter turn about Z: the object's X axis points along world Y.
  const TMat4 turned{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // The second row of turned is the object's Y axis, (-1,0,0) in world space, so a sun along world
  // +X reads as (0,-1,0) locally.
  source.sun = {1, 0, 0, 0};
  ExpectVec3(params.LocalLighting(turned), {0, -1, 0});
  // The sun direction is normalised, so (0,0,5) gives (0,0,1), and a translation does not change a
  // direction.
  source.sun = {0, 0, 5, 0};
  ExpectVec3(params.LocalLighting(Mat4CreateTranslation({3, 4, 5})), {0, 0, 1});
  // No sun at all stays finite.
  source.sun = {};
  ExpectVec3(params.LocalLighting(turned), {0, 0, 0});

  // The camera position is taken into object space. (10,20,30) minus the translation (1,2,3) gives
  // (9,18,27). For the turn, the dot products with the axes (0,1,0), (-1,0,0) and (0,0,1) give
  // (20,-10,30).
  source.cameraPos = {10, 20, 30};
  ExpectVec3(params.LocalCameraPos(Mat4CreateTranslation({1, 2, 3})), {9, 18, 27});
  ExpectVec3(params.LocalCameraPos(turned), {20, -10, 30});
}

TEST(EngineShaderParams, WaterShadowProjectionLandsOnThePlaneAlongTheSun) {
  struct Case {
    TVec3 sun;
    float h;
    TVec3 point;
  };
  const Case cases[] = {
      {{0, 0, 1}, 2.0f, {3, 4, 10}}, {{0, 0, 1}, -1.0f, {-7, 0.5f, 0}}, {{1, 2, 4}, 0.5f, {3, -2, 6}},
      {{-0.3f, 0.4f, 0.8f}, 1.25f, {10, 20, -3}},
  };
  // WaterShadowProjection works in homogeneous coordinates, so the result is divided by w before
  // its height is compared with h.
  for (const Case& c : cases) {
    TVec4 r;
    Vec4Transform(Vec4FromVec3(c.point, 1), WaterShadowProjection(c.sun, c.h), r);
    const TVec3 landed{r.x / r.w, r.y / r.w, r.z / r.w};
    EXPECT_NEAR(landed.z, c.h, 1e-5f);
    // The point moved along the sun direction: the offset is parallel to it.
    const TVec3 offset = Vec3Sub(landed, c.point);
    // This is the cross product of the offset and the sun direction; a zero result means the point
    // moved along the sun.
    const TVec3 cross{offset.y * c.sun.z - offset.z * c.sun.y, offset.z * c.sun.x - offset.x * c.sun.z,
                      offset.x * c.sun.y - offset.y * c.sun.x};
    ExpectVec3(cross, {0, 0, 0});
  }
  // Straight down: x and y stay, and the water's texture matrix follows the projection.
  TFakeParamSource source;
  TEngineShaderParamManager params(&source);
  // With the fake source's overhead sun, the point (3,4,9) lands at height 0.75 and keeps x and y.
  // The water texture translation then adds 100 to x, which gives (103,4,0.75).
  source.waveHeight = 0.75f;
  source.waterTexture = Mat4CreateTranslation({100, 0, 0});
  TVec4 r;
  Vec4Transform({3, 4, 9, 1}, params.ObjectWaterShadowMatrix(Mat4Identity), r);
  EXPECT_FLOAT_EQ(r.x / r.w, 103);
  EXPECT_FLOAT_EQ(r.y / r.w, 4);
  EXPECT_FLOAT_EQ(r.z / r.w, 0.75f);
}

TEST(EngineShaderParams, UniformsTheObjectSetsItselfAreRefused) {
  TEngineShaderParamManager params;
  TShaderProgramObject program;  // never built: the refusal comes before any GL call
  // The object sets these uniforms itself, so the manager throws EEngineError for each of them
  // before it touches the unbuilt program.
  for (TObjUniform u : {ouBones, ouObjID, ouObjectGameMatAnim, ouObjectGameMatAlpha}) {
    try {
      params.SetObjectUniform(u, program, Mat4Identity);
      ADD_FAILURE() << int(u);
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "TEngineUniformManager.SetObjectUniform: unhandled uniform");
    }
  }
  // The cast values 12 and 5 are expected to be refused with EEngineError as well.
  EXPECT_THROW(params.SetUniform(static_cast<TEngineUniform>(12), program), EEngineError);
  EXPECT_THROW(params.SetMap(static_cast<TEngineMap>(5), true), EEngineError);
}

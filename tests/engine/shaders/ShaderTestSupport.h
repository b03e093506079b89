/*
 * A fake for the engine's shader parameter interface, in which every override hands back the
 * public field of the matching role, so a test sets a field and then reads it through the engine.
 * The two depth-texture calls bind nothing and only count into depthBinds and depthUnbinds. With
 * no changes, shadows are off, the sun points straight up, the depth size is 1024 and the screen
 * size is 512.
 */
#pragma once
// A parameter source with settable values, shared by the shader tests.
#include "engine/render/EngineShaderParams.h"

class TFakeParamSource : public TNeutralShaderParamSource {
public:
  TMat4 cameraMatrix = Mat4Identity;
  TVec3 cameraPos{};
  TVec4 sun{0, 0, 1, 0};
  float level = 0, range = 0, waveHeight = 0;
  TVec4 deepColor{};
  float deepVisibility = 0;
  TMat4 waterTexture = Mat4Identity;
  bool shadowsOff = true, waterShadowsOff = true;
  float depthSize = 1024, screenSize = 512;
  TVec2 nearFar{}, fallOff{};
  TMat4 lightViewProj = Mat4Identity;
  // Both counters start at zero and nothing here resets them, so a test reading them sees every
  // call made since construction.
  int depthBinds = 0, depthUnbinds = 0;

  TMat4 CameraMatrix() override { return cameraMatrix; }
  TVec3 CameraWorldPos() override { return cameraPos; }
  TVec4 SunVector() override { return sun; }
  float WaterLevel() override { return level; }
  float WaterWaveRange() override { return range; }
  TVec4 WaterDeepColor() override { return deepColor; }
  float WaterDeepVisibility() override { return deepVisibility; }
  // The position is ignored, so every point gets the same waveHeight.
  float WaveHeight(const TVec3&) override { return waveHeight; }
  TMat4 WaterShadowTextureMatrix() override { return waterTexture; }
  bool DynamicShadowsDisabled() override { return shadowsOff; }
  bool WaterShadowsDisabled() override { return waterShadowsOff; }
  float ShadowDepthTextureSize() override { return depthSize; }
  float ShadowScreenTextureSize() override { return screenSize; }
  TVec2 ShadowNearFar() override { return nearFar; }
  TVec2 ShadowFallOffNearFar() override { return fallOff; }
  TMat4 LightViewProjMatrix() override { return lightViewProj; }
  void BindDepthTexture() override { ++depthBinds; }
  void UnbindDepthTexture() override { ++depthUnbinds; }
};

#pragma once
// The engine's values for material programs: the camera drawn from, the sun (from the shadows
// renderer when there is one), the water (the current water; deep colour, visibility, the
// water-shadow matrix and the screen height map only from the projected-grid water) and the
// shadows; neutral values for what the engine lacks.
#include "engine/render/EngineShaderParams.h"

class TEngine;

class TEngineShaderSource : public TNeutralShaderParamSource {
public:
  explicit TEngineShaderSource(TEngine& engine) : engine_(engine) {}
  TMat4 CameraMatrix() override;
  TVec3 CameraWorldPos() override;

  // Sun and water.
  TVec4 SunVector() override;
  float WaterLevel() override;
  float WaterWaveRange() override;
  TVec4 WaterDeepColor() override;
  float WaterDeepVisibility() override;
  float WaveHeight(const TVec3& point) override;
  TMat4 WaterShadowTextureMatrix() override;
  void BindCaustic() override;
  void BindWaterHeightMap() override;
  void UnbindWaterHeightMap() override;
  // The sun as the shadows renderer has it; the shadow settings, ranges and maps.
  bool DynamicShadowsDisabled() override;
  bool WaterShadowsDisabled() override;
  float ShadowDepthTextureSize() override;
  float ShadowScreenTextureSize() override;
  TVec2 ShadowNearFar() override;
  TVec2 ShadowFallOffNearFar() override;
  TMat4 LightViewProjMatrix() override;
  void BindDepthTexture() override;
  void UnbindDepthTexture() override;
  void BindScreenShadows() override;
  void UnbindScreenShadows() override;

private:
  TEngine& engine_;
};

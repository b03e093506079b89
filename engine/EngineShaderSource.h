#pragma once
// The engine's values for material programs: the camera drawn from, the sun and the shadows;
// the water gives neutral values until it takes its place here.
#include "engine/render/EngineShaderParams.h"

class TEngine;

class TEngineShaderSource : public TNeutralShaderParamSource {
public:
  explicit TEngineShaderSource(TEngine& engine) : engine_(engine) {}
  TMat4 CameraMatrix() override;
  TVec3 CameraWorldPos() override;

  // The sun as the shadows renderer has it; the shadow settings, ranges and maps.
  TVec4 SunVector() override;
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

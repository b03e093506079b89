#pragma once
// The engine's values for material programs: the camera drawn from, the sun and the water (the
// current water; deep colour, visibility, the water-shadow matrix and the screen height map only
// from the projected-grid water); the shadows (the water-shadow switch among them) give neutral
// values until they take their place here.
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

private:
  TEngine& engine_;
};

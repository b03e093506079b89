#pragma once
// The engine's values for material programs: the camera drawn from, the environment's sun and
// water level; the rest of the water and the shadows give neutral values until those
// subsystems take their place here.
#include "engine/render/EngineShaderParams.h"

class TEngine;

class TEngineShaderSource : public TNeutralShaderParamSource {
public:
  explicit TEngineShaderSource(TEngine& engine) : engine_(engine) {}
  TMat4 CameraMatrix() override;
  TVec3 CameraWorldPos() override;
  TVec4 SunVector() override;
  float WaterLevel() override;
  float WaterWaveRange() override;

private:
  TEngine& engine_;
};

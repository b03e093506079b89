#pragma once
// The engine's values for material programs: the camera drawn from; the sun, the water and
// the shadows give neutral values until those subsystems take their place here.
#include "engine/render/EngineShaderParams.h"

class TEngine;

class TEngineShaderSource : public TNeutralShaderParamSource {
public:
  explicit TEngineShaderSource(TEngine& engine) : engine_(engine) {}
  TMat4 CameraMatrix() override;
  TVec3 CameraWorldPos() override;

private:
  TEngine& engine_;
};

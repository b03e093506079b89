#include "engine/EngineShaderSource.h"

#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/water/Water.h"

TMat4 TEngineShaderSource::CameraMatrix() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetCameraMatrix() : TNeutralShaderParamSource::CameraMatrix();
}

TVec3 TEngineShaderSource::CameraWorldPos() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetWorldPosition() : TNeutralShaderParamSource::CameraWorldPos();
}

// ---- Sun and water ----

namespace {
TProjGridWater* GridWater() { return dynamic_cast<TProjGridWater*>(CurrentWater()); }
}  // namespace

TVec4 TEngineShaderSource::SunVector() { return Vec4FromVec3(WaterSurroundings().SunDirection, 0.0f); }

float TEngineShaderSource::WaterLevel() {
  TWaterBase* water = CurrentWater();
  return water ? water->Level : TNeutralShaderParamSource::WaterLevel();
}

float TEngineShaderSource::WaterWaveRange() {
  TWaterBase* water = CurrentWater();
  return water ? water->WaveRange : TNeutralShaderParamSource::WaterWaveRange();
}

TVec4 TEngineShaderSource::WaterDeepColor() {
  TProjGridWater* water = GridWater();
  if (!water) return TNeutralShaderParamSource::WaterDeepColor();
  const TColorRGBA& c = water->DeepColor;
  return {c.r, c.g, c.b, c.a};
}

float TEngineShaderSource::WaterDeepVisibility() {
  TProjGridWater* water = GridWater();
  return water ? water->DeepVisibility : TNeutralShaderParamSource::WaterDeepVisibility();
}

float TEngineShaderSource::WaveHeight(const TVec3& point) {
  TWaterBase* water = CurrentWater();
  return water ? water->GetWaveHeight(point, false) : TNeutralShaderParamSource::WaveHeight(point);
}

TMat4 TEngineShaderSource::WaterShadowTextureMatrix() {
  TProjGridWater* water = GridWater();
  if (!water) return TNeutralShaderParamSource::WaterShadowTextureMatrix();
  TMat4 m;
  water->GetWaterTexMatrix(m);
  return m;
}

void TEngineShaderSource::BindCaustic() {
  TProjGridWater* water = GridWater();
  if (water && water->Initialized())
    water->BindWaveHeightMap();
  else
    TNeutralShaderParamSource::BindCaustic();
}

// Without reflections the water raises its error: a material asking for the map then is a
// data fault the log should show.
void TEngineShaderSource::BindWaterHeightMap() {
  TProjGridWater* water = GridWater();
  if (water && water->Initialized())
    water->BindScreenHeightMap();
  else
    TNeutralShaderParamSource::BindWaterHeightMap();
}

void TEngineShaderSource::UnbindWaterHeightMap() {
  if (TProjGridWater* water = GridWater()) water->UnbindScreenHeightMap();
}

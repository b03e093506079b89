#include "engine/EngineShaderSource.h"

#include "engine/Engine.h"
#include "engine/environment/Nature.h"
#include "engine/scene/Camera.h"
#include "engine/water/WaterBase.h"

TMat4 TEngineShaderSource::CameraMatrix() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetCameraMatrix() : TNeutralShaderParamSource::CameraMatrix();
}

TVec3 TEngineShaderSource::CameraWorldPos() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetWorldPosition() : TNeutralShaderParamSource::CameraWorldPos();
}

TVec4 TEngineShaderSource::SunVector() {
  TNature* nature = engine_.Environment();
  return nature ? nature->SunDirection : TNeutralShaderParamSource::SunVector();
}

float TEngineShaderSource::WaterLevel() {
  TWaterBase* water = engine_.Environment() ? engine_.Environment()->Water() : nullptr;
  return water ? water->Level : TNeutralShaderParamSource::WaterLevel();
}

float TEngineShaderSource::WaterWaveRange() {
  TWaterBase* water = engine_.Environment() ? engine_.Environment()->Water() : nullptr;
  return water ? water->WaveRange : TNeutralShaderParamSource::WaterWaveRange();
}

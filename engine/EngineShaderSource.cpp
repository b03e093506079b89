#include "engine/EngineShaderSource.h"

#include "engine/Engine.h"
#include "engine/scene/Camera.h"

TMat4 TEngineShaderSource::CameraMatrix() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetCameraMatrix() : TNeutralShaderParamSource::CameraMatrix();
}

TVec3 TEngineShaderSource::CameraWorldPos() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetWorldPosition() : TNeutralShaderParamSource::CameraWorldPos();
}

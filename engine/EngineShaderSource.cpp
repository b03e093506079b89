#include "engine/EngineShaderSource.h"

#include "engine/Engine.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/scene/Camera.h"

TMat4 TEngineShaderSource::CameraMatrix() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetCameraMatrix() : TNeutralShaderParamSource::CameraMatrix();
}

TVec3 TEngineShaderSource::CameraWorldPos() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetWorldPosition() : TNeutralShaderParamSource::CameraWorldPos();
}

// ---- Sun and shadows: neutral values while the engine has no shadows renderer ----------------

TVec4 TEngineShaderSource::SunVector() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->SunVector() : TNeutralShaderParamSource::SunVector();
}

bool TEngineShaderSource::DynamicShadowsDisabled() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->Settings().dynamicShadowsDisabled : TNeutralShaderParamSource::DynamicShadowsDisabled();
}

bool TEngineShaderSource::WaterShadowsDisabled() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->Settings().waterShadowsDisabled : TNeutralShaderParamSource::WaterShadowsDisabled();
}

float TEngineShaderSource::ShadowDepthTextureSize() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? float(s->Settings().depthTextureSize) : TNeutralShaderParamSource::ShadowDepthTextureSize();
}

float TEngineShaderSource::ShadowScreenTextureSize() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? float(s->Settings().screenTextureSize) : TNeutralShaderParamSource::ShadowScreenTextureSize();
}

TVec2 TEngineShaderSource::ShadowNearFar() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->RangeNearFar() : TNeutralShaderParamSource::ShadowNearFar();
}

TVec2 TEngineShaderSource::ShadowFallOffNearFar() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->FallOffNearFar() : TNeutralShaderParamSource::ShadowFallOffNearFar();
}

TMat4 TEngineShaderSource::LightViewProjMatrix() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  return s ? s->LightViewProjMatrix() : TNeutralShaderParamSource::LightViewProjMatrix();
}

void TEngineShaderSource::BindDepthTexture() {
  if (TShadowsRenderer* s = engine_.ShadowsRenderer()) s->BindDepthTexture();
}

void TEngineShaderSource::UnbindDepthTexture() {
  if (TShadowsRenderer* s = engine_.ShadowsRenderer()) s->UnbindDepthTexture();
}

void TEngineShaderSource::BindScreenShadows() {
  if (TShadowsRenderer* s = engine_.ShadowsRenderer()) s->BindScreenShadows();
}

void TEngineShaderSource::UnbindScreenShadows() {
  if (TShadowsRenderer* s = engine_.ShadowsRenderer()) s->UnbindScreenShadows();
}

/*
 * Answers shader parameter queries from the engine's live state: the camera, the current water and
 * the shadows renderer. Each query looks up its source again on every call, so the values follow
 * camera, water or shadow changes. When the source is absent, most queries return the
 * TNeutralShaderParamSource value. Values that only the projected-grid water has also fall back
 * when the current water is another kind. A bind that finds no source either uses the neutral
 * binding or does nothing.
 */
#include "engine/EngineShaderSource.h"

#include "engine/Engine.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/water/Water.h"

TMat4 TEngineShaderSource::CameraMatrix() {
  // With no camera set, for example after the scene holding it was freed, the neutral source's
  // matrix is used.
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetCameraMatrix() : TNeutralShaderParamSource::CameraMatrix();
}

TVec3 TEngineShaderSource::CameraWorldPos() {
  TCamera* camera = engine_.Camera();
  return camera ? camera->GetWorldPosition() : TNeutralShaderParamSource::CameraWorldPos();
}

// ---- Sun and water ----

namespace {
// Null both when there is no current water and when the current water is not a projected grid. The
// grid-only queries below then return neutral values.
TProjGridWater* GridWater() { return dynamic_cast<TProjGridWater*>(CurrentWater()); }
}  // namespace

float TEngineShaderSource::WaterLevel() {
  // Level and WaveRange belong to every water base, so any kind of water answers here.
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
  // The colour's r, g, b, a become the vector's components in that order.
  return {c.r, c.g, c.b, c.a};
}

float TEngineShaderSource::WaterDeepVisibility() {
  TProjGridWater* water = GridWater();
  return water ? water->DeepVisibility : TNeutralShaderParamSource::WaterDeepVisibility();
}

float TEngineShaderSource::WaveHeight(const TVec3& point) {
  TWaterBase* water = CurrentWater();
  // Samples the current water at the given point. Without water, the neutral source decides the
  // height.
  return water ? water->GetWaveHeight(point, false) : TNeutralShaderParamSource::WaveHeight(point);
}

TMat4 TEngineShaderSource::WaterShadowTextureMatrix() {
  TProjGridWater* water = GridWater();
  if (!water) return TNeutralShaderParamSource::WaterShadowTextureMatrix();
  TMat4 m;
  // The water fills the matrix through the out parameter, overwriting the default-constructed
  // value.
  water->GetWaterTexMatrix(m);
  return m;
}

void TEngineShaderSource::BindCaustic() {
  TProjGridWater* water = GridWater();
  // A grid water that exists but is not yet initialized counts as no water, so the neutral binding
  // is used instead of its wave height map.
  if (water && water->Initialized())
    water->BindWaveHeightMap();
  else
    TNeutralShaderParamSource::BindCaustic();
}

// Without reflections the water raises its error: a material asking for the map then is a
// data fault the log should show.
void TEngineShaderSource::BindWaterHeightMap() {
  // Uses the same Initialized check as BindCaustic, but binds the screen-space height map.
  TProjGridWater* water = GridWater();
  if (water && water->Initialized())
    water->BindScreenHeightMap();
  else
    TNeutralShaderParamSource::BindWaterHeightMap();
}

void TEngineShaderSource::UnbindWaterHeightMap() {
  // Without grid water this does nothing, and the neutral source is not asked to unbind.
  if (TProjGridWater* water = GridWater()) water->UnbindScreenHeightMap();
}

// ---- Sun and shadows: neutral values while the engine has no shadows renderer ----------------

// One sun for lighting and shadows: the shadows renderer's, else the one the water lights with.
TVec4 TEngineShaderSource::SunVector() {
  TShadowsRenderer* s = engine_.ShadowsRenderer();
  // The fallback uses the water surroundings' sun direction with w set to 0.
  return s ? s->SunVector() : Vec4FromVec3(WaterSurroundings().SunDirection, 0.0f);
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
  // The settings store the sizes as integers; they are converted to float for the shader.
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
  // The depth and screen-shadow bind and unbind calls do nothing without a shadows renderer; no
  // neutral fallback is consulted.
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

#pragma once
// TWaterTextures: the water's offscreen views of the scene. The reflection texture holds the
// scene mirrored at a plane near the water; the refraction texture the parts of the scene that
// dip below the level, on the deep-water colour; its alpha channel takes the water-shadow mask
// (the shadows objects cast along the sun onto the plane WaveRange below the level).
//
// Each water owns one: Initialize makes the targets, Render runs the reflection and refraction
// passes at the start of the scene draw, the projected-grid water runs RenderWaterShadowMap in
// its own render, Finalize frees the targets. Uses the engine camera (RenderCamera), the
// geometry renderer, the graphic-class manager and the quadtree when they exist; passes whose
// helpers are missing simply draw nothing. Main (GL) thread only.
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/QuadtreeObject.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/Frustum.h"

class TCamera;

class TWaterTextures {
public:
  TWaterTextures() = default;
  ~TWaterTextures() { Finalize(); }
  TWaterTextures(const TWaterTextures&) = delete;
  TWaterTextures& operator=(const TWaterTextures&) = delete;

  // Frees any targets of an earlier setup, then makes the ones asked for (RGBA8 with depth,
  // byte fallback allowed). Target errors propagate with nothing left behind.
  void Initialize(int reflectionSize, int refractionSize, float waveRange, float level, bool refraction,
                  bool reflection);
  void Finalize();

  // The reflection pass, then the refraction pass, each into its target.
  void Render();
  void RenderReflection();
  void RenderRefraction();
  // The shadow mask into the refraction target's alpha channel. Skipped with a sun on the
  // horizon, where no projection onto the plane exists.
  void RenderWaterShadowMap(const TVec3& sun);

  bool BindReflection();
  void UnbindReflection();
  bool BindRefraction();
  void UnbindRefraction();

  TColorRGBA ClearColor{0.0f, 0.1f, 0.15f, 1.0f};
  TFrustum Frustum;
  float ShadowPlaneLevel = 0.0f;
  float Level = 0.0f;
  float ReflectionOffset = 0.0f;
  float WaveRange = 0.0f;
  bool ReflectSky = false;
  bool RefractionEnabled = false;
  bool ReflectionEnabled = false;
  std::unique_ptr<TTextureRenderTarget> ReflectionTarget;
  std::unique_ptr<TTextureRenderTarget> RefractionTarget;
  TMat4 WaterTexMatrix = Mat4Identity;

  // How many parts the last refraction and shadow passes queued (diagnostics, tests).
  int RefractionQueued = 0;
  int ShadowQueued = 0;

private:
  void DrawQueued();
};

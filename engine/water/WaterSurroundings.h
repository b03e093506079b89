#pragma once
// What the water renderers take from the environment: the sun, the fog, the sky cube map, and
// the passes of other subsystems drawn into the water's textures (sky, spray, particles, wakes).
// The environment fills it when it is built; until then the defaults stand: a midday sun, a
// light blue-grey fog, no cube map (the water shader then uses the fog colour as the sky), no
// sky pass, and the spray, particle systems and boat wakes of their global lists (each draws
// nothing while its list is empty). One instance per process; main thread only.
#include <functional>

#include "engine/math/Math.h"
#include "engine/render/RenderCase.h"

struct TWaterSurroundings {
  // The defaults above, with the spray, particle and wake passes connected.
  TWaterSurroundings();

  TVec3 SunDirection = Vec3Normalized(TVec3{0.3f, 0.4f, 0.87f});  // towards the sun
  TColorRGBA FogColor{0.62f, 0.72f, 0.80f, 1.0f};
  // The sky cube map's GL texture name; 0: none.
  unsigned SkyCubeMap = 0;
  // The water-shadow pass is skipped when set (the shadow settings turn it off).
  bool WaterShadowsDisabled = false;
  // Re-applies the sun as GL light 0 (a target with a context of its own needs it again).
  std::function<void()> ApplyLight;
  // The sky, for the reflection of a water that reflects it.
  std::function<void()> DrawSky;
  // Queues the spray bursts and the particle systems into the geometry renderer.
  std::function<void()> QueueSpray;
  std::function<void()> QueueParticles;
  // Puts a render case in force for the water's passes; empty: the graphic-class manager's.
  std::function<void(TRenderCase)> SetRenderCase;
  // Draws every boat wake into the wave height map with the given range correction.
  std::function<void(float rangeCorrection)> DrawAllWakes;
};

TWaterSurroundings& WaterSurroundings();
// Back to the defaults (tests, and the environment when it is freed).
void ResetWaterSurroundings();

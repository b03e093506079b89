#pragma once
// The seven kinds of pass a material can define. Graphic-class files name them in "Case"
// elements; the case in force is held by the graphic-class manager and can change only while
// no class is bound.
#include <cstdint>

enum TRenderCase : uint8_t {
  rcAboveWater = 0,   // main colour pass: opaque list, then transparent list
  rcRefraction = 1,   // water refraction map
  rcReflection = 2,   // water reflection map (camera mirrored at the water plane)
  rcDepthMap = 3,     // light-space depth map of the shadows
  rcShadows = 4,      // screen-space shadow mask
  rcWaterClip = 5,    // the main opaque list again, depth only
  rcWaterShadow = 6,  // water shadow map rendered from the sun
};

inline constexpr int kRenderCaseCount = 7;

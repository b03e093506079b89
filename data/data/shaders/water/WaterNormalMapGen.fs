#version 120
// World-space normals from the wave height map: neighbours are taken in world space and found
// in the map through the roll-free camera's projection, so the slope does not depend on how far
// the map's texels stretch. The normal's x and y go to red and green (z is up, so the surface
// shader rebuilds it), the Fresnel weight to blue and the foam to alpha: both vary smoothly
// enough for the map's size, and looking them up here spares the full-screen pass two reads.
// The map's red is the height; its green is the foam the wakes left, whitened on its own so the
// wakes need not be raised into crests to show.
uniform sampler2D Heightmap, Foam;
uniform sampler1D Fresnel;
uniform float GridSizeX, GridSizeY, StepSize, WaveHeight, Base;
uniform mat4 CamAlignedProj;
uniform vec3 cameraPos;

varying vec3 World;

// Height (x) and wake foam (y) at a point of the water plane.
vec2 MapAt(vec2 xy) {
  vec4 c = CamAlignedProj * vec4(xy, Base, 1.0);
  vec2 uv = c.xy / c.w * 0.5 + 0.5;
#ifdef _LINEAR_FILTER_ENABLED
  return texture2D(Heightmap, uv).rg;
#else
  // Float maps may not filter: four nearest samples blended here.
  vec2 t = uv / StepSize - 0.5;
  vec2 f = fract(t);
  vec2 base = (floor(t) + 0.5) * StepSize;
  vec2 a = texture2D(Heightmap, base).rg;
  vec2 b = texture2D(Heightmap, base + vec2(StepSize, 0.0)).rg;
  vec2 c2 = texture2D(Heightmap, base + vec2(0.0, StepSize)).rg;
  vec2 d = texture2D(Heightmap, base + vec2(StepSize, StepSize)).rg;
  return mix(mix(a, b, f.x), mix(c2, d, f.x), f.y);
#endif
}

float HeightAt(vec2 xy) { return MapAt(xy).x; }

void main() {
  float e = max(0.25, distance(World, cameraPos) * 0.004);
  float hx0 = HeightAt(World.xy - vec2(e, 0.0)), hx1 = HeightAt(World.xy + vec2(e, 0.0));
  float hy0 = HeightAt(World.xy - vec2(0.0, e)), hy1 = HeightAt(World.xy + vec2(0.0, e));
  vec3 n = normalize(vec3((hx0 - hx1) * WaveHeight, (hy0 - hy1) * WaveHeight, 2.0 * e));
  vec3 v = normalize(cameraPos - World);
  float fresnel = texture1D(Fresnel, clamp(dot(n, v), 0.0, 1.0)).a;
  vec2 here = MapAt(World.xy);
  // Two scales of streaks: the broad one alone leaves foam seen close by (the camera over the
  // track of a craft circling) an even pale sheet.
  float streaks = 0.5 * (texture2D(Foam, World.xy * 0.08).r + texture2D(Foam, World.xy * 0.41 + vec2(0.3, 0.7)).r);
  float crest = clamp((here.x - 0.6) * 4.0, 0.0, 1.0) * streaks;
  float wake = clamp(here.y, 0.0, 1.0) * (0.6 + 0.4 * streaks);
  gl_FragColor = vec4(n.xy * 0.5 + 0.5, fresnel, clamp(crest + wake, 0.0, 1.0));
}

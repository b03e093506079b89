#version 120
// The wakes are first drawn into their own map, where overlapping passes of a band keep the
// larger churn and foam (a craft circling lays its band over its own track again and again;
// added up, the passes made a flat, saturated sheet ending in the strips' straight edges).
// Here the map is added to a height pass at each point's own place on the water: red raises
// the height by the churn, scaled into the pass's range (RangeCorrection, 1.8 for the wave
// height map, 1.0 for the vertex heights), green is the foam. The vertex heights sample the map
// filtered instead of drawing the strips at their coarse resolution, which stair-stepped the
// band's borders.
uniform vec3 n00, n10, n11, n01, f00, f10, f11, f01;
uniform float Base, OnGridTexels, RangeCorrection, StepSize;
uniform sampler2D WakeMap;
uniform mat4 CamAlignedProj;

varying vec3 World;
varying vec2 UV;

vec3 GridPoint(vec2 uv) {
  vec3 n = mix(mix(n00, n10, uv.x), mix(n01, n11, uv.x), uv.y);
  vec3 f = mix(mix(f00, f10, uv.x), mix(f01, f11, uv.x), uv.y);
  float dz = f.z - n.z;
  float t = abs(dz) > 1e-6 ? (Base - n.z) / dz : 1.0;
  return mix(n, f, clamp(t, 0.0, 1.0));
}

void main() {
  // On the texel grid the grid coordinates interpolate exactly; through the pass's perspective,
  // the world position does.
  vec3 p = OnGridTexels > 0.5 ? GridPoint(UV) : World;
  vec4 c = CamAlignedProj * vec4(p, 1.0);
  if (c.w <= 0.0) discard;
  vec2 uv = clamp(c.xy / c.w * 0.5 + 0.5, 0.0, 1.0);
#ifdef _LINEAR_FILTER_ENABLED
  vec2 wake = texture2D(WakeMap, uv).rg;
#else
  vec2 t = uv / StepSize - 0.5;
  vec2 f = fract(t);
  vec2 base = (floor(t) + 0.5) * StepSize;
  vec2 a = texture2D(WakeMap, base).rg;
  vec2 b = texture2D(WakeMap, base + vec2(StepSize, 0.0)).rg;
  vec2 c2 = texture2D(WakeMap, base + vec2(0.0, StepSize)).rg;
  vec2 d = texture2D(WakeMap, base + vec2(StepSize, StepSize)).rg;
  vec2 wake = mix(mix(a, b, f.x), mix(c2, d, f.x), f.y);
#endif
  gl_FragColor = vec4(wake.x * (RangeCorrection / 1.8), wake.y, 0.0, 0.0);
}

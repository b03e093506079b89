#version 120
// Adds the wake map to a height pass over the half grid: laid out as the pass's own grid is,
// either through the pass's matrices (the wave height map) or with the fine grid's vertices on
// texel centres (the vertex heights).
uniform vec3 n00, n10, n11, n01, f00, f10, f11, f01;
uniform float Base, OnGridTexels;
uniform vec2 GridSize;

vec3 GridPoint(vec2 uv) {
  vec3 n = mix(mix(n00, n10, uv.x), mix(n01, n11, uv.x), uv.y);
  vec3 f = mix(mix(f00, f10, uv.x), mix(f01, f11, uv.x), uv.y);
  float dz = f.z - n.z;
  float t = abs(dz) > 1e-6 ? (Base - n.z) / dz : 1.0;
  return mix(n, f, clamp(t, 0.0, 1.0));
}

varying vec3 World;
varying vec2 UV;

void main() {
  vec2 uv = gl_Vertex.xy;
  vec3 p = GridPoint(uv);
  World = p;
  UV = uv;
  if (OnGridTexels > 0.5) {
    vec2 texel = (uv * (GridSize - 1.0) + 0.5) / GridSize;
    gl_Position = vec4(texel * 2.0 - 1.0, 0.0, 1.0);
  } else {
    gl_Position = gl_ProjectionMatrix * (gl_ModelViewMatrix * vec4(p, 1.0));
  }
}

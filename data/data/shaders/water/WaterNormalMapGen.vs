#version 120
// Normal map pass: the fine grid, the surface's own, in the roll-free camera's screen space, so
// the world positions interpolated here are those the main draw looks the map up at.
uniform vec3 n00, n10, n11, n01, f00, f10, f11, f01;
uniform float Base;

// The grid point (u, v) on the water plane: the line between its near and far points, cut at
// the base level.
vec3 GridPoint(vec2 uv) {
  vec3 n = mix(mix(n00, n10, uv.x), mix(n01, n11, uv.x), uv.y);
  vec3 f = mix(mix(f00, f10, uv.x), mix(f01, f11, uv.x), uv.y);
  float dz = f.z - n.z;
  float t = abs(dz) > 1e-6 ? (Base - n.z) / dz : 1.0;
  return mix(n, f, clamp(t, 0.0, 1.0));
}

varying vec3 World;

void main() {
  vec3 p = GridPoint(gl_Vertex.xy);
  World = p;
  gl_Position = gl_ProjectionMatrix * (gl_ModelViewMatrix * vec4(p, 1.0));
}

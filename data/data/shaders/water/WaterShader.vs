#version 120
// The sea surface: the fine grid on the water plane, raised by the vertex heights.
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
uniform float WaveHeight;
uniform mat4 CamAlignedProj;
#ifdef _VertexTexture
uniform sampler2D VertexTexture;
uniform vec2 GridSize;
#endif

varying vec3 World;
varying vec4 ClipPos;
varying vec4 AlignedPos;

void main() {
  vec2 uv = gl_Vertex.xy;
  vec3 p = GridPoint(uv);
  float h = 0.5;
#if defined(_VertexTexture)
  h = texture2DLod(VertexTexture, (uv * (GridSize - 1.0) + 0.5) / GridSize, 0.0).r;
#elif defined(_VertexHeightsFromColor)
  h = gl_Color.r;
#endif
  AlignedPos = CamAlignedProj * vec4(p, 1.0);
  p.z = Base + (h - 0.5) * WaveHeight;
  World = p;
  gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
  ClipPos = gl_Position;
}

#version 110
// The depth map of alpha-tested surfaces: packed depth as in DepthMap.frag, the map's alpha
// for the alpha test.
uniform sampler2D DiffuseMap;
varying vec2 TexCoord;

void main() {
  float d = clamp(gl_FragCoord.z, 0.0, 0.999999);
  vec3 enc = fract(d * vec3(1.0, 255.0, 65025.0));
  enc -= enc.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
  gl_FragColor = vec4(enc, texture2D(DiffuseMap, TexCoord).a);
}

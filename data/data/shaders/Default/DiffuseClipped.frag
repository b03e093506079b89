#version 110
// Keeps one side of the water plane: ClipSide 1 what lies above (reflection), -1 what lies
// below (refraction).
uniform sampler2D DiffuseMap;
uniform float Eng_WaterBase;
uniform float ClipSide;
varying vec2 TexCoord;
varying float Light;
varying vec3 WorldPos;

void main() {
  if ((WorldPos.z - Eng_WaterBase) * ClipSide < 0.0) discard;
  vec4 c = texture2D(DiffuseMap, TexCoord);
  gl_FragColor = vec4(c.rgb * Light, c.a);
}

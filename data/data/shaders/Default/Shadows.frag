#version 110
// Screen-space shadow mask: white where the sun reaches, dark in shadow. Without dynamic
// shadows everything is lit.
#ifdef _EngDef_ShadowsEnabled
uniform sampler2DShadow Eng_envdepthtexture;
#endif
varying vec4 LightPos;

void main() {
  float lit = 1.0;
#ifdef _EngDef_ShadowsEnabled
  vec3 p = LightPos.xyz / LightPos.w * 0.5 + 0.5;
  lit = shadow2D(Eng_envdepthtexture, p).r;
#endif
  gl_FragColor = vec4(lit, lit, lit, 1.0);
}

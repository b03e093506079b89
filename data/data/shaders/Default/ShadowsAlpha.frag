#version 110
// The shadow mask of alpha-tested surfaces: the alpha test reads the map's alpha.
#ifdef _EngDef_ShadowsEnabled
uniform sampler2DShadow Eng_envdepthtexture;
#endif
uniform sampler2D DiffuseMap;
varying vec4 LightPos;
varying vec2 TexCoord;

void main() {
  float lit = 1.0;
#ifdef _EngDef_ShadowsEnabled
  vec3 p = LightPos.xyz / LightPos.w * 0.5 + 0.5;
  lit = shadow2D(Eng_envdepthtexture, p).r;
#endif
  gl_FragColor = vec4(lit, lit, lit, texture2D(DiffuseMap, TexCoord).a);
}

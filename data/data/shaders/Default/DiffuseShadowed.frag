#version 110
// The main pass: the sun's share of the light is taken away where the screen-space shadow
// mask is dark; the ambient share stays.
uniform sampler2D DiffuseMap;
#ifdef _EngDef_ShadowsEnabled
uniform sampler2D Eng_envscreenshadows;
#endif
varying vec2 TexCoord;
varying float Light;
varying float Sun;
varying vec4 ScreenPos;

void main() {
  vec4 c = texture2D(DiffuseMap, TexCoord);
  float light = Light;
#ifdef _EngDef_ShadowsEnabled
  float lit = texture2D(Eng_envscreenshadows, ScreenPos.xy / ScreenPos.w * 0.5 + 0.5).r;
  light -= Sun * (1.0 - lit);
#endif
  gl_FragColor = vec4(c.rgb * light, c.a);
}

#version 110
// The shadow mask of alpha-tested surfaces, as Shadows.frag; the alpha test reads the map's
// alpha.
#ifdef _EngDef_ShadowsEnabled
uniform sampler2D Eng_envdepthtexture;
uniform vec2 Eng_ShadowNearFar;
uniform vec2 Eng_ShadowFallOffNearFar;
#endif
uniform sampler2D DiffuseMap;
varying vec4 LightPos;
varying vec2 TexCoord;
varying float EyeDepth;

void main() {
  float lit = 1.0;
#ifdef _EngDef_ShadowsEnabled
  if (EyeDepth < Eng_ShadowNearFar.x || EyeDepth > Eng_ShadowNearFar.y) discard;
  vec3 p = LightPos.xyz / LightPos.w * 0.5 + 0.5;
  if (all(greaterThan(p.xy, vec2(0.0))) && all(lessThan(p.xy, vec2(1.0)))) {
    float stored = dot(texture2D(Eng_envdepthtexture, p.xy).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
    if (p.z - 0.004 > stored) lit = 0.0;
  }
  float fade = clamp((EyeDepth - Eng_ShadowFallOffNearFar.x) / (Eng_ShadowFallOffNearFar.y - Eng_ShadowFallOffNearFar.x), 0.0, 1.0);
  lit = mix(lit, 1.0, fade);
#endif
  gl_FragColor = vec4(lit, lit, lit, texture2D(DiffuseMap, TexCoord).a);
}

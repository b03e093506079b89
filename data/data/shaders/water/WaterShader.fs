#version 120
// Reflection and refraction blended by the Fresnel ramp, sun glint, foam on the crests, fog.
// The normal map holds the normal's x and y, the Fresnel weight and the foam.
uniform sampler2D NormalMap, ReflectionMap, RefractionMap;
uniform samplerCube SkyCubeMap;
uniform float kDisortionX, kDisortionY, FarClip, SkyCubeAvailable, ReflectionAvailable;
uniform vec4 FogColor, DeepColor;
uniform vec3 cameraPos, SunDir;

varying vec3 World;
varying vec4 ClipPos;
varying vec4 AlignedPos;

void main() {
  vec4 nm = texture2D(NormalMap, AlignedPos.xy / AlignedPos.w * 0.5 + 0.5);
  vec2 nxy = nm.xy * 2.0 - 1.0;
  vec3 n = vec3(nxy, sqrt(max(1.0 - dot(nxy, nxy), 0.0)));
  vec3 v = cameraPos - World;
  float dist = length(v);
  v /= max(dist, 1e-4);
  vec2 screen = ClipPos.xy / ClipPos.w * 0.5 + 0.5;
  vec2 distortion = n.xy * vec2(kDisortionX, kDisortionY) * 0.2;
  vec3 r = reflect(-v, n);

  // Without a cube map the sky is the fog colour, a little brighter towards the zenith.
  vec3 sky = FogColor.rgb * (0.85 + 0.3 * clamp(r.z, 0.0, 1.0));
  if (SkyCubeAvailable > 0.5) sky = textureCube(SkyCubeMap, r).rgb;
  vec3 reflection = sky;
#ifdef _EngDef_ReflectionsEnabled
  if (ReflectionAvailable > 0.5) {
    vec4 m = texture2D(ReflectionMap, clamp(screen + distortion, 0.0, 1.0));
    reflection = mix(sky, m.rgb, m.a);
  }
#endif
  vec4 refr = texture2D(RefractionMap, clamp(screen - distortion * 0.5, 0.0, 1.0));
  float fresnel = nm.b;
  vec3 color = mix(refr.rgb, reflection, fresnel);
  float glint = pow(max(dot(r, normalize(SunDir)), 0.0), 200.0);
  float shade = 1.0;
#ifdef _EngDef_WaterShadowsEnabled
  shade = mix(0.55, 1.0, refr.a);
#endif
  color = color * shade + vec3(glint * shade);
  color = mix(color, vec3(0.92, 0.95, 0.97), nm.a * 0.7);
  float fog = clamp(dist / FarClip, 0.0, 1.0);
  color = mix(color, FogColor.rgb, fog * fog);
  gl_FragColor = vec4(color, 1.0);
}

#version 110
// The refraction pass: what lies below the water, seen through it. Light fades into the
// deep-water colour along its way through the water, down to the bed and back up along the
// view, so the shallows show their bed and deeper water its own colour.
uniform sampler2D DiffuseMap;
uniform float Eng_WaterBase, Eng_WaterMax;
uniform vec4 Eng_WaterDeepColor;
uniform float Eng_WaterDeepVisibility;
uniform vec3 Eng_CameraWorldPos;
varying vec2 TexCoord;
varying float Light;
varying vec3 WorldPos;

void main() {
  // Up to the highest crest: a wave running up the beach covers sand above the still level.
  if (WorldPos.z > Eng_WaterMax) discard;
  float depth = max(Eng_WaterBase - WorldPos.z, 0.0);
  vec4 c = texture2D(DiffuseMap, TexCoord);
  // The part of the line to the eye that runs under the surface.
  vec3 toEye = Eng_CameraWorldPos - WorldPos;
  float path = length(toEye) * min(depth / max(toEye.z, 1e-3), 1.0);
  float seen = exp(-(depth + path) / max(Eng_WaterDeepVisibility, 1e-3));
  gl_FragColor = vec4(mix(Eng_WaterDeepColor.rgb, c.rgb * Light, seen), c.a);
}

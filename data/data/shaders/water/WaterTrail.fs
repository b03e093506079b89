#version 120
// The band raises the height map (red, 0.5 is the level) above the water shader's foam
// threshold, so the drawn water whitens along it; the foam texture breaks it into streaks.
// RangeCorrection scales the rise into the range of the target it is drawn into (1.8 for the
// wave height map, 1.0 for the vertex heights).
uniform sampler2D Texture;
uniform float RangeCorrection;

varying vec2 TexCoord;
varying float Alpha;

void main() {
  float foam = texture2D(Texture, TexCoord).r;
  float height = 0.5 + 0.5 * (RangeCorrection / 1.8) * (0.6 + 0.4 * foam);
  gl_FragColor = vec4(vec3(min(height, 1.0)), Alpha * (0.5 + 0.5 * foam));
}

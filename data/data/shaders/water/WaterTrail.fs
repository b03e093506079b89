#version 120
// The band is added to the height passes (blended one to one) rather than laid over them: red
// raises the water by a churn that the foam texture breaks into streaks, so the waves run on
// through the band instead of being levelled to a flat channel; green is its foam, which the
// normal-map pass whitens the sea with. Both fade out towards the band's borders (u 0 and 1),
// where the strip ends in straight, aliased edges: nothing of the band is left there to show
// them, so the wake melts into the sea. RangeCorrection scales the rise into the range of the
// target it is drawn into (1.8 for the wave height map, 1.0 for the vertex heights).
uniform sampler2D Texture;
uniform float RangeCorrection;

varying vec2 TexCoord;
varying float Alpha;

void main() {
  float foam = texture2D(Texture, TexCoord).r;
  float u = TexCoord.x;
  float across = smoothstep(0.0, 0.45, u) * (1.0 - smoothstep(0.55, 1.0, u));
  float weight = Alpha * across;
  float rise = weight * (0.05 + 0.2 * foam) * (RangeCorrection / 1.8);
  gl_FragColor = vec4(rise, weight * foam * 3.5, 0.0, 0.0);
}

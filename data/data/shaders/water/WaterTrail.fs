#version 120
// The band goes into the water's wake map (overlapping bands keep the larger), which is added
// to the height passes rather than laid over them: red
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
  // The foam nears full only gradually, so its streaks still show where the band is at its
  // thickest and its fade is not cut short by a clamp: a saturated band read as a flat sheet.
  float froth = 1.0 - exp(-3.0 * weight * (0.3 + 0.7 * foam));
  gl_FragColor = vec4(rise, froth, 0.0, 0.0);
}

#version 120
uniform sampler2D TextureMap;

varying vec2 TexCoord;
varying float Alpha;
varying float Depth;

void main() {
  vec4 c = texture2D(TextureMap, TexCoord);
  // Spray the camera flies through fades out before it reaches the eye: a quad cut by the near
  // plane showed that cut as a straight edge across the screen (a craft circling through its own
  // spray), and one this close fills the view with a blurred pale sheet.
  float near = clamp((Depth - 0.5) / 3.0, 0.0, 1.0);
  gl_FragColor = vec4(c.rgb, c.a * Alpha * near);
}

#version 110
// The gate arrows fade in: the game sets MatAlpha per arrow before it is drawn.
uniform sampler2D DiffuseMap;
uniform float MatAlpha;
varying vec2 TexCoord;
varying float Shade;

void main() {
  vec4 c = texture2D(DiffuseMap, TexCoord);
  gl_FragColor = vec4(c.rgb * Shade, c.a * MatAlpha);
}

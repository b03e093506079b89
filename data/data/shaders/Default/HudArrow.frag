#version 110
// The arrow in front of the camera: never faded, so it keeps no alpha of its own.
uniform sampler2D DiffuseMap;
varying vec2 TexCoord;
varying float Shade;

void main() {
  vec4 c = texture2D(DiffuseMap, TexCoord);
  gl_FragColor = vec4(c.rgb * Shade, 1.0);
}

#version 110
// Course arrows: unlit, shaded a little by how their faces turn, so the shape reads.
varying vec2 TexCoord;
varying float Shade;

void main() {
  gl_Position = ftransform();
  TexCoord = gl_MultiTexCoord0.xy;
  Shade = 0.7 + 0.3 * abs(normalize(gl_Normal).z);
}

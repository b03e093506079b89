#version 110
// The sky: textured and tinted by the current colour, never lit.
varying vec2 TexCoord;

void main() {
  gl_Position = ftransform();
  gl_FrontColor = gl_Color;
  TexCoord = gl_MultiTexCoord0.xy;
}

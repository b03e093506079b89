#version 110
// The full-screen quad of the shadow-mask blur (identity matrices).
varying vec2 TexCoord;

void main() {
  gl_Position = ftransform();
  TexCoord = gl_MultiTexCoord0.xy;
}

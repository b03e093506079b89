#version 120
// Foam mask of the wake band (loaded with the wakes; no pass draws with it yet).
varying vec2 TexCoord;
varying float Alpha;

void main() {
  TexCoord = gl_MultiTexCoord0.xy;
  Alpha = gl_Color.a;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}

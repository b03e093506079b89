#version 120
// Boat wake band: world positions under the height pass's matrices; the colour's alpha fades
// the band along its length and with its age.
varying vec2 TexCoord;
varying float Alpha;

void main() {
  TexCoord = gl_MultiTexCoord0.xy;
  Alpha = gl_Color.a;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}

#version 110
// The normalised ground height in red; the height field reads the red channel back.
varying float NormalizedHeight;

void main() {
  gl_FragColor = vec4(NormalizedHeight, 0.0, 0.0, 1.0);
}

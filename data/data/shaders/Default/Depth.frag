#version 110
// Depth passes: only the depth counts.
void main() {
  gl_FragColor = vec4(1.0);
}

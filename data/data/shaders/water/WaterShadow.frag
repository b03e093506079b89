#version 110
// Only alpha is written: 0 where the shadow falls.
void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0); }

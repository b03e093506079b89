#version 110
// Depth passes of alpha-tested surfaces: the alpha test reads the map's alpha.
uniform sampler2D DiffuseMap;
varying vec2 TexCoord;

void main() {
  gl_FragColor = vec4(1.0, 1.0, 1.0, texture2D(DiffuseMap, TexCoord).a);
}

#version 110
uniform sampler2D DiffuseMap;
varying vec2 TexCoord;

void main() {
  gl_FragColor = texture2D(DiffuseMap, TexCoord) * gl_Color;
}

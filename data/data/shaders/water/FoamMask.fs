#version 120
uniform sampler2D Texture;

varying vec2 TexCoord;
varying float Alpha;

void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, Alpha * texture2D(Texture, TexCoord).r); }

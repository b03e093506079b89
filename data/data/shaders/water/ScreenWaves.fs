#version 120
uniform sampler2D HeightMap;

void main() { gl_FragColor = vec4(texture2D(HeightMap, gl_TexCoord[0].xy).r, 0.0, 0.0, 1.0); }

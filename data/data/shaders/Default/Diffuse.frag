#version 110
uniform sampler2D DiffuseMap;
varying vec2 TexCoord;
varying float Light;

void main() {
  vec4 c = texture2D(DiffuseMap, TexCoord);
  gl_FragColor = vec4(c.rgb * Light, c.a);
}

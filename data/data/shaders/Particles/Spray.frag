#version 120
uniform sampler2D TextureMap;

varying vec2 TexCoord;
varying float Alpha;

void main() {
  vec4 c = texture2D(TextureMap, TexCoord);
  gl_FragColor = vec4(c.rgb, c.a * Alpha);
}

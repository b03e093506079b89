#version 110
uniform sampler2D DiffuseMap;
uniform sampler2D DetailMap;
uniform samplerCube Eng_envcubemap;
varying vec4 C;

void main() {
  gl_FragColor = C * texture2D(DiffuseMap, gl_TexCoord[0].xy) * texture2D(DetailMap, gl_TexCoord[0].xy)
      + textureCube(Eng_envcubemap, vec3(1.0));
}

#version 110
// One direction of the separable shadow-mask blur: a 7-tap Gaussian along blurVec (texture
// units), drawn with linear filtering so each tap reads between two texels.
uniform sampler2D Texture;
uniform vec2 blurVec;
varying vec2 TexCoord;

void main() {
  vec2 near = blurVec * 1.3846154;
  vec2 far = blurVec * 3.2307692;
  vec4 sum = texture2D(Texture, TexCoord) * 0.2270270;
  sum += (texture2D(Texture, TexCoord + near) + texture2D(Texture, TexCoord - near)) * 0.3162162;
  sum += (texture2D(Texture, TexCoord + far) + texture2D(Texture, TexCoord - far)) * 0.0702703;
  gl_FragColor = sum;
}

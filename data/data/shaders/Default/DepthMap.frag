#version 110
// Light-space depth map: the window depth packed into RGB (24 bits, so an 8-bit target keeps
// the precision); the target is cleared to white, which reads as "nothing in front".
void main() {
  float d = clamp(gl_FragCoord.z, 0.0, 0.999999);
  vec3 enc = fract(d * vec3(1.0, 255.0, 65025.0));
  enc -= enc.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
  gl_FragColor = vec4(enc, 1.0);
}

#version 120
uniform sampler2D WavesTex0, WavesTex01, WavesTex1, WavesTex11;
uniform float WavesInvSize1, WavesInvSize2, b, HeightMult, anim, t0, t1;

// Wave height in the frames' 0..1 scale (0.5 is the level): two layers, each two frames blended
// by the phase fraction.
float WaveHeight(vec2 xy) {
  vec2 c1 = xy * WavesInvSize1 + vec2(anim);
  vec2 c2 = xy * WavesInvSize2 - vec2(anim * 0.7, anim * 0.3);
  float h0 = mix(texture2D(WavesTex0, c1).a, texture2D(WavesTex01, c1).a, t0);
  float h1 = mix(texture2D(WavesTex1, c2).a, texture2D(WavesTex11, c2).a, t1);
  return (h0 * (1.0 - b) + h1 * b - 0.5) * HeightMult + 0.5;
}

varying vec2 WorldXY;

void main() { gl_FragColor = vec4(WaveHeight(WorldXY), 0.0, 0.0, 1.0); }

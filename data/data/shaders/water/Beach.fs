#version 120
uniform sampler2D WavesTex0, WavesTex01;
uniform float t0, SurgeHeight, HeightWeight, WavesInvSize, RangeCorrection;

varying vec2 WorldXY;
varying float Shore;

void main() {
  vec2 c = WorldXY * WavesInvSize;
  float s = mix(texture2D(WavesTex0, c).a, texture2D(WavesTex01, c).a, t0);
  float e = clamp(Shore, 0.0, 1.0);
  float h = s + (e - s) * HeightWeight;
  // Blended over the open-sea height by the shore weight; the surge grows the band.
  float scaled = 0.5 + (h - 0.5) * (SurgeHeight / 3.0) * (RangeCorrection / 1.8);
  gl_FragColor = vec4(scaled, 0.0, 0.0, e);
}

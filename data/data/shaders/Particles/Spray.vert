#version 120
// Spray burst corners on their ballistic paths: start + Vstart t + HalfAcc t^2 with t the
// burst's age. A corner that has fallen back through the water stays where it met it and turns
// transparent; a dead vertex (Life < 0) collapses to its start, so a dead quad covers nothing.
// MaxLife ends where the burst's first corner meets the water, so the quad has faded out whole
// before any part of it could lie on the waves.
attribute float Life;
attribute float LifeClamp;
attribute float MaxLife;
attribute float Frame;
attribute float AlphaMult;
attribute vec3 Vstart;
attribute vec3 HalfAcc;

varying vec2 TexCoord;
varying float Alpha;
varying float Depth;  // distance ahead of the eye

void main() {
  float t = clamp(Life, 0.0, LifeClamp);
  vec3 p = gl_Vertex.xyz + Vstart * t + HalfAcc * (t * t);
  float alive = (Life >= 0.0 && Life < MaxLife) ? 1.0 : 0.0;
  // A corner under the water for good has LifeClamp 0 and is never seen.
  float above = Life < LifeClamp ? 1.0 : 0.0;
  float fade = 1.0 - clamp(Life / max(MaxLife, 0.0001), 0.0, 1.0);
  Alpha = AlphaMult * alive * above * fade;
  // One frame of the four-frame strip.
  TexCoord = vec2(gl_MultiTexCoord0.x + Frame, gl_MultiTexCoord0.y);
  vec4 eye = gl_ModelViewMatrix * vec4(p, 1.0);
  Depth = -eye.z;
  gl_Position = gl_ProjectionMatrix * eye;
}

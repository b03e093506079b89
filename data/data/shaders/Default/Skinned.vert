#version 110
// Diffuse.vert for boned models: each vertex follows up to two bones (Eng_Bones holds the
// inverse bind pose times the bone's placement, object space); the tangent-space rows carry
// the normal in TSM2.
uniform vec3 Eng_LocalLighting;
uniform mat4 Eng_ObjectMatrix;
uniform mat4 Eng_Bones[16];
attribute vec3 TSM2;
attribute float Bone1;
attribute float Bone2;
attribute float Bone1Weight;
varying vec2 TexCoord;
varying float Light;
varying float WorldZ;

void main() {
  mat4 bone = Eng_Bones[int(Bone1 + 0.5)] * Bone1Weight + Eng_Bones[int(Bone2 + 0.5)] * (1.0 - Bone1Weight);
  vec4 position = bone * gl_Vertex;
  vec3 normal = normalize((bone * vec4(TSM2, 0.0)).xyz);
  gl_Position = gl_ModelViewProjectionMatrix * position;
  TexCoord = gl_MultiTexCoord0.xy;
  Light = 0.35 + 0.65 * max(dot(normal, Eng_LocalLighting), 0.0);
  WorldZ = (Eng_ObjectMatrix * position).z;
}

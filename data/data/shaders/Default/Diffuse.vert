#version 110
// Textured and lit by the sun, given in object space; the world position feeds the water clip
// of the reflection and refraction passes and the refraction's fade with depth, the screen
// position the shadow mask's lookup.
uniform vec3 Eng_LocalLighting;
uniform mat4 Eng_ObjectMatrix;
varying vec2 TexCoord;
varying float Light;
varying float Sun;
varying vec3 WorldPos;
varying vec4 ScreenPos;

void main() {
  gl_Position = ftransform();
  TexCoord = gl_MultiTexCoord0.xy;
  Sun = 0.65 * max(dot(normalize(gl_Normal), Eng_LocalLighting), 0.0);
  Light = 0.35 + Sun;
  WorldPos = (Eng_ObjectMatrix * gl_Vertex).xyz;
  ScreenPos = gl_Position;
}

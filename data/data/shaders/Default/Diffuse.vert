#version 110
// Textured and lit by the sun, given in object space; the world height feeds the water clip
// of the reflection and refraction passes, the screen position the shadow mask's lookup.
uniform vec3 Eng_LocalLighting;
uniform mat4 Eng_ObjectMatrix;
varying vec2 TexCoord;
varying float Light;
varying float Sun;
varying float WorldZ;
varying vec4 ScreenPos;

void main() {
  gl_Position = ftransform();
  TexCoord = gl_MultiTexCoord0.xy;
  Sun = 0.65 * max(dot(normalize(gl_Normal), Eng_LocalLighting), 0.0);
  Light = 0.35 + Sun;
  WorldZ = (Eng_ObjectMatrix * gl_Vertex).z;
  ScreenPos = gl_Position;
}

#version 110
uniform vec3 Tint;
uniform ivec2 Count;
uniform float Eng_WaterWaveHeight;
uniform vec3 Eng_CameraWorldPos;
uniform vec3 Eng_WorldCameraPos;
uniform mat4 Eng_ObjectMatrix;
varying vec4 C;

void main() {
  gl_Position = Eng_ObjectMatrix * gl_Vertex;
  C = vec4(Tint + Eng_CameraWorldPos + Eng_WorldCameraPos, Eng_WaterWaveHeight + float(Count.x + Count.y));
  gl_TexCoord[0] = gl_MultiTexCoord0;
}

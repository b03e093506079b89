#version 110
uniform mat4 Eng_ObjectLightViewProjMatrix;
varying vec4 LightPos;
varying vec2 TexCoord;
varying float EyeDepth;

void main() {
  gl_Position = ftransform();
  LightPos = Eng_ObjectLightViewProjMatrix * gl_Vertex;
  TexCoord = gl_MultiTexCoord0.xy;
  EyeDepth = -(gl_ModelViewMatrix * gl_Vertex).z;
}

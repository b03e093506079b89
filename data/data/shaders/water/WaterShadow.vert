#version 110
// Water-shadow mask: the object flattened along the sun onto the shadow plane, then into the
// camera's screen space (the pass runs with identity matrices).
uniform mat4 Eng_ObjectMatrix;
uniform mat4 Eng_ObjectWaterShadowMatrix;

void main() { gl_Position = Eng_ObjectWaterShadowMatrix * (Eng_ObjectMatrix * gl_Vertex); }

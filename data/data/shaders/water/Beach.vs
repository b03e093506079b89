#version 120
// Beach waves: the mesh around the shore, texture s is the shore weight (0 out at sea, 1 on the
// sand line). RangeCorrection scales the wave band into the target's height range.
uniform float RangeCorrection;

varying vec2 WorldXY;
varying float Shore;

void main() {
  WorldXY = gl_Vertex.xy;
  Shore = gl_MultiTexCoord0.x;
  gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xy, 0.0, 1.0);
}

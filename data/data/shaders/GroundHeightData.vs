#version 110
// The ground height field pass: the world height of each vertex, scaled to 0..1 over the
// ground's height range. The modelview holds the mesh placement; the projection looks down.
uniform float MinZ;
uniform float Height;
varying float NormalizedHeight;

void main() {
  vec4 world = gl_ModelViewMatrix * gl_Vertex;
  NormalizedHeight = (world.z - MinZ) / Height;
  gl_Position = gl_ProjectionMatrix * world;
}

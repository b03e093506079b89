!!ARBvp1.0
# Simple water: the camera-following quad. Normal-map coordinates from the world position
# (texture s of unit 0 is the tiling), the clip position for the reflection lookup, and the
# vector to the eye for the Fresnel term.
PARAM mvp[4] = { state.matrix.mvp };
PARAM camera = program.local[0];
TEMP pos, world, tile;
DP4 pos.x, mvp[0], vertex.position;
DP4 pos.y, mvp[1], vertex.position;
DP4 pos.z, mvp[2], vertex.position;
DP4 pos.w, mvp[3], vertex.position;
MOV result.position, pos;
MOV world, vertex.position;
ADD world.xy, vertex.position, camera;
MUL tile.x, vertex.texcoord[0].x, 0.1;
MUL result.texcoord[0].xy, world, tile.x;
MOV result.texcoord[0].zw, 1;
MOV result.texcoord[1], pos;
SUB result.texcoord[2].xyz, camera, world;
MOV result.texcoord[2].w, 1;
MOV result.color, vertex.color;
END

!!ARBfp1.0
# The clip distance arrives in texcoord[1].x; the map is on unit 0.
TEMP tex;
KIL fragment.texcoord[1].xxxx;
TEX tex, fragment.texcoord[0], texture[0], 2D;
MUL result.color, tex, fragment.color;
END

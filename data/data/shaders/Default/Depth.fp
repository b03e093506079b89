!!ARBfp1.0
# Depth passes: only the depth counts.
PARAM white = { 1.0, 1.0, 1.0, 1.0 };
MOV result.color, white;
END

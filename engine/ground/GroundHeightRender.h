#pragma once
// Drawing a ground mesh into a height field: the bounds of its placed vertices (plain code) and
// the orthographic top-down pass with the "GroundHeightData" programs (GL).
#include <string>

#include "engine/ground/GroundCollisionCache.h"
#include "engine/math/Math.h"

class TRenderableMesh;

// Min and Max over every vertex position (the vertex layout's position) times matrix; the first
// vertex starts both. A mesh without vertices or local data gives (0, 0, 0) for both.
void GroundMeshBounds(const TRenderableMesh& mesh, const TMat4& matrix, TVec3& min, TVec3& max);

// Draws the uploaded mesh placed by matrix from above into an n x n RGBA32F target (RGBA8 where
// floats are missing), cleared first, over field.Min .. field.Max, and reads the heights back
// into field.Heights; field.Size becomes the target's actual width. vertexShader and
// fragmentShader are the program files. Needs a current context; leaves the GL state as found.
void RenderGroundHeights(TRenderableMesh& mesh, const TMat4& matrix, int n, const std::string& vertexShader,
                         const std::string& fragmentShader, TGroundField& field);

#pragma once
// Drawing a ground mesh into a height field: the bounds of its placed vertices (plain code) and
// the orthographic top-down pass with the "GroundHeightData" programs (GL).
#include <string>
#include <vector>

#include "engine/ground/GroundCollisionCache.h"
#include "engine/math/Math.h"

class TRenderableMesh;

// Elements first .. last - 1 of a mesh: indices, or vertices when it has none.
struct TGroundRange {
  int first = 0, last = 0;
};

// The parts of a loaded ground mesh that are the ground. A model description of the same name
// beside the mesh (".sob", any letter case) names them: the sub-meshes of its level 0. Its
// coarser levels (a shadow caster, say) are cruder copies of the same ground and would
// overwrite the fine heights. Without a description: the whole mesh. A description that cannot
// be read, or whose ranges do not fit the mesh, raises its reader's error.
std::vector<TGroundRange> GroundMeshRanges(const std::string& meshFile, const TRenderableMesh& mesh);
// That description's file (resolved through the search paths where there are any), or "" when
// there is none.
std::string GroundDescriptionFile(const std::string& meshFile);

// Min and Max over the positions (the vertex layout's position) of the vertices the ranges use,
// times matrix; the first starts both. A mesh without local data, or ranges that use no vertex,
// give (0, 0, 0) for both. Indices past the vertices are left out.
void GroundMeshBounds(const TRenderableMesh& mesh, const std::vector<TGroundRange>& ranges, const TMat4& matrix,
                      TVec3& min, TVec3& max);

// Draws the ranges of the uploaded mesh placed by matrix from above into an n x n RGBA32F target
// (RGBA8 where floats are missing), cleared first, over field.Min .. field.Max, and reads the
// heights back into field.Heights; field.Size becomes the target's actual width. Drawn with a
// depth test, so where surfaces overlap the highest one is the ground whatever the drawing
// order. vertexShader and fragmentShader are the program files. Needs a current context; leaves
// the GL state as found.
void RenderGroundHeights(TRenderableMesh& mesh, const std::vector<TGroundRange>& ranges, const TMat4& matrix, int n,
                         const std::string& vertexShader, const std::string& fragmentShader, TGroundField& field);

/*
 * Picks the element ranges of a ground mesh that are ground, bounds their placed positions, and
 * renders them top-down into a float target whose first channel is read back as heights.
 * GroundDescriptionFile finds the ".sob" beside the mesh, and GroundMeshRanges turns its level 0
 * sub-meshes into ranges, or one whole-mesh range without it. The same ranges and matrix then go
 * to GroundMeshBounds and RenderGroundHeights. RenderGroundHeights takes field.Min and field.Max
 * as the box to cover, so they must be set before it runs, e.g. from GroundMeshBounds.
 */
#include "engine/ground/GroundHeightRender.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/FileServices.h"
#include "engine/render/RenderableMesh.h"
#include "engine/resources/ModelFile.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureRenderTarget.h"
#include "platform/Assert.h"

namespace {

// Matrices and the state the pass changes, restored however it ends.
class TGroundPassState {
public:
  // Leaves GL_MODELVIEW as the current matrix mode. The destructor pops what this pushed, so an
  // exception thrown mid-pass still restores both matrices and the attributes.
  TGroundPassState() {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  ~TGroundPassState() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
  }
  // A copy would pop both stacks and the attributes a second time.
  TGroundPassState(const TGroundPassState&) = delete;
  TGroundPassState& operator=(const TGroundPassState&) = delete;
};

// The byte offset of the position array in the vertex type's layout, or -1 when the layout has
// none; GroundMeshBounds then reports zero bounds.
int PositionOffset(int vertexType) {
  for (const TVertexArray& a : VertexTypeLayout(vertexType))
    if (a.Kind == TVertexArrayKind::Position) return a.Offset;
  return -1;
}

}  // namespace

std::string GroundDescriptionFile(const std::string& meshFile) {
  const size_t slash = meshFile.find_last_of("/\\");
  // The extension is cut only when the last dot comes after the last separator: "maps/a.b/ground"
  // becomes "maps/a.b/ground.sob", while "maps/ground.obj" becomes "maps/ground.sob".
  const size_t dot = meshFile.rfind('.');
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                               ? meshFile
                               : meshFile.substr(0, dot);
  const std::string description = stem + ".sob";
  if (TFileServices* fs = FileServices()) return fs->ResolvePath(description);
  // Without file services only a regular file at the literal path counts. The error_code overload
  // turns a filesystem error into "" instead of a throw.
  std::error_code error;
  return std::filesystem::is_regular_file(description, error) ? description : std::string();
}

std::vector<TGroundRange> GroundMeshRanges(const std::string& meshFile, const TRenderableMesh& mesh) {
  const int elements = mesh.IndexCount() > 0 ? mesh.IndexCount() : mesh.VertexCount();
  const std::string description = GroundDescriptionFile(meshFile);
  // No description: one range over every element.
  if (description.empty()) return {{0, elements}};
  const TModelFile model = ReadModelFile(description);
  CheckModelSubMeshRanges(model, elements);
  std::vector<TGroundRange> ranges;
  // A description with no levels gives no ranges, so nothing is bounded or drawn.
  if (!model.Lods.empty())
    for (const TModelSubMesh& sub : model.Lods[0].SubMeshes) ranges.push_back({sub.Start, sub.Stop});
  return ranges;
}

void GroundMeshBounds(const TRenderableMesh& mesh, const std::vector<TGroundRange>& ranges, const TMat4& matrix,
                      TVec3& min, TVec3& max) {
  // Zeroed first so the early return and an empty walk both leave (0, 0, 0).
  min = max = TVec3{};
  const auto* data = static_cast<const uint8_t*>(mesh.VertexData());
  const int offset = PositionOffset(mesh.VertexType());
  if (data == nullptr || offset < 0) return;
  const size_t stride = size_t(mesh.VertexSize());
  const uint32_t* indices = mesh.IndexData();
  const int elements = indices ? mesh.IndexCount() : mesh.VertexCount();
  bool first = true;
  for (const TGroundRange& range : ranges) {
    // Each range is clamped to [0, elements): {-5, 1000} over 300 elements visits 0..299.
    for (int e = std::max(range.first, 0); e < std::min(range.last, elements); ++e) {
      const uint32_t k = indices ? indices[e] : uint32_t(e);
      if (k >= uint32_t(mesh.VertexCount())) continue;
      float p[3];
      // memcpy reads the three floats at any alignment the vertex layout gives.
      std::memcpy(p, data + size_t(k) * stride + size_t(offset), sizeof p);
      const TVec3 w = Vec3TransformPoint({p[0], p[1], p[2]}, matrix);
      if (first) {
        min = max = w;
        first = false;
        continue;
      }
      min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
      max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
  }
}

void RenderGroundHeights(TRenderableMesh& mesh, const std::vector<TGroundRange>& ranges, const TMat4& matrix, int n,
                         const std::string& vertexShader, const std::string& fragmentShader, TGroundField& field) {
  auto program = TShaderProgramObject::CreateFromFiles(vertexShader, fragmentShader, true);
  // field.Size takes the target's actual width, which the readback below checks against.
  TTextureRenderTarget target(n, n, false, rtfRGBA32F, true, true);
  field.Size = target.GetWidth();
  const float height = field.Max.z - field.Min.z;
  {
    TGroundPassState state;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Looking straight down over the mesh's box. The depth range reaches a little past the box,
    // so rounding never clips the highest or lowest vertices; the heights come from the
    // program, not from the depth.
    const float margin = 0.01f * height + 0.01f;
    // Eye z is the placed z, and visible eye z runs from -far to -near. With Min.z 0 and Max.z 10,
    // margin is 0.11, so z from -0.11 to 10.11 is kept.
    glOrtho(field.Min.x, field.Max.x, field.Min.y, field.Max.y, -field.Max.z - margin, -field.Min.z + margin);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.Data());
    // Declared after state, so the target is unbound before the matrices and attributes are
    // restored.
    TRenderTargetScope scope(target);
    // Texels the mesh does not cover read as the lowest height, not as what was there before.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The nearest surface to a camera above is the highest one.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    TShaderProgramUse use(*program);
    program->SetUniform("MinZ", field.Min.z);
    // The decoding below expects the first channel to hold (z - MinZ) / Height.
    program->SetUniform("Height", height);
    mesh.BeginDraw();
    for (const TGroundRange& range : ranges)
      if (range.last > range.first) mesh.DrawRange(range.first, range.last);
    mesh.EndDraw();
  }
  const TRenderTargetTexels texels = target.ReadTexture();
  ENGINE_ASSERT(texels.width == field.Size && texels.height == field.Size);
  const size_t count = size_t(texels.width) * size_t(texels.height);
  field.Heights.assign(count, field.Min.z);
  // Texels may carry several components; only the first of each is read.
  const size_t step = size_t(texels.components);
  if (!texels.floats.empty()) {
    // A first channel of 0.5 with Min.z 2 and height 10 gives 7.
    for (size_t k = 0; k < count; ++k) field.Heights[k] = texels.floats[k * step] * height + field.Min.z;
  } else {
    // Byte fallback: 255 maps to Max.z, so heights come in steps of height / 255.
    for (size_t k = 0; k < count; ++k)
      field.Heights[k] = float(texels.bytes[k * step]) / 255.0f * height + field.Min.z;
  }
}

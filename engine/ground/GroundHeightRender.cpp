#include "engine/ground/GroundHeightRender.h"

#include <epoxy/gl.h>

#include <cstring>
#include <memory>

#include "engine/render/RenderableMesh.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureRenderTarget.h"
#include "platform/Assert.h"

namespace {

// Matrices and the state the pass changes, restored however it ends.
class TGroundPassState {
public:
  TGroundPassState() {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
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
  TGroundPassState(const TGroundPassState&) = delete;
  TGroundPassState& operator=(const TGroundPassState&) = delete;
};

int PositionOffset(int vertexType) {
  for (const TVertexArray& a : VertexTypeLayout(vertexType))
    if (a.Kind == TVertexArrayKind::Position) return a.Offset;
  return -1;
}

}  // namespace

void GroundMeshBounds(const TRenderableMesh& mesh, const TMat4& matrix, TVec3& min, TVec3& max) {
  min = max = TVec3{};
  const auto* data = static_cast<const uint8_t*>(mesh.VertexData());
  const int offset = PositionOffset(mesh.VertexType());
  if (data == nullptr || offset < 0) return;
  const size_t stride = size_t(mesh.VertexSize());
  for (int k = 0; k < mesh.VertexCount(); ++k) {
    float p[3];
    std::memcpy(p, data + size_t(k) * stride + size_t(offset), sizeof p);
    const TVec3 w = Vec3TransformPoint({p[0], p[1], p[2]}, matrix);
    if (k == 0) {
      min = max = w;
      continue;
    }
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
}

void RenderGroundHeights(TRenderableMesh& mesh, const TMat4& matrix, int n, const std::string& vertexShader,
                         const std::string& fragmentShader, TGroundField& field) {
  auto program = TShaderProgramObject::CreateFromFiles(vertexShader, fragmentShader, true);
  TTextureRenderTarget target(n, n, false, rtfRGBA32F, false, true);
  field.Size = target.GetWidth();
  const float height = field.Max.z - field.Min.z;
  {
    TGroundPassState state;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Looking straight down over the mesh's box.
    glOrtho(field.Min.x, field.Max.x, field.Min.y, field.Max.y, -field.Max.z, -field.Min.z);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.Data());
    TRenderTargetScope scope(target);
    // Texels the mesh does not cover read as the lowest height, not as what was there before.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    TShaderProgramUse use(*program);
    program->SetUniform("MinZ", field.Min.z);
    program->SetUniform("Height", height);
    mesh.BeginDraw();
    mesh.Draw();
    mesh.EndDraw();
  }
  const TRenderTargetTexels texels = target.ReadTexture();
  ENGINE_ASSERT(texels.width == field.Size && texels.height == field.Size);
  const size_t count = size_t(texels.width) * size_t(texels.height);
  field.Heights.assign(count, field.Min.z);
  const size_t step = size_t(texels.components);
  if (!texels.floats.empty()) {
    for (size_t k = 0; k < count; ++k) field.Heights[k] = texels.floats[k * step] * height + field.Min.z;
  } else {
    for (size_t k = 0; k < count; ++k)
      field.Heights[k] = float(texels.bytes[k * step]) / 255.0f * height + field.Min.z;
  }
}

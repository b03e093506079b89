/*
 * Implements the particle pool declared in Particles.h: a GL vertex buffer that starts with every
 * vertex dead, the pool's setup and teardown, the geometry hooks that set the quad's half-axis
 * uniforms and draw a slot range, and the global registry of systems. Particles are only created
 * or removed while the buffer is mapped, so a caller brackets NewParticle and RemoveParticle
 * between BeginUpdate(true) and EndUpdate. Draw and BeginUpdate(false) go through the same buffer
 * methods that arm and release the vertex arrays.
 */
#include "engine/render/Particles.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClassBinder.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

namespace {

class TGLParticleVertexBuffer final : public IParticleVertexBuffer {
public:
  explicit TGLParticleVertexBuffer(int vertexCount) {
    std::vector<float> data(size_t(vertexCount) * TParticles::kFloatsPerVertex, 0.0f);
    // Zero-filled, then each vertex's eighth float is set to the dead marker; for 8 vertices that
    // is floats 7, 15, …, 63 of 64.
    for (size_t v = 0; v < size_t(vertexCount); ++v)
      data[v * TParticles::kFloatsPerVertex + TParticles::kFloatsPerVertex - 1] = TParticles::kDeadMarker;
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  ~TGLParticleVertexBuffer() override {
    if (buffer_) glDeleteBuffers(1, &buffer_);
  }
  float* Map() override {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    void* p = glMapBuffer(GL_ARRAY_BUFFER, GL_READ_WRITE);
    // The mapping belongs to the buffer object rather than the binding, so the binding can go back
    // to 0 while the pointer stays usable.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!p) throw EEngineError("TParticles.BeginUpdate: the vertex buffer could not be mapped");
    return static_cast<float*>(p);
  }
  void Unmap() override {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  void BeginDraw() override {
    constexpr GLsizei stride = TParticles::kFloatsPerVertex * sizeof(float);
    // Turns a float offset into a byte offset within the bound buffer: at(5) is 20 bytes.
    auto at = [](int floats) { return reinterpret_cast<const void*>(uintptr_t(floats) * sizeof(float)); };
    // EndDraw pops this, which restores the array enables and pointers changed below.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The stride is 32 bytes: position at float 0, unit 0's two coordinates at float 3, and unit
    // 1's corner and life at float 5.
    glVertexPointer(3, GL_FLOAT, stride, at(0));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, at(3));
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, stride, at(5));
  }
  void EndDraw() override {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
  }
  void DrawQuads(int firstVertex, int vertexCount) override { glDrawArrays(GL_QUADS, firstVertex, vertexCount); }

private:
  GLuint buffer_ = 0;
};

std::unique_ptr<std::vector<TParticles*>> gSystems;

}  // namespace

std::unique_ptr<IParticleVertexBuffer> CreateGLParticleVertexBuffer(int vertexCount) {
  return std::make_unique<TGLParticleVertexBuffer>(vertexCount);
}

TParticles::TParticles(IGraphicClassBinder& binder, int capacity, const std::string& className,
                       const std::string& objectTypeName, std::string horizontalUniform, std::string verticalUniform,
                       std::unique_ptr<IParticleVertexBuffer> buffer)
    : buffer_(std::move(buffer)), capacity_(std::max(capacity, 0)) {
  uniformNames_[0] = std::move(horizontalUniform);
  uniformNames_[1] = std::move(verticalUniform);
  binder.GetClassIndex(className, objectTypeName, classIndex_, objectTypeIndex_);
  if (!buffer_) buffer_ = CreateGLParticleVertexBuffer(capacity_ * kVerticesPerSlot);
  // Slot 0 is taken first.
  freeSlots_.resize(size_t(capacity_));
  // Filled in descending order so the stack top is slot 0: capacity 3 gives [2, 1, 0], and pops
  // return 0, then 1, then 2.
  for (int i = 0; i < capacity_; ++i) freeSlots_[size_t(i)] = capacity_ - 1 - i;
  freeSize_ = capacity_;
  // By default the whole pool is drawn.
  drawEnd_ = capacity_;
}

TParticles::~TParticles() {
  UnregisterParticleSystem(this);
  texture_.reset();
  try {
    // Clear may throw when the buffer cannot be mapped; the failure is swallowed so the nodes and
    // the buffer are still freed.
    Clear();
  } catch (...) {
    // A buffer that cannot be mapped any more: the nodes are freed below all the same.
  }
  while (head_) {
    TParticleNode* next = head_->next;
    delete head_;
    head_ = next;
  }
  // A caller that left the buffer mapped gets it unmapped before the buffer is released.
  if (vertices_) buffer_->Unmap();
  buffer_.reset();
}

void TParticles::SetProgramParams(TRenderCase renderCase, TShaderProgramObject*) {
  if (renderCase >= kRenderCaseCount) return;
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program == 0) return;
  TUniformSlot& slot = uniforms_[renderCase];
  // Locations are cached per render case and looked up again only when another program is in use;
  // a missing uniform gives -1 and is skipped below.
  if (slot.program != GLuint(program)) {
    slot.program = GLuint(program);
    slot.horizontal = glGetUniformLocation(GLuint(program), uniformNames_[0].c_str());
    slot.vertical = glGetUniformLocation(GLuint(program), uniformNames_[1].c_str());
  }
  TVec3 h = axisH_, v = axisV_;
  if (billboard_) {
    // Without a render camera, a billboard falls back to the axes set with SetAxes.
    if (const TCamera* camera = RenderCamera()) {
      h = camera->GetWorldMatrixRef().Row(0);
      v = camera->GetWorldMatrixRef().Row(2);
    }
  }
  if (slot.horizontal >= 0) glUniform3f(slot.horizontal, h.x * width_, h.y * width_, h.z * width_);
  if (slot.vertical >= 0) glUniform3f(slot.vertical, v.x * height_, v.y * height_, v.z * height_);
}

void TParticles::BindMap(TRenderCase, const std::string&, bool& enable) {
  // Binding happens only when the renderer asked for it and a texture is set.
  enable = enable && texture_;
  if (enable) texture_->Bind();
}

void TParticles::Draw(int) {
  if (drawEnd_ <= drawFirst_) return;
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  // Depth writes are off while the quads draw; popping the attributes restores them.
  glDepthMask(GL_FALSE);
  buffer_->BeginDraw();
  // Slots become vertices: the range [2, 5) draws 12 vertices starting at vertex 8. Dead slots in
  // the range are submitted as well.
  buffer_->DrawQuads(drawFirst_ * kVerticesPerSlot, (drawEnd_ - drawFirst_) * kVerticesPerSlot);
  buffer_->EndDraw();
  glPopAttrib();
}

float TParticles::GetSortKey() {
  const TCamera* camera = RenderCamera();
  const TSceneNode* node = GetNode();
  // With no camera or no node, every system sorts at 0.
  if (!camera || !node) return 0.0f;
  TVec3 a = camera->GetWorldPosition(), b = node->GetWorldPosition();
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void TParticles::BeginUpdate(bool map) {
  if (map) {
    // A second BeginUpdate(true) keeps the existing mapping.
    if (!vertices_) vertices_ = buffer_->Map();
  } else if (!drawArmed_) {
    buffer_->BeginDraw();
    drawArmed_ = true;
  }
}

void TParticles::EndUpdate() {
  // Unmapping takes precedence: when the buffer is both mapped and armed for drawing, the first
  // EndUpdate unmaps and a second one ends the drawing.
  if (vertices_) {
    vertices_ = nullptr;
    buffer_->Unmap();
  } else if (drawArmed_) {
    drawArmed_ = false;
    buffer_->EndDraw();
  }
}

void TParticles::SetDrawRange(int first, int end) {
  drawFirst_ = std::clamp(first, 0, capacity_);
  // The end is never below the first slot: (5, 2) with capacity 10 gives the empty range [5, 5).
  drawEnd_ = std::clamp(end, drawFirst_, capacity_);
}

TParticleNode* TParticles::NewParticle() {
  ENGINE_ASSERT(vertices_ != nullptr);
  // A full pool returns nullptr without allocating a node.
  if (freeSize_ == 0) return nullptr;
  auto* node = new TParticleNode;
  node->slot = freeSlots_[size_t(--freeSize_)];
  node->next = head_;
  if (head_) head_->prev = node;
  head_ = node;
  ++liveCount_;
  return node;
}

void TParticles::RemoveParticle(TParticleNode* node) {
  ENGINE_ASSERT(vertices_ != nullptr);
  if (node->prev)
    node->prev->next = node->next;
  else
    head_ = node->next;
  if (node->next) node->next->prev = node->prev;
  float* v = SlotVertices(node->slot);
  // Slot 3 starts at float 96, so floats 103, 111, 119 and 127 get the marker.
  for (int i = 0; i < kVerticesPerSlot; ++i) v[i * kFloatsPerVertex + kFloatsPerVertex - 1] = kDeadMarker;
  // The freed slot goes on top of the stack, so it is the next one taken.
  freeSlots_[size_t(freeSize_++)] = node->slot;
  delete node;
  --liveCount_;
}

void TParticles::Clear() {
  // With no slot in use the buffer is never mapped.
  if (UsedCount() <= 0) return;
  // A caller in the middle of its own update keeps its mapping.
  const bool wasMapped = IsMapped();
  BeginUpdate(true);
  while (head_) RemoveParticle(head_);
  if (!wasMapped) EndUpdate();
}

void RegisterParticleSystem(TParticles* system) {
  // The list is created on first registration and freed in UnregisterParticleSystem once it is
  // empty.
  if (!gSystems) gSystems = std::make_unique<std::vector<TParticles*>>();
  if (std::find(gSystems->begin(), gSystems->end(), system) == gSystems->end()) gSystems->push_back(system);
}

void UnregisterParticleSystem(TParticles* system) {
  if (!gSystems) return;
  // Removes every entry of the system.
  std::erase(*gSystems, system);
  if (gSystems->empty()) gSystems.reset();
}

void QueueParticleSystems() {
  TGeometryRenderer* renderer = GeometryRenderer();
  if (!gSystems || !renderer) return;
  // Systems are added in registration order.
  for (TParticles* system : *gSystems) renderer->Add(system);
}

int ParticleSystemCount() { return gSystems ? int(gSystems->size()) : 0; }

#pragma once
// The base of particle systems drawn through the geometry renderer: a scene object with a pool
// of quad particles in one vertex buffer. Each slot of the pool owns four vertices of eight
// floats; a dead slot has -1 in the eighth float of all four. A live particle holds one slot
// from the free stack and one node of the live list; the list, the stack and the vertices
// change only while the buffer is mapped (BeginUpdate(true) ... EndUpdate).
//
// Subclasses create, emit and animate; they register themselves in the global list that the
// scene draw queues once per frame (QueueParticleSystems). Main thread only.
//
// Vertex layout: position (3 floats, vertex array), texture coordinates (2, unit 0), quad
// corner (2) and life (1) on unit 1; the shader spans the quad along the two axis uniforms.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Geometry.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneObject.h"

class IGraphicClassBinder;

// Where a particle pool keeps its vertices.
class IParticleVertexBuffer {
public:
  virtual ~IParticleVertexBuffer() = default;
  // All vertices, readable and writable until Unmap.
  virtual float* Map() = 0;
  virtual void Unmap() = 0;
  // Arms and ends the vertex arrays for drawing.
  virtual void BeginDraw() = 0;
  virtual void EndDraw() = 0;
  // Quads of vertexCount vertices from firstVertex; between BeginDraw and EndDraw.
  virtual void DrawQuads(int firstVertex, int vertexCount) = 0;
};

// A GL buffer object of vertexCount vertices, every one marked dead. Needs a current context.
std::unique_ptr<IParticleVertexBuffer> CreateGLParticleVertexBuffer(int vertexCount);

struct TParticleNode {
  TParticleNode* next = nullptr;
  TParticleNode* prev = nullptr;
  int slot = 0;
};

class TParticles : public TSceneObject, public IGeometry {
public:
  static constexpr int kFloatsPerVertex = 8;
  static constexpr int kVerticesPerSlot = 4;
  static constexpr float kDeadMarker = -1.0f;

  // Leaves the global list, drops the texture, clears the pool (mapping the buffer when
  // particles live) and frees the buffer.
  ~TParticles() override;

  // IGeometry.
  void SetProgramParams(TRenderCase renderCase, TShaderProgramObject* program) override;
  void BindMap(TRenderCase renderCase, const std::string& mapName, bool& enable) override;
  void SetAsmParams(TRenderCase, TAsmShader*) override {}
  void ResetAsmParams(TRenderCase) override {}
  void Draw(int pass) override;
  int GetTriangleCount() override { return liveCount_ * 2; }
  float GetSortKey() override;
  IGeometryGroup* GetGroup() override { return nullptr; }
  int GetClassIndex() override { return classIndex_; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return objectTypeIndex_; }

  // With map: map the buffer and keep the pointer; without: arm the buffer for drawing.
  void BeginUpdate(bool map);
  // Unmaps when mapped, else ends the drawing binding.
  void EndUpdate();
  bool IsMapped() const { return vertices_ != nullptr; }
  float* MappedVertices() const { return vertices_; }

  // Capacity minus free slots.
  int UsedCount() const { return capacity_ - freeSize_; }
  int LiveCount() const { return liveCount_; }
  int Capacity() const { return capacity_; }
  TParticleNode* Head() const { return head_; }
  // Unlinks the node, marks its slot dead, frees the slot and the node. Needs the buffer mapped.
  void RemoveParticle(TParticleNode* node);
  // Removes every live particle; maps the buffer only when some slot is in use.
  void Clear();

  void SetTexture(TRefPtr<ITexture> texture) { texture_ = std::move(texture); }
  ITexture* Texture() const { return texture_.get(); }
  // Billboard: the quad axes come from the render camera; otherwise from SetAxes.
  void SetBillboard(bool value) { billboard_ = value; }
  bool Billboard() const { return billboard_; }
  void SetAxes(const TVec3& horizontal, const TVec3& vertical) { axisH_ = horizontal; axisV_ = vertical; }
  void SetParticleSize(float width, float height) { width_ = width; height_ = height; }
  // The slots [first, end) drawn; clamped to the pool.
  void SetDrawRange(int first, int end);
  int DrawFirst() const { return drawFirst_; }
  int DrawEnd() const { return drawEnd_; }

protected:
  // The class and object type are looked up on the binder (EEngineError when unknown); the two
  // uniforms receive the quad's half-axes. Without a buffer a GL buffer object is made.
  TParticles(IGraphicClassBinder& binder, int capacity, const std::string& className,
             const std::string& objectTypeName, std::string horizontalUniform, std::string verticalUniform,
             std::unique_ptr<IParticleVertexBuffer> buffer = nullptr);

  // Takes a free slot and links a new node at the head of the live list; nullptr when the pool
  // is full. Needs the buffer mapped; the caller writes the slot's vertices.
  TParticleNode* NewParticle();
  // The slot's first vertex in the mapped buffer.
  float* SlotVertices(int slot) const { return vertices_ + slot * kVerticesPerSlot * kFloatsPerVertex; }

private:
  // The two half-axis uniform locations of each render case, looked up in the program in use
  // the first time the case draws (and again when another program is in use).
  struct TUniformSlot {
    unsigned program = 0;
    int horizontal = -1;
    int vertical = -1;
  };

  std::unique_ptr<IParticleVertexBuffer> buffer_;
  std::string uniformNames_[2];
  TUniformSlot uniforms_[kRenderCaseCount];
  TVec3 axisH_{1, 0, 0};
  TVec3 axisV_{0, 0, 1};
  bool billboard_ = true;
  bool drawArmed_ = false;
  float* vertices_ = nullptr;
  TParticleNode* head_ = nullptr;
  float width_ = 1.0f;
  float height_ = 1.0f;
  int drawFirst_ = 0;
  int drawEnd_ = 0;
  int liveCount_ = 0;
  int capacity_ = 0;
  std::vector<int> freeSlots_;
  int freeSize_ = 0;
  int classIndex_ = -1;
  int objectTypeIndex_ = -1;
  TRefPtr<ITexture> texture_;
};

// The global list of particle systems the scene draw queues. Registering twice keeps one entry.
void RegisterParticleSystem(TParticles* system);
// Removes the system; the list is freed when it becomes empty.
void UnregisterParticleSystem(TParticles* system);
// Adds every registered system to the geometry renderer; nothing without a list or a renderer.
void QueueParticleSystems();
// Registered systems (0 when there is no list).
int ParticleSystemCount();

#pragma once
// Meshes on the GPU: one block of vertices and, optionally, one block of 32-bit indices, kept in
// two buffer objects and drawn whole or by index range.
//
// Lifecycle: create -> LoadFromFile / LoadFromData / Allocate (local data) -> InitializeGL or
// UploadGL (buffers; local data kept or released) -> [MapBuffer ... UnMapBuffer] -> draws ->
// destroy. Reloading or re-allocating releases buffers and local data first.
//
// Drawing is bound lazily: BeginDraw arms a bind, the first DrawRange after it pushes the client
// vertex-array state, binds the buffers and runs the set-up routine once, later draws reuse it,
// and EndDraw pops the state only when a bind took place. So a group of draws of one mesh sets
// up its arrays once and a group that drew nothing costs nothing.
//
// Tangent-space and skinned layouts feed generic attributes ("TSM0", "TSM1", "TSM2", "Bone1",
// "Bone2", "Bone1Weight") at the locations the shader program in use reports through the
// attribute-location hook; a name at location 0 or -1 is left out. Locations are asked at every
// bind, so the program must be in use before the first draw of a group.
//
// Main (GL) thread only. Meshes without buffers (local data only) need no GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/KvbFile.h"

class TRenderableSubMesh;
class TMeshManager;

// Usage hints of a buffer, in the order of the GL enums they stand for.
enum TBufferUsage : uint8_t {
  buStaticDraw = 0,
  buStaticRead = 1,
  buStaticCopy = 2,
  buStreamDraw = 3,
  buStreamRead = 4,
  buStreamCopy = 5,
  buDynamicDraw = 6,
  buDynamicRead = 7,
  buDynamicCopy = 8,
};

// Enables and points the vertex arrays for the bound vertex buffer.
using TVertexSetUpRoutine = void (*)(void* userData);

// The location of a generic vertex attribute in the shader program in use, -1 when it has
// none: GetCurrentAttribLocation, unless a test installs its own look-up.
using TAttribLocationLookup = int (*)(const char* name);
void SetMeshAttribLocationLookup(TAttribLocationLookup lookup);  // null restores the default
int MeshAttribLocation(const char* name);

class TRenderableMesh {
public:
  TRenderableMesh();
  ~TRenderableMesh();
  TRenderableMesh(const TRenderableMesh&) = delete;
  TRenderableMesh& operator=(const TRenderableMesh&) = delete;

  // Releases buffers and local data, then reads a KVB file (name used as given). On failure the
  // mesh is left empty.
  void LoadFromFile(const std::string& fileName);
  // The same from data already read.
  void LoadFromData(TKvbData data);
  // Release local data and buffers, set the counts and types and allocate local memory
  // (zero-filled) for the caller to fill: vertexCount x vertex size bytes and, when
  // indexCount > 0, indexCount indices. Custom meshes have vertex type vtCustom.
  void Allocate(TVertexType vertexType, TPrimitiveType primitiveType, int indexCount, int vertexCount);
  void AllocateCustom(int vertexSize, TPrimitiveType primitiveType, int indexCount, int vertexCount);

  // Uploads with the standard set-up routine of the vertex type. vtCustom or an invalid type
  // raises EEngineError "TRenderableMesh.InitializeGL: Unknown vertex type! ".
  void InitializeGL(TBufferUsage vertexUsage, TBufferUsage indexUsage, bool freeLocal);
  // Creates the buffers from the local data (custom meshes call it with their own routine). The
  // buffers stay bound afterwards.
  void UploadGL(TBufferUsage vertexUsage, TBufferUsage indexUsage, int vertexSize, TVertexSetUpRoutine setUp,
                void* userData, bool freeLocal);

  TRenderableMesh* BeginDraw();
  void EndDraw();
  // DrawRange(0, index count), or over the vertices when there are no indices.
  void Draw();
  // Elements first .. last - 1. A range outside the indices (vertices) is an assertion failure.
  void DrawRange(int first, int last);

  // Direct access to the buffer contents (asserted: uploaded). The pointers stay valid until
  // UnMapBuffer; drawing a mapped mesh is an assertion failure.
  void MapBuffer(bool vertexRead, bool vertexWrite, bool indexRead, bool indexWrite);
  void UnMapBuffer();
  void* MappedVertices() const { return mappedVertices_; }
  uint32_t* MappedIndices() const { return static_cast<uint32_t*>(mappedIndices_); }

  void FreeLocalData();
  void FreeGL();

  // ---- read access ----
  int UseCount() const { return useCount_; }
  TVertexType VertexType() const { return vertexType_; }
  TPrimitiveType PrimitiveType() const { return primitiveType_; }
  int VertexCount() const { return vertexCount_; }
  int IndexCount() const { return indexCount_; }
  // Bytes per vertex (the custom size for vtCustom).
  int VertexSize() const { return vertexSize_; }
  // The local copies; null once released (or for empty blocks).
  void* VertexData() { return vertices_.empty() ? nullptr : vertices_.data(); }
  const void* VertexData() const { return vertices_.empty() ? nullptr : vertices_.data(); }
  uint32_t* IndexData() { return indices_.empty() ? nullptr : indices_.data(); }
  const uint32_t* IndexData() const { return indices_.empty() ? nullptr : indices_.data(); }
  // True from loading or allocation until FreeLocalData.
  bool HasLocalData() const { return hasLocal_; }
  bool Uploaded() const { return uploaded_; }
  TBufferUsage VertexUsage() const { return vertexUsage_; }
  TBufferUsage IndexUsage() const { return indexUsage_; }
  unsigned VertexBuffer() const { return vertexBuffer_; }
  unsigned IndexBuffer() const { return indexBuffer_; }
  const TVec3& BoundsMin() const { return boundsMin_; }
  const TVec3& BoundsMax() const { return boundsMax_; }
  const TVec3& BoundsCentre() const { return boundsCentre_; }
  uint32_t Flags() const { return flags_; }
  // Elements Draw covers: the index count, or the vertex count without indices.
  int ElementCount() const { return indexCount_ > 0 ? indexCount_ : vertexCount_; }
  const std::vector<TRenderableSubMesh*>& SubMeshes() const { return subMeshes_; }

private:
  friend class TRenderableSubMesh;
  friend class TMeshManager;

  void Bind();
  void Release();

  int32_t useCount_ = 0;
  TBufferUsage vertexUsage_ = buStaticDraw, indexUsage_ = buStaticDraw;
  bool uploaded_ = false;
  unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
  unsigned glMode_ = 0;
  std::vector<TRenderableSubMesh*> subMeshes_;
  void* mappedVertices_ = nullptr;
  void* mappedIndices_ = nullptr;
  TVertexSetUpRoutine setUp_ = nullptr;
  void* setUpData_ = nullptr;
  TVec3 boundsMin_, boundsMax_, boundsCentre_;
  uint32_t flags_ = 0;
  TVertexType vertexType_ = vtCustom;
  int32_t vertexSize_ = 0;
  int32_t vertexCount_ = 0;
  std::vector<uint8_t> vertices_;
  TPrimitiveType primitiveType_ = ptTriangles;
  int32_t indexCount_ = 0;
  std::vector<uint32_t> indices_;
  bool hasLocal_ = false;
  bool armed_ = false;  // a bind is due before the next draw
  bool bound_ = false;  // a bind pushed the client state since BeginDraw
};

// One index range of a mesh (vertex range when the mesh has no indices). It registers with the
// mesh while it lives; a mesh that dies first clears the link, and the range then draws nothing.
class TRenderableSubMesh {
public:
  TRenderableSubMesh(TRenderableMesh* mesh, int first, int last);
  ~TRenderableSubMesh();
  TRenderableSubMesh(const TRenderableSubMesh&) = delete;
  TRenderableSubMesh& operator=(const TRenderableSubMesh&) = delete;

  void Draw();
  int First() const { return first_; }
  int Last() const { return last_; }
  TRenderableMesh* Mesh() const { return mesh_; }

private:
  friend class TRenderableMesh;
  int32_t first_, last_;
  TRenderableMesh* mesh_;
};

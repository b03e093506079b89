/*
 * Owns a mesh's local vertex and index arrays and the two GL buffers made from them, and draws
 * from those buffers. Loading or allocating fills the local arrays. UploadGL then copies them into
 * buffers and records the GL primitive mode and a vertex set-up routine. A draw group binds
 * lazily: BeginDraw arms, the first DrawRange runs Bind, and EndDraw pops the client state. The
 * standard set-up walks the vertex layout and asks the attribute-location hook, by default the
 * shader program in use, where generic attributes go. Sub-meshes register in the mesh's list, so
 * either side can die first.
 */
#include "engine/render/RenderableMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/ShaderProgram.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {

// Adapts the hook's char pointer to GetCurrentAttribLocation, which takes a std::string.
int ProgramAttribLocation(const char* name) { return GetCurrentAttribLocation(name); }
// MeshAttribLocation calls through this without a null check, so it must hold a function at all
// times.
TAttribLocationLookup gAttribLookup = &ProgramAttribLocation;

// Indexed by TBufferUsage, whose values follow this order: buDynamicDraw = 6 picks
// GL_DYNAMIC_DRAW.
const GLenum kUsage[] = {GL_STATIC_DRAW,  GL_STATIC_READ,  GL_STATIC_COPY,  GL_STREAM_DRAW, GL_STREAM_READ,
                         GL_STREAM_COPY,  GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY};
// Indexed by TPrimitiveType; UploadGL uses GL_TRIANGLES for any value at or past
// kPrimitiveTypeCount.
const GLenum kPrimitiveMode[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS};

// A value past buDynamicCopy would read beyond kUsage, so it falls back to GL_STATIC_DRAW.
GLenum UsageToGL(TBufferUsage usage) { return usage <= buDynamicCopy ? kUsage[usage] : GL_STATIC_DRAW; }

// With a buffer bound, GL reads the pointer arguments of the array and draw calls as byte offsets
// into it, so an offset travels as a pointer value.
const void* Offset(int bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

// With neither flag set this gives write-only; MapBuffer only calls it when at least one flag is
// set.
GLenum MapAccess(bool read, bool write) {
  if (read && write) return GL_READ_WRITE;
  return read ? GL_READ_ONLY : GL_WRITE_ONLY;
}

// Maps the buffer bound to target; the map call may return null where the buffer's map
// pointer still holds the mapping.
void* MapBound(GLenum target, GLenum access) {
  void* p = glMapBuffer(target, access);
  if (p == nullptr) glGetBufferPointerv(target, GL_BUFFER_MAP_POINTER, &p);
  return p;
}

// The standard set-up of the vertex layouts, for the vertex buffer bound.
void StandardSetUp(void* userData) {
  // The user data is the mesh itself, as InitializeGL registers it.
  const auto* mesh = static_cast<const TRenderableMesh*>(userData);
  const int type = mesh->VertexType();
  switch (type) {
    // Packed layouts the fixed interleaved formats describe exactly.
    case vtT2N3V3:
      // Stride 0 means tightly packed, and the null pointer is offset 0 into the bound buffer; the
      // call also sets the client arrays of its format.
      glInterleavedArrays(GL_T2F_N3F_V3F, 0, nullptr);
      return;
    case vtV3:
      glInterleavedArrays(GL_V3F, 0, nullptr);
      return;
    case vtT2V3:
      glInterleavedArrays(GL_T2F_V3F, 0, nullptr);
      return;
    default:
      break;
  }
  // Every other layout is set array by array, all sharing the vertex size as stride.
  const GLsizei stride = VertexTypeSize(type);
  for (const TVertexArray& a : VertexTypeLayout(type)) {
    switch (a.Kind) {
      case TVertexArrayKind::TexCoord:
        // Texture-coordinate arrays belong to a texture unit, so the unit is selected before the
        // array is enabled and pointed.
        glClientActiveTexture(GL_TEXTURE0 + a.Unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(a.Components, GL_FLOAT, stride, Offset(a.Offset));
        break;
      case TVertexArrayKind::Color:
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(a.Components, GL_FLOAT, stride, Offset(a.Offset));
        break;
      case TVertexArrayKind::Normal:
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, Offset(a.Offset));
        break;
      case TVertexArrayKind::Generic: {
        // Location 0 aliases the position in the fixed pipeline: only higher ones are fed.
        const int location = MeshAttribLocation(a.Name);
        if (location > 0) {
          glEnableVertexAttribArray(static_cast<GLuint>(location));
          glVertexAttribPointer(static_cast<GLuint>(location), a.Components, GL_FLOAT, GL_FALSE, stride,
                                Offset(a.Offset));
        }
        break;
      }
      case TVertexArrayKind::Position:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(a.Components, GL_FLOAT, stride, Offset(a.Offset));
        break;
    }
  }
}

}  // namespace

void SetMeshAttribLocationLookup(TAttribLocationLookup lookup) { gAttribLookup = lookup ? lookup : &ProgramAttribLocation; }

int MeshAttribLocation(const char* name) { return gAttribLookup(name); }

// ---- TRenderableMesh ---------------------------------------------------------------------------

TRenderableMesh::TRenderableMesh() = default;

// Links are cut first, so a sub-mesh that dies later finds its mesh null and leaves the freed list
// alone.
TRenderableMesh::~TRenderableMesh() {
  // The ranges belong to their users: they only lose their mesh.
  for (TRenderableSubMesh* sub : subMeshes_) sub->mesh_ = nullptr;
  subMeshes_.clear();
  // A mesh dying mapped is unmapped quietly: raising from here would end the program.
  if (mappedVertices_ != nullptr && vertexBuffer_ != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  if (mappedIndices_ != nullptr && indexBuffer_ != 0) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  }
  // Cleared before FreeGL, whose assertions require unmapped buffers.
  mappedVertices_ = mappedIndices_ = nullptr;
  FreeGL();
  FreeLocalData();
}

// Returns the mesh to its empty defaults; sub-meshes stay registered, and the use count, usages
// and set-up routine are kept.
void TRenderableMesh::Release() {
  FreeGL();
  FreeLocalData();
  vertexCount_ = indexCount_ = 0;
  vertexSize_ = 0;
  vertexType_ = vtCustom;
  primitiveType_ = ptTriangles;
  boundsMin_ = boundsMax_ = boundsCentre_ = TVec3{};
  flags_ = 0;
}

void TRenderableMesh::LoadFromFile(const std::string& fileName) {
  // Releasing first is what leaves the mesh empty when ReadKvb throws.
  Release();
  LoadFromData(ReadKvb(fileName));
}

void TRenderableMesh::LoadFromData(TKvbData data) {
  Release();
  const int size = VertexTypeSize(data.VertexType);
  // The byte block must hold exactly VertexCount records: type size 32 and 4 vertices need 128
  // bytes. The check runs before any member is set, so a throw leaves the released, empty mesh.
  if (size <= 0 || data.VertexCount < 0 ||
      data.Vertices.size() != static_cast<size_t>(data.VertexCount) * static_cast<size_t>(size))
    throw EEngineError(Format("TRenderableMesh.LoadFromData: %zu vertex bytes do not hold %d vertices of type %d",
                              data.Vertices.size(), data.VertexCount, data.VertexType));
  boundsMin_ = data.BoundsMin;
  boundsMax_ = data.BoundsMax;
  boundsCentre_ = data.BoundsCentre();
  flags_ = data.Flags;
  vertexType_ = data.VertexType;
  vertexSize_ = size;
  vertexCount_ = data.VertexCount;
  // The data was taken by value, so its arrays are moved in.
  vertices_ = std::move(data.Vertices);
  primitiveType_ = data.PrimitiveType;
  // Each index is one 32-bit value, so the count is the array length.
  indexCount_ = static_cast<int32_t>(data.Indices.size());
  indices_ = std::move(data.Indices);
  hasLocal_ = true;
}

void TRenderableMesh::Allocate(TVertexType vertexType, TPrimitiveType primitiveType, int indexCount,
                               int vertexCount) {
  const int size = VertexTypeSize(vertexType);
  if (size <= 0) throw EEngineError(Format("TRenderableMesh.Allocate: Unknown vertex type %d", vertexType));
  AllocateCustom(size, primitiveType, indexCount, vertexCount);
  // AllocateCustom sets vtCustom, so the real type is stored after it returns.
  vertexType_ = vertexType;
}

void TRenderableMesh::AllocateCustom(int vertexSize, TPrimitiveType primitiveType, int indexCount, int vertexCount) {
  Release();
  // Zero counts are allowed; they give empty arrays, for which VertexData and IndexData return
  // null.
  ENGINE_ASSERT(vertexSize > 0 && indexCount >= 0 && vertexCount >= 0);
  vertexType_ = vtCustom;
  vertexSize_ = vertexSize;
  primitiveType_ = primitiveType;
  vertexCount_ = vertexCount;
  indexCount_ = indexCount;
  vertices_.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(vertexSize), 0);
  indices_.assign(static_cast<size_t>(indexCount), 0);
  hasLocal_ = true;
}

void TRenderableMesh::InitializeGL(TBufferUsage vertexUsage, TBufferUsage indexUsage, bool freeLocal) {
  // The standard set-up needs a known layout; custom meshes go through UploadGL with their own
  // routine.
  if (vertexType_ == vtCustom || VertexTypeSize(vertexType_) <= 0)
    throw EEngineError("TRenderableMesh.InitializeGL: Unknown vertex type! ");
  UploadGL(vertexUsage, indexUsage, VertexTypeSize(vertexType_), &StandardSetUp, this, freeLocal);
}

void TRenderableMesh::UploadGL(TBufferUsage vertexUsage, TBufferUsage indexUsage, int vertexSize,
                               TVertexSetUpRoutine setUp, void* userData, bool freeLocal) {
  ENGINE_ASSERT(hasLocal_);
  // A second upload replaces the buffers instead of leaking them.
  FreeGL();
  vertexUsage_ = vertexUsage;
  indexUsage_ = indexUsage;
  // The given size replaces the stored one and sizes the buffer: 100 vertices of 32 bytes upload
  // 3200 bytes.
  vertexSize_ = vertexSize;
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount_) * vertexSize, VertexData(),
               UsageToGL(vertexUsage));
  // Without indices no index buffer is made and indexBuffer_ stays 0, which Bind, MapBuffer and
  // FreeGL test for.
  if (indexCount_ > 0) {
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Indices are uint32, 4 bytes each.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount_) * 4, IndexData(),
                 UsageToGL(indexUsage));
  }
  glMode_ = primitiveType_ < kPrimitiveTypeCount ? kPrimitiveMode[primitiveType_] : GL_TRIANGLES;
  setUp_ = setUp;
  setUpData_ = userData;
  // glBufferData has copied the data by now; the counts stay, so draws still know their range.
  if (freeLocal) FreeLocalData();
  uploaded_ = true;
}

// Returns the mesh so a draw can follow in the same expression.
TRenderableMesh* TRenderableMesh::BeginDraw() {
  armed_ = true;
  return this;
}

void TRenderableMesh::EndDraw() {
  // Only a bind pushed the client state; an empty group has nothing to undo.
  if (bound_) glPopClientAttrib();
  bound_ = false;
  armed_ = false;
}

void TRenderableMesh::Bind() {
  // A draw needs a prior BeginDraw, uploaded buffers and no mapping.
  ENGINE_ASSERT(armed_ && uploaded_ && mappedVertices_ == nullptr && mappedIndices_ == nullptr);
  // A second BeginDraw inside one group re-arms; the state pushed first is the one to restore.
  if (!bound_) glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  if (indexCount_ > 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  // The routine points the arrays into the buffers just bound.
  if (setUp_ != nullptr) setUp_(setUpData_);
  // Disarmed so later draws of the group skip the bind.
  armed_ = false;
  bound_ = true;
}

void TRenderableMesh::Draw() { DrawRange(0, ElementCount()); }

void TRenderableMesh::DrawRange(int first, int last) {
  // Only the first draw after BeginDraw binds.
  if (armed_) Bind();
  // Outside BeginDraw/EndDraw nothing is bound, and an index offset would be read as a client
  // pointer; a range past the buffers would make the GPU read beyond them.
  if (!bound_) RaiseAssertionFailed("TRenderableMesh.DrawRange: mesh drawn outside BeginDraw/EndDraw", __FILE__, __LINE__);
  if (first < 0 || first > last || last > ElementCount())
    RaiseAssertionFailed("TRenderableMesh.DrawRange: range outside the mesh", __FILE__, __LINE__);
  // An empty range issues no draw call.
  if (first == last) return;
  // With indices, first is an index position turned into a byte offset: first 6, last 12 draws 6
  // indices starting at byte 24. Without indices, first is a vertex number.
  if (indexCount_ > 0)
    glDrawElements(glMode_, last - first, GL_UNSIGNED_INT, Offset(4 * first));
  else
    glDrawArrays(glMode_, first, last - first);
}

void TRenderableMesh::MapBuffer(bool vertexRead, bool vertexWrite, bool indexRead, bool indexWrite) {
  ENGINE_ASSERT(uploaded_);
  // Only the blocks asked for are mapped.
  if (vertexRead || vertexWrite) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // A mesh without a vertex buffer maps to null and raises.
    mappedVertices_ = vertexBuffer_ != 0 ? MapBound(GL_ARRAY_BUFFER, MapAccess(vertexRead, vertexWrite)) : nullptr;
    if (mappedVertices_ == nullptr)
      RaiseAssertionFailed("TRenderableMesh.MapBuffer: Can't get vertex buffer MapBuffer Pointer!", __FILE__, __LINE__);
  }
  if (indexRead || indexWrite) {
    // Reset first, so a request on a mesh without indices raises instead of keeping an old
    // pointer.
    mappedIndices_ = nullptr;
    if (indexBuffer_ != 0) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
      mappedIndices_ = MapBound(GL_ELEMENT_ARRAY_BUFFER, MapAccess(indexRead, indexWrite));
    }
    if (mappedIndices_ == nullptr)
      RaiseAssertionFailed("TRenderableMesh.MapBuffer: Can't get index buffer MapBuffer Pointer!", __FILE__, __LINE__);
  }
}

void TRenderableMesh::UnMapBuffer() {
  if (mappedVertices_ != nullptr) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Cleared before the check, so even after a raise the mesh counts as unmapped and can draw and
    // free its buffers.
    mappedVertices_ = nullptr;
    if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE)
      RaiseAssertionFailed("TRenderableMesh.UnMapBuffer: Vertex buffer stays mapped! ", __FILE__, __LINE__);
  }
  if (mappedIndices_ != nullptr) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    mappedIndices_ = nullptr;
    if (glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_FALSE)
      RaiseAssertionFailed("TRenderableMesh.UnMapBuffer: Index buffer stays mapped! ", __FILE__, __LINE__);
  }
}

void TRenderableMesh::FreeLocalData() {
  // Swapping with empty vectors releases the memory; counts, types and buffers stay.
  std::vector<uint8_t>().swap(vertices_);
  std::vector<uint32_t>().swap(indices_);
  hasLocal_ = false;
}

void TRenderableMesh::FreeGL() {
  // Bind and MapBuffer assert on this flag, so it drops before the names go.
  uploaded_ = false;
  // Names are only non-zero once a context made them, so a mesh that never uploaded needs none.
  if (vertexBuffer_ != 0) {
    // A name the context no longer knows as a buffer is not deleted, only forgotten.
    if (glIsBuffer(vertexBuffer_)) {
      ENGINE_ASSERT(mappedVertices_ == nullptr);
      glDeleteBuffers(1, &vertexBuffer_);
    }
    vertexBuffer_ = 0;
  }
  if (indexBuffer_ != 0) {
    if (glIsBuffer(indexBuffer_)) {
      ENGINE_ASSERT(mappedIndices_ == nullptr);
      glDeleteBuffers(1, &indexBuffer_);
    }
    indexBuffer_ = 0;
  }
}

// ---- TRenderableSubMesh ------------------------------------------------------------------------

TRenderableSubMesh::TRenderableSubMesh(TRenderableMesh* mesh, int first, int last)
    : first_(first), last_(last), mesh_(mesh) {
  // A null mesh gives a range that never registers and draws nothing.
  if (mesh_ != nullptr) mesh_->subMeshes_.push_back(this);
}

TRenderableSubMesh::~TRenderableSubMesh() {
  if (mesh_ == nullptr) return;
  auto& list = mesh_->subMeshes_;
  // Erase-remove drops each entry of this range from the mesh's list.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TRenderableSubMesh::Draw() {
  // The range goes to DrawRange as stored, so it must fit the mesh and be drawn inside the mesh's
  // BeginDraw/EndDraw.
  if (mesh_ != nullptr) mesh_->DrawRange(first_, last_);
}

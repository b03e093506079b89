/*
 * Keeps the process-wide mesh cache as a vector of (resolved name, mesh) pairs, sorted
 * case-insensitively. Find and LoadMesh search it by binary search, while ReleaseMesh scans it for
 * the pointer. The constructor installs the single instance returned by MeshManager(). Meshes are
 * heap-allocated on load, counted by useCount_, and deleted when the count reaches zero.
 */
#include "engine/render/MeshManager.h"

#include <algorithm>

#include "core/FileServices.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
TMeshManager* gMeshManager = nullptr;

// Orders by CompareText, the same order list_ is kept in. lower_bound only yields the first entry
// not less than the name, so the callers confirm a match with SameText.
bool NameLess(const std::pair<std::string, TRenderableMesh*>& item, const std::string& name) {
  return CompareText(item.first, name) < 0;
}
}  // namespace

TMeshManager* MeshManager() { return gMeshManager; }

TMeshManager::TMeshManager() {
  ENGINE_ASSERT(gMeshManager == nullptr);
  gMeshManager = this;
}

TMeshManager::~TMeshManager() {
  // Clears the global only if it still points here, so destroying some other instance leaves the
  // registered one in place.
  if (gMeshManager == this) gMeshManager = nullptr;
}

TRenderableMesh* TMeshManager::Find(const std::string& resolvedName) const {
  auto it = std::lower_bound(list_.begin(), list_.end(), resolvedName, NameLess);
  return (it != list_.end() && SameText(it->first, resolvedName)) ? it->second : nullptr;
}

TRenderableMesh* TMeshManager::LoadMesh(const std::string& fileName, TBufferUsage vertexUsage,
                                        TBufferUsage indexUsage, bool forceNew, bool freeLocal) {
  const std::string resolved = FileServices() ? FileServices()->FindFile(fileName) : fileName;
  auto it = std::lower_bound(list_.begin(), list_.end(), resolved, NameLess);
  const bool present = it != list_.end() && SameText(it->first, resolved);
  if (present && !forceNew) {
    TRenderableMesh* mesh = it->second;
    // A mesh loaded with freeLocal true has no local data, so the two must differ to match. For
    // example, GetMesh (freeLocal true) finding a mesh that kept its data misses and then raises
    // below.
    if (mesh->VertexUsage() == vertexUsage && mesh->IndexUsage() == indexUsage && mesh->HasLocalData() != freeLocal) {
      ++mesh->useCount_;
      return mesh;
    }
  }
  // The list holds each name once; found before loading, so a refused load leaks nothing.
  if (present)
    throw EEngineError(Format("TMeshManager.LoadMesh: Mesh \"%s\" is already loaded with other options",
                              resolved.c_str()));
  // The unique_ptr deletes the mesh if LoadFromFile or InitializeGL throws. Only after both
  // succeed is it inserted at the lower_bound position, which is still correct because list_ was
  // not changed.
  auto mesh = std::make_unique<TRenderableMesh>();
  mesh->LoadFromFile(resolved);
  mesh->InitializeGL(vertexUsage, indexUsage, freeLocal);
  mesh->useCount_ = 1;
  list_.insert(it, {resolved, mesh.get()});
  return mesh.release();
}

TRenderableMesh* TMeshManager::GetMesh(const std::string& fileName) {
  return LoadMesh(fileName, buStaticDraw, buStaticDraw, false, true);
}

void TMeshManager::AddRef(TRenderableMesh* mesh) {
  ENGINE_ASSERT(mesh != nullptr);
  ++mesh->useCount_;
}

void TMeshManager::ReleaseMesh(TRenderableMesh* mesh) {
  auto it = std::find_if(list_.begin(), list_.end(), [mesh](const auto& item) { return item.second == mesh; });
  if (it == list_.end()) throw EEngineError("TMeshManager.ReleaseMesh: Mesh not found");
  // At zero the entry is erased and the mesh deleted, so releasing the same pointer again raises
  // "not found".
  if (--mesh->useCount_ <= 0) {
    list_.erase(it);
    delete mesh;
  }
}

#pragma once
// The engine-wide cache of KVB meshes: each file is loaded once per option set and shared, with
// a use count per mesh. Names are the resolved file names, compared without regard to letter
// case. The engine creates the one instance at start-up and frees it at the end.
//
// Meshes live while their use count is positive: every LoadMesh/GetMesh/AddRef is matched by
// one ReleaseMesh, and the last one destroys the mesh. Destroying the manager forgets the list
// without freeing meshes still in use (their users release them later). Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderableMesh.h"

class TMeshManager {
public:
  // Asserts that no other instance exists and becomes MeshManager().
  TMeshManager();
  ~TMeshManager();
  TMeshManager(const TMeshManager&) = delete;
  TMeshManager& operator=(const TMeshManager&) = delete;

  // A mesh with one more use. The name is resolved through the search paths (as given when no
  // file services exist). The registered mesh is shared when it has the same usages and keeps
  // a local copy exactly when freeLocal is false; otherwise (or with forceNew) a new one is
  // loaded and uploaded, and registering a name already present raises EEngineError before
  // anything is loaded. Load errors propagate; nothing is registered then.
  TRenderableMesh* LoadMesh(const std::string& fileName, TBufferUsage vertexUsage, TBufferUsage indexUsage,
                            bool forceNew, bool freeLocal);
  // LoadMesh(fileName, static draw, static draw, not forced, local copy released): the options
  // models load with.
  TRenderableMesh* GetMesh(const std::string& fileName);
  // One more use of a mesh (a cloned model shares its source's mesh).
  void AddRef(TRenderableMesh* mesh);
  // One use less; the last destroys the mesh. A mesh the manager does not hold raises
  // EEngineError "TMeshManager.ReleaseMesh: Mesh not found".
  void ReleaseMesh(TRenderableMesh* mesh);

  int Count() const { return static_cast<int>(list_.size()); }
  // The registered mesh of a resolved name, or null.
  TRenderableMesh* Find(const std::string& resolvedName) const;

private:
  // Sorted by CompareText of the name.
  std::vector<std::pair<std::string, TRenderableMesh*>> list_;
};

// The manager of the process, or null.
TMeshManager* MeshManager();

#pragma once
// The prop library: everything a game object can look like and behave as. Each prop combines
// a model, a physical body and collision shapes (and optional text and sound data) under a
// handle. The "GameLibrary" file is read once into templates; every game object gets its own
// clone (TGameLibrary::CreateProp). A template's files may be deferred ("PreLoad" false): their
// names are resolved when the library is read, so every listed file must exist then, but they
// are loaded at the first clone.
//
// "GameLibrary" file:
//   <GameLibrary>
//     <Prop Handle="barrel" PreLoad="false">        PreLoad optional, absent means true
//       <Model Filename="barrel.phys"/>             ".sob", ".phys", ".coll", in any letter case
//       <Data Handle="hit" Filename="hit.wav"/>     ".txt", ".vs", ".fs", ".wav", ".ogg"
//     </Prop>
//     <PropGroup Name="obstacles"><PropName>barrel</PropName></PropGroup>
//   </GameLibrary>
// All props are read first, then all groups. Handles and group names compare without letter case.
//
// Templates hang on a parentless node ("GameLibrary_PropsDummyNode"), so they belong to no
// scene: models hidden, bodies out of the solver, shapes in no collision layer. A clone is
// activated at once (model shown, body simulated, shapes in layer 0); its game object then
// switches it with its enabled state.
//
// Models are solid objects (SolidPropModelSupport(), the default of PropModelSupport()); a test
// may put a stand-in there. A ".sob" file with no model support raises EEngineError.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneObject.h"
#include "platform/TextCase.h"

class TCollisionApprox;
class TRigidBody;
class TSceneNode;
class TXmlNode;
class ISoundSample;

// Bounds of a model: a box and its centre, and the bounding radius.
struct TPropBounds {
  TVec3 Centre;
  TVec3 Min;
  TVec3 Max;
  float Radius = 0.0f;
};

// What a prop needs of a model.
struct TPropModelSupport {
  // A model on the node from a resolved model file.
  std::function<std::unique_ptr<TSceneObject>(TSceneNode* node, const std::string& fileName)> Load;
  // A copy of source on the node (own nodes and parts, the same mesh).
  std::function<std::unique_ptr<TSceneObject>(TSceneNode* node, TSceneObject& source)> Copy;
  std::function<void(TSceneObject& model, bool visible)> SetVisible;
  // Bounds relative to the model node, and in world space.
  std::function<TPropBounds(TSceneObject& model)> LocalBounds;
  std::function<TPropBounds(TSceneObject& model)> WorldBounds;
};
// The model support props use; starts as SolidPropModelSupport().
TPropModelSupport& PropModelSupport();
// Models as solid objects: loaded from ".sob" descriptions, copied with their own nodes and
// parts on one shared mesh.
TPropModelSupport SolidPropModelSupport();

// Case-insensitive ordering for the library's name lists.
struct TTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

class TProp : public TSceneObject {
public:
  // Attaches to node (the creator owns the prop).
  explicit TProp(TSceneNode* node);
  ~TProp() override;

  // Loads now, or remembers fileName for EnsureLoaded. By the extension (any letter case):
  // ".sob" model (hidden), ".phys" body (out of the solver), ".coll" shapes in no layer, bound
  // to the body when the ".phys" came first. A second file of one kind is an assertion failure;
  // another extension raises "TProp.LoadModel: unknown file type <ext>".
  void LoadModel(const std::string& fileName, bool now);
  // Loads now, or remembers the file for EnsureLoaded: ".txt", ".vs", ".fs" as text lines under
  // "t" + handle; ".wav", ".ogg" as a sound sample under "s" + handle (nothing while sound is
  // disabled). Another extension raises "TProp.LoadData: unknown file type <ext>"; a key that
  // is already there raises the list's duplicate error.
  void LoadData(const std::string& handle, const std::string& fileName, bool now);
  // Loads every deferred model, then every deferred data file, in file order.
  void EnsureLoaded();
  // A new prop on the game object's node made from template: model copy, a body of the
  // template body's class with its mass and inertia, a copy of the shapes (static exactly when
  // the template's are), and the template's deferred lists. Everything starts inactive.
  static std::unique_ptr<TProp> CreateClone(TSceneNode* node, const TProp& source);
  // Model shown, body into the solver, shapes into collision layer 0.
  void Activate();

  TSceneObject* GetModel() const { return model_.get(); }
  TRigidBody* GetBody() const { return body_.get(); }
  TCollisionApprox* GetCollision() const { return collision_.get(); }
  const std::string& GetHandle() const { return handle_; }
  void SetHandle(std::string handle) { handle_ = std::move(handle); }
  int DeferredModelCount() const { return int(deferredModels_.size()); }
  int DeferredDataCount() const { return int(deferredData_.size()); }
  // The lines of text data handle; null when there is none.
  const std::vector<std::string>* GetText(const std::string& handle) const;
  // The sound sample of data handle; null when there is none.
  ISoundSample* GetSound(const std::string& handle) const;
  int DataCount() const { return int(data_.size()); }

  // Model visibility, through the model support (nothing without a model).
  void SetModelVisible(bool visible);

private:
  struct TData {
    std::vector<std::string> Lines;
    TRefPtr<ISoundSample> Sound;
  };
  void AddData(const std::string& key, TData data);

  std::vector<std::string> deferredModels_;
  std::vector<std::pair<std::string, std::string>> deferredData_;  // (file, handle)
  std::map<std::string, TData, TTextLess> data_;
  std::unique_ptr<TSceneObject> model_;
  std::unique_ptr<TRigidBody> body_;
  std::unique_ptr<TCollisionApprox> collision_;
  std::string handle_;
};

class TGameLibrary {
public:
  // Asserts that no library exists, becomes GameLibrary() and reads fileName.
  explicit TGameLibrary(const std::string& fileName);
  ~TGameLibrary();
  TGameLibrary(const TGameLibrary&) = delete;
  TGameLibrary& operator=(const TGameLibrary&) = delete;

  // Resolves fileName through the search paths, loads the document and reads its props and
  // groups (added to what is there).
  void LoadFromFile(const std::string& fileName);
  // A new active clone of the prop handle (any letter case; the clone keeps the caller's
  // spelling) on node. Loads the template's deferred files first. An unknown handle raises
  // "TGameLibrary.CreateProp: Handle \"<handle>\" not found. ".
  std::unique_ptr<TProp> CreateProp(const std::string& handle, TSceneNode* node);
  // The handles of a prop group in file order; null when there is no such group.
  const std::vector<std::string>* GetPropGroup(const std::string& name) const;
  // The template of a handle, null when absent.
  TProp* FindProp(const std::string& handle) const;
  int PropCount() const { return int(props_.size()); }
  // Handles in sorted order.
  std::vector<std::string> PropHandles() const;

private:
  void Load(const TXmlNode& root);

  std::unique_ptr<TSceneNode> templates_;
  std::map<std::string, std::unique_ptr<TProp>, TTextLess> props_;
  std::map<std::string, std::vector<std::string>, TTextLess> groups_;
};

// The library of the process, or nullptr.
TGameLibrary* GameLibrary();

#pragma once
// The scene graph: a tree of named nodes, each with a local transform (relative to its parent),
// a cached world transform, attached scene objects and named parameters.
//
// Ownership:
//  - A node owns its children (std::unique_ptr). A node without a parent is owned by whoever
//    created it (a TScene by the engine or the run manager, a detached subtree by its caller).
//    AddChild/CreateChild hand a node to its parent and return the raw pointer; Detach hands it
//    back; SetParent moves an attached node (and its ownership) to another parent.
//  - Scene objects are attached in two ways. AddObject/CreateObject give the node ownership: the
//    node frees the object when the node dies, and ownership follows the object when it moves to
//    another node with TSceneObject::SetNode. An object attached with TSceneObject::SetNode alone
//    stays owned by its creator; when its node dies it is only detached (SetNode(nullptr)).
//  - Traversals (UpdateWorld, FindChild, FreeObjects, FreeChildren) follow attach order.
//
// Transforms (row vectors, see engine/math/Matrix.h): world = local * parent's world. A node whose
// parent is null or a TScene has world = local; a TScene's own matrices stay the identity, so
// every update path gives a node under a scene the same world matrix. Setters change the local
// matrix only; callers edit the local matrix and then call UpdateWorld(true), the one way world
// matrices are refreshed.
//
// Main thread only.
#include "engine/math/Math.h"
#include "engine/scene/NonRefInterfacedObject.h"
#include "engine/scene/Variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSceneObject;

// One named parameter of a node.
struct TNodeParam {
  std::string Name;
  TVariant Value;
};

class TSceneNode : public TNonRefInterfacedObject {
public:
  // A detached node with identity matrices. Attach it with AddChild on its future parent.
  explicit TSceneNode(std::string name = {});
  // Frees the owned objects and detaches the others (attach order), then frees the children.
  ~TSceneNode() override;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // True for a TScene (the root of a tree).
  bool IsScene() const { return isScene_; }

  // ---- Tree -------------------------------------------------------------------------------
  TSceneNode* GetParent() const { return parent_; }
  // Appends child (which must be detached and not a TScene) and returns it.
  TSceneNode* AddChild(std::unique_ptr<TSceneNode> child);
  template <class T = TSceneNode, class... Args>
  T* CreateChild(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    AddChild(std::move(child));
    return raw;
  }
  // Moves this attached node, with its subtree, to the end of parent's children. parent must not
  // be null, this node or one of its descendants. No world update.
  void SetParent(TSceneNode* parent);
  // Removes this node from its parent and hands it to the caller (null when it had no parent).
  std::unique_ptr<TSceneNode> Detach();
  // Frees child, which must be a child of this node.
  void FreeChild(TSceneNode* child);
  int GetChildCount() const { return int(children_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  TSceneNode* GetChild(int index) const;
  // The first direct child named exactly name (case-sensitive), in child order; if none and
  // recursive, each child in order is searched the same way and the first hit is returned.
  TSceneNode* FindChild(std::string_view name, bool recursive) const;
  // Frees every child, front to back; each leaves the list before it is destroyed.
  void FreeChildren();

  // ---- Attached scene objects -------------------------------------------------------------
  // Takes ownership of obj and attaches it here (moving it from another node if it was attached
  // elsewhere). Returns the object.
  template <class T>
  T* AddObject(std::unique_ptr<T> obj) {
    T* raw = obj.get();
    AdoptObject(std::unique_ptr<TSceneObject>(std::move(obj)));
    return raw;
  }
  template <class T, class... Args>
  T* CreateObject(Args&&... args) {
    return AddObject(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Gives the caller ownership of an object this node owns; it stays attached. Null when this
  // node does not own obj.
  std::unique_ptr<TSceneObject> ReleaseObject(TSceneObject* obj);
  int GetObjectCount() const { return int(objects_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  TSceneObject* GetObject(int index) const;
  // Attach order: owned objects are freed, the others detached with SetNode(nullptr).
  void FreeObjects();

  // ---- Parameters -------------------------------------------------------------------------
  // Names compare without letter case; the list is kept in name order and exists only while it
  // has entries. An Integer key selects by index in name order (a bad index raises EEngineError
  // "List index out of bounds (%d)"); any other key is converted to text and looked up by name.
  // Answers Null when the node has no parameters or the name is absent.
  TVariant GetParameter(const TVariant& key) const;
  // An Integer key must be a valid index (else EEngineError "TSceneNode.SetParameter, index out
  // of range. "); a name key adds or replaces. An Unassigned value deletes the parameter (and
  // does nothing for an absent name); deleting the last one frees the list.
  void SetParameter(const TVariant& key, const TVariant& value);
  int GetParameterCount() const { return params_ ? int(params_->size()) : 0; }
  bool HasParameterList() const { return params_ != nullptr; }
  // The name of parameter index, in name order. A bad index raises EEngineError.
  const std::string& GetParameterName(int index) const;

  // ---- Matrices ---------------------------------------------------------------------------
  // The matrices themselves, for in-place editing and reading. A TScene's local matrix must stay
  // the identity (its children ignore it).
  TMat4& GetLocalMatrixRef() { return local_; }
  const TMat4& GetLocalMatrixRef() const { return local_; }
  TMat4& GetWorldMatrixRef() { return world_; }
  const TMat4& GetWorldMatrixRef() const { return world_; }

  // Rows 0, 1, 2 and 3 of the local matrix.
  TVec3 GetLocalAxisX() const { return local_.Row(0); }
  TVec3 GetLocalAxisY() const { return local_.Row(1); }
  TVec3 GetLocalAxisZ() const { return local_.Row(2); }
  TVec3 GetPosition() const { return local_.Translation(); }
  void SetPosition(const TVec3& v);
  // The same rows of the world matrix.
  TVec3 GetWorldAxisX() const { return world_.Row(0); }
  TVec3 GetWorldAxisY() const { return world_.Row(1); }
  TVec3 GetWorldAxisZ() const { return world_.Row(2); }
  TVec3 GetWorldPosition() const { return world_.Translation(); }

  // Local edits; none updates the world matrix. On a TScene they are programming errors
  // (EAssertionFailed): a scene's matrix stays the identity.
  // local := R(axis, angle) * local: a turn about the node's own X, Y or Z axis.
  void RotateLocalX(float angle);
  void RotateLocalY(float angle);
  void RotateLocalZ(float angle);
  // A turn about the node's origin, the axis given in the parent's frame: local := local * R
  // with the translation row held aside. A zero axis turns nothing.
  void RotateAroundAxis(const TVec3& axis, float angle);
  // local := diag(s.x, s.y, s.z, 1) * local: scales the axis rows, the translation is kept.
  void ScaleLocal(const TVec3& s);
  // Adds to the translation row.
  void Translate(float x, float y, float z);
  void TranslateBy(const TVec3& v);
  // Row 1 := direction, row 2 := up (both stored as given), row 0 := normalize(direction x up).
  // When direction and up are parallel (or zero) row 0 keeps its previous direction, normalised
  // ((1, 0, 0) when that is zero too), so the matrix never holds NaNs.
  void SetOrientation(const TVec3& direction, const TVec3& up);
  // Row 0 := row 0 without its z, normalised ((1, 0, 0) when nothing is left); row 1 :=
  // (0, 0, 1) x row 0; row 2 := (0, 0, 1); the translation is kept.
  void MakeUpright();

  // Conversions: directions use the 3x3 part, points (p, 1) the whole matrix.
  void LocalDirToParent(const TVec3& v, TVec3& r) const { Vec3TransformNormal(v, local_, r); }
  void LocalDirToWorld(const TVec3& v, TVec3& r) const { Vec3TransformNormal(v, world_, r); }
  void LocalPointToParent(const TVec3& p, TVec3& r) const { Vec3TransformPoint(p, local_, r); }
  void LocalPointToWorld(const TVec3& p, TVec3& r) const { Vec3TransformPoint(p, world_, r); }
  TVec3 LocalDirToParent(const TVec3& v) const { return Vec3TransformNormal(v, local_); }
  TVec3 LocalDirToWorld(const TVec3& v) const { return Vec3TransformNormal(v, world_); }
  TVec3 LocalPointToParent(const TVec3& p) const { return Vec3TransformPoint(p, local_); }
  TVec3 LocalPointToWorld(const TVec3& p) const { return Vec3TransformPoint(p, world_); }

  // local * parent's world; local alone under null or a TScene; the identity for a TScene.
  void ComputeWorldMatrix(TMat4& m) const;
  // world := ComputeWorldMatrix.
  void RecomputeWorld();
  // The one way world matrices are refreshed:
  //  1. if recomputeSelf, world := ComputeWorldMatrix;
  //  2. every attached object's NodeTransformChanged, in attach order;
  //  3. every child in order: its world from its local and this world, then its
  //     UpdateWorld(false) (so a whole subtree is refreshed depth first);
  //  4. this node's WorldChanged, after its whole subtree has new world matrices.
  void UpdateWorld(bool recomputeSelf);
  // This node's transform in ancestor's frame: local(this) * local(parent) * ... up to and
  // including the node directly below ancestor. The identity when this node is ancestor. When
  // ancestor is not above this node, the chain runs up to the root (a TScene contributes nothing).
  void GetRelativeMatrix(const TSceneNode* ancestor, TMat4& m) const;

  // Called by UpdateWorld after the node's subtree has been refreshed.
  virtual void WorldChanged() {}
  // Copies source's local matrix (derived nodes copy more).
  virtual void CopyFrom(const TSceneNode& source);

protected:
  struct TSceneTag {};
  TSceneNode(TSceneTag, std::string name);

private:
  friend class TSceneObject;

  void AdoptObject(std::unique_ptr<TSceneObject> obj);
  // Removes obj from the objects list (no notification).
  void UnlinkObject(TSceneObject* obj);
  // Takes obj's entry out of the owned list (null when not owned here).
  std::unique_ptr<TSceneObject> TakeOwned(TSceneObject* obj);
  void AssertEditable() const;
  int FindParamIndex(std::string_view name, bool& found) const;

  std::unique_ptr<std::vector<TNodeParam>> params_;
  std::vector<TSceneObject*> objects_;                // attach order
  std::vector<std::unique_ptr<TSceneObject>> owned_;  // the attached objects this node frees
  std::vector<std::unique_ptr<TSceneNode>> children_;  // attach order
  std::string name_;
  TSceneNode* parent_ = nullptr;
  TMat4 local_ = Mat4Identity;
  TMat4 world_ = Mat4Identity;
  bool isScene_ = false;
};

// The root of a scene tree (the game's is "Root"). It has no parent and its matrices stay the
// identity, so its children's world matrices equal their local matrices.
class TScene : public TSceneNode {
public:
  explicit TScene(std::string name = {}) : TSceneNode(TSceneTag{}, std::move(name)) {}
};

#pragma once
// A component attached to one scene node and told when the node's world transform changes
// (models, rigid bodies, collision shapes, wakes, props, the rider figure).
//
// Construction does not attach: attach a finished object with TSceneNode::AddObject (the node
// takes ownership) or with SetNode (the creator keeps ownership), so the overrides of SetNode
// and NodeTransformChanged are already in place when they are first called.
//
// Destruction: the base destructor leaves the node's list without calling anything virtual
// (C++ destructors do not dispatch to overrides). A derived class that must react to losing
// its node does so in its own destructor, where GetNode() is still valid. SetNode overrides
// must accept a null node (a node that dies detaches the objects it does not own that way).
#include "engine/scene/NonRefInterfacedObject.h"

class TSceneNode;

// The one operation every scene object offers through an interface: its node.
class ISceneNodeHolder {
public:
  virtual TSceneNode* GetNode() const = 0;

protected:
  ~ISceneNodeHolder() = default;
};

class TSceneObject : public TNonRefInterfacedObject, public ISceneNodeHolder {
public:
  TSceneObject() = default;
  ~TSceneObject() override;

  TSceneNode* GetNode() const override { return node_; }
  // True while a node owns this object (AddObject); ownership follows the object to its next node.
  bool IsOwnedByNode() const { return ownedByNode_; }

  // Nothing when node is the current node. Otherwise leaves the old node's list, joins node's
  // list at the end and calls NodeTransformChanged (also for a null node). An object owned by
  // its node cannot be set to a null node (EAssertionFailed): take it back with
  // TSceneNode::ReleaseObject first, or free it.
  virtual void SetNode(TSceneNode* node);
  // The node's world matrix changed, or the object moved to another node (or to none).
  virtual void NodeTransformChanged() {}

protected:
  // Leaves the node's list without notification; derived destructors may call it early.
  void DetachFromNode() noexcept;

private:
  friend class TSceneNode;
  TSceneNode* node_ = nullptr;
  bool ownedByNode_ = false;
};

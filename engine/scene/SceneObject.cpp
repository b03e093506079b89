#include "engine/scene/SceneObject.h"

#include "engine/scene/SceneNode.h"
#include "platform/Assert.h"

TSceneObject::~TSceneObject() { DetachFromNode(); }

void TSceneObject::DetachFromNode() noexcept {
  if (!node_) return;
  if (ownedByNode_) {
    // Only the node frees what it owns; if something else got here first, the node must not
    // free it a second time.
    if (auto p = node_->TakeOwned(this)) p.release();
    ownedByNode_ = false;
  }
  node_->UnlinkObject(this);
  node_ = nullptr;
}

void TSceneObject::SetNode(TSceneNode* node) {
  if (node == node_) return;
  // An owned object set to no node would have no owner at all.
  ENGINE_ASSERT(!(ownedByNode_ && node == nullptr));
  std::unique_ptr<TSceneObject> ownership;
  if (node_) {
    if (ownedByNode_) ownership = node_->TakeOwned(this);
    node_->UnlinkObject(this);
  }
  node_ = node;
  if (node_) {
    node_->objects_.push_back(this);
    if (ownership) node_->owned_.push_back(std::move(ownership));
  }
  NodeTransformChanged();
}

#include "engine/scene/SceneNode.h"

#include "engine/scene/SceneObject.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void RaiseListIndex(int index) {
  throw EEngineError(Format("List index out of bounds (%d)", index));
}

// Normalises v in place (in double, so a tiny but non-zero vector still gives a unit one);
// false, leaving v as it was, when v is zero or not finite.
bool UnitOrKeep(TVec3& v) {
  const double x = v.x, y = v.y, z = v.z;
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0.0) || !std::isfinite(len)) return false;
  v = {float(x / len), float(y / len), float(z / len)};
  return true;
}

}  // namespace

TSceneNode::TSceneNode(std::string name) : name_(std::move(name)) {}

TSceneNode::TSceneNode(TSceneTag, std::string name) : name_(std::move(name)), isScene_(true) {}

TSceneNode::~TSceneNode() {
  // A parent always takes a child out of its list before destroying it, so parent_ is null here.
  FreeObjects();
  FreeChildren();
  params_.reset();
}

// ---- Tree ---------------------------------------------------------------------------------

TSceneNode* TSceneNode::AddChild(std::unique_ptr<TSceneNode> child) {
  ENGINE_ASSERT(child != nullptr);
  ENGINE_ASSERT(child->parent_ == nullptr);
  ENGINE_ASSERT(!child->isScene_);
  TSceneNode* raw = child.get();
  children_.push_back(std::move(child));
  raw->parent_ = this;
  return raw;
}

void TSceneNode::SetParent(TSceneNode* parent) {
  ENGINE_ASSERT(parent != nullptr);
  ENGINE_ASSERT(parent_ != nullptr);
  // A node moved below itself would own itself: the subtree would be lost.
  for (const TSceneNode* p = parent; p; p = p->parent_) ENGINE_ASSERT(p != this);
  std::unique_ptr<TSceneNode> self = Detach();
  parent->AddChild(std::move(self));
}

std::unique_ptr<TSceneNode> TSceneNode::Detach() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const std::unique_ptr<TSceneNode>& c) { return c.get() == this; });
  ENGINE_ASSERT(it != siblings.end());
  std::unique_ptr<TSceneNode> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void TSceneNode::FreeChild(TSceneNode* child) {
  ENGINE_ASSERT(child != nullptr && child->parent_ == this);
  child->Detach().reset();
}

TSceneNode* TSceneNode::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) RaiseListIndex(index);
  return children_[size_t(index)].get();
}

TSceneNode* TSceneNode::FindChild(std::string_view name, bool recursive) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  if (recursive)
    for (const auto& c : children_)
      if (TSceneNode* hit = c->FindChild(name, true)) return hit;
  return nullptr;
}

void TSceneNode::FreeChildren() {
  // Front to back; each child leaves the list before its destruction, so code that runs while a
  // child dies (its objects' destructors) sees a consistent tree.
  while (!children_.empty()) {
    std::unique_ptr<TSceneNode> child = std::move(children_.front());
    children_.erase(children_.begin());
    child->parent_ = nullptr;
    child.reset();
  }
  children_.shrink_to_fit();
}

// ---- Objects ------------------------------------------------------------------------------

void TSceneNode::AdoptObject(std::unique_ptr<TSceneObject> obj) {
  ENGINE_ASSERT(obj != nullptr);
  ENGINE_ASSERT(!obj->ownedByNode_);
  TSceneObject* raw = obj.get();
  // Attach first: if an override of SetNode throws, obj is still ours and is freed on the way out.
  raw->SetNode(this);
  ENGINE_ASSERT(raw->node_ == this);
  owned_.push_back(std::move(obj));
  raw->ownedByNode_ = true;
}

std::unique_ptr<TSceneObject> TSceneNode::ReleaseObject(TSceneObject* obj) {
  std::unique_ptr<TSceneObject> p = TakeOwned(obj);
  if (p) p->ownedByNode_ = false;
  return p;
}

TSceneObject* TSceneNode::GetObject(int index) const {
  if (index < 0 || index >= int(objects_.size())) RaiseListIndex(index);
  return objects_[size_t(index)];
}

void TSceneNode::FreeObjects() {
  while (!objects_.empty()) {
    TSceneObject* obj = objects_.front();
    if (obj->ownedByNode_) {
      std::unique_ptr<TSceneObject> p = TakeOwned(obj);
      obj->ownedByNode_ = false;
      p.reset();  // its destructor leaves the list
    } else {
      obj->SetNode(nullptr);
    }
    // An override that refused to leave must not keep this loop going.
    if (!objects_.empty() && objects_.front() == obj) {
      objects_.erase(objects_.begin());
      obj->node_ = nullptr;
    }
  }
}

void TSceneNode::UnlinkObject(TSceneObject* obj) {
  auto it = std::find(objects_.begin(), objects_.end(), obj);
  if (it != objects_.end()) objects_.erase(it);
}

std::unique_ptr<TSceneObject> TSceneNode::TakeOwned(TSceneObject* obj) {
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [obj](const std::unique_ptr<TSceneObject>& p) { return p.get() == obj; });
  if (it == owned_.end()) return nullptr;
  std::unique_ptr<TSceneObject> p = std::move(*it);
  owned_.erase(it);
  return p;
}

// ---- Parameters ---------------------------------------------------------------------------

int TSceneNode::FindParamIndex(std::string_view name, bool& found) const {
  found = false;
  if (!params_) return 0;
  auto it = std::lower_bound(params_->begin(), params_->end(), name,
                             [](const TNodeParam& p, std::string_view n) {
                               return CompareText(p.Name, n) < 0;
                             });
  found = it != params_->end() && CompareText(it->Name, name) == 0;
  return int(it - params_->begin());
}

TVariant TSceneNode::GetParameter(const TVariant& key) const {
  if (key.IsInteger()) {
    // Index in name order; with no list every index is out of bounds.
    const int index = key.AsInteger();
    if (!params_ || index < 0 || index >= int(params_->size())) {
      if (!params_) return TVariant::Null();
      RaiseListIndex(index);
    }
    return (*params_)[size_t(index)].Value;
  }
  if (!params_) return TVariant::Null();
  bool found;
  const int index = FindParamIndex(key.AsString(), found);
  if (!found) return TVariant::Null();
  return (*params_)[size_t(index)].Value;
}

void TSceneNode::SetParameter(const TVariant& key, const TVariant& value) {
  int index;
  if (key.IsInteger()) {
    index = key.AsInteger();
    if (!params_ || index < 0 || index >= int(params_->size()))
      throw EEngineError("TSceneNode.SetParameter, index out of range. ");
  } else {
    std::string name = key.AsString();
    bool found;
    index = FindParamIndex(name, found);
    if (!found) {
      // Deleting what is not there leaves the node as it was.
      if (value.IsUnassigned()) return;
      if (!params_) params_ = std::make_unique<std::vector<TNodeParam>>();
      params_->insert(params_->begin() + index, TNodeParam{std::move(name), value});
      return;
    }
  }
  if (value.IsUnassigned()) {
    params_->erase(params_->begin() + index);
    if (params_->empty()) params_.reset();
  } else {
    (*params_)[size_t(index)].Value = value;
  }
}

const std::string& TSceneNode::GetParameterName(int index) const {
  if (!params_ || index < 0 || index >= int(params_->size())) RaiseListIndex(index);
  return (*params_)[size_t(index)].Name;
}

// ---- Matrices -----------------------------------------------------------------------------

void TSceneNode::AssertEditable() const {
  // Children of a scene take their local matrix as their world matrix; a scene that moved would
  // make the two update paths disagree.
  ENGINE_ASSERT(!isScene_);
}

void TSceneNode::SetPosition(const TVec3& v) {
  AssertEditable();
  local_.SetTranslation(v);
}

void TSceneNode::RotateLocalX(float angle) {
  AssertEditable();
  Mat4Multiply(Mat4CreateRotation(Vec3XAxis, angle), local_, local_);
}

void TSceneNode::RotateLocalY(float angle) {
  AssertEditable();
  Mat4Multiply(Mat4CreateRotation(Vec3YAxis, angle), local_, local_);
}

void TSceneNode::RotateLocalZ(float angle) {
  AssertEditable();
  Mat4Multiply(Mat4CreateRotation(Vec3ZAxis, angle), local_, local_);
}

void TSceneNode::RotateAroundAxis(const TVec3& axis, float angle) {
  AssertEditable();
  // A zero axis names no turn; normalising it would fill the matrix with NaNs.
  if (Vec3IsNull(axis)) return;
  float saved[4];
  std::copy(local_.m[3], local_.m[3] + 4, saved);
  local_.m[3][0] = local_.m[3][1] = local_.m[3][2] = 0.0f;
  local_.m[3][3] = 1.0f;
  TMat4 r;
  Mat4Multiply(local_, Mat4CreateRotation(axis, angle), r);
  local_ = r;
  std::copy(saved, saved + 4, local_.m[3]);
}

void TSceneNode::ScaleLocal(const TVec3& s) {
  AssertEditable();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) local_.m[i][j] *= s[i];
}

void TSceneNode::Translate(float x, float y, float z) {
  AssertEditable();
  local_.m[3][0] += x;
  local_.m[3][1] += y;
  local_.m[3][2] += z;
}

void TSceneNode::TranslateBy(const TVec3& v) { Translate(v.x, v.y, v.z); }

void TSceneNode::SetOrientation(const TVec3& direction, const TVec3& up) {
  AssertEditable();
  // Parallel (or zero) direction and up leave no X axis to build: keep the previous one,
  // normalised, rather than writing NaNs that would spread to every world matrix below.
  TVec3 x = Vec3Cross(direction, up);
  if (!UnitOrKeep(x)) {
    x = local_.Row(0);
    if (!UnitOrKeep(x)) x = Vec3XAxis;
  }
  local_.SetRow(0, x);
  local_.SetRow(1, direction);
  local_.SetRow(2, up);
}

void TSceneNode::MakeUpright() {
  AssertEditable();
  TVec3 axisX{local_.m[0][0], local_.m[0][1], 0.0f};
  if (!UnitOrKeep(axisX)) axisX = Vec3XAxis;
  local_.SetRow(0, axisX);
  local_.SetRow(1, Vec3Cross(Vec3ZAxis, axisX));
  local_.SetRow(2, Vec3ZAxis);
}

void TSceneNode::ComputeWorldMatrix(TMat4& m) const {
  if (isScene_)
    m = Mat4Identity;
  else if (!parent_ || parent_->isScene_)
    m = local_;
  else
    Mat4Multiply(local_, parent_->world_, m);
}

void TSceneNode::RecomputeWorld() {
  TMat4 m;
  ComputeWorldMatrix(m);
  world_ = m;
}

void TSceneNode::UpdateWorld(bool recomputeSelf) {
  if (recomputeSelf) RecomputeWorld();
  // Indexes, not iterators: a callback may attach or detach objects and nodes.
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->NodeTransformChanged();
  for (size_t i = 0; i < children_.size(); ++i) {
    TSceneNode* child = children_[i].get();
    if (isScene_)
      child->world_ = child->local_;
    else
      Mat4Multiply(child->local_, world_, child->world_);
    child->UpdateWorld(false);
  }
  WorldChanged();
}

void TSceneNode::GetRelativeMatrix(const TSceneNode* ancestor, TMat4& m) const {
  m = Mat4Identity;
  for (const TSceneNode* n = this; n && n != ancestor && !n->isScene_; n = n->parent_) {
    TMat4 r;
    Mat4Multiply(m, n->local_, r);
    m = r;
  }
}

void TSceneNode::CopyFrom(const TSceneNode& source) { local_ = source.local_; }

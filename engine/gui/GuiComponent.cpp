/*
 * Implements the component tree and its transform math. Parents free their children through the
 * deleter, and SetParent, Attach and Detach move a component between owners while keeping parent_
 * and the parent's child list in step. Every position, pivot, rotation and size setter of a
 * transformable component ends in UpdateTransform. UpdateTransform joins pivot, rotation, position
 * and the nearest transformable ancestor's transform into one matrix, derives a GL draw matrix
 * from it and the size, and then updates the descendants.
 */
#include "engine/gui/GuiComponent.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/gui/GuiGL.h"
#include "engine/math/Scalar.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"

void TGuiComponentDeleter::operator()(TGuiComponent* component) const {
  if (!component) return;
  // BeforeDestroy runs while overrides are still reachable; delete then runs the destructors.
  component->BeforeDestroy();
  delete component;
}

void DestroyGuiComponent(TGuiComponent* component) { TGuiComponentDeleter()(component); }

// ---- TGuiComponent ----------------------------------------------------------------------------

const TGuiComponentClass& TGuiComponent::StaticClass() {
  static const TGuiComponentClass info("TGuiComponent", [](const std::string& n, TGuiComponent* p) {
    return NewGuiComponent<TGuiComponent>(n, p);
  });
  return info;
}

void TGuiComponent::Init(const std::string& name, TGuiComponent* parent) {
  SetParent(parent);
  name_ = name;
  visible_ = true;
  implicitlyVisible_ = true;
}

TGuiComponent::~TGuiComponent() {
  // Leaving the parent first keeps its list free of this dying object; each child's destructor
  // likewise takes itself off children_, which ends the loop.
  RemoveFromParent();
  // Each child leaves the list before it is destroyed, so nothing sees a freed sibling.
  while (!children_.empty()) DestroyGuiComponent(children_.front());
}

void TGuiComponent::RemoveFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

void TGuiComponent::SetParent(TGuiComponent* parent) {
  if (parent == parent_) return;
  // Leaving a tree goes through Detach, which hands the component to the caller.
  ENGINE_ASSERT(parent != nullptr || parent_ == nullptr);
  // A component under itself would own itself.
  for (const TGuiComponent* p = parent; p; p = p->parent_) ENGINE_ASSERT(p != this);
  RemoveFromParent();
  parent_ = parent;
  // Appending makes it the last child, drawn on top; ParentChanged then recomputes transforms
  // against the new ancestors.
  if (parent_) parent_->children_.push_back(this);
  ParentChanged();
}

TGuiComponent* TGuiComponent::Attach(TGuiPtr<TGuiComponent>&& component, TGuiComponent* parent) {
  ENGINE_ASSERT(parent != nullptr && (!component || component->parent_ == nullptr));
  TGuiComponent* raw = component.get();
  if (raw) raw->SetParent(parent);  // refuses a parent inside the component, which then stays the caller's
  // The parent's child list now owns it, so the pointer lets go without freeing.
  component.release();
  return raw;
}

TGuiPtr<TGuiComponent> TGuiComponent::Detach() {
  if (!parent_) return nullptr;
  RemoveFromParent();
  ParentChanged();
  return TGuiPtr<TGuiComponent>(this);
}

TGuiComponent* TGuiComponent::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) throw EEngineError(Format("List index out of bounds (%d)", index));
  return children_[size_t(index)];
}

TGuiComponent* TGuiComponent::FindComponent(const std::string& name) const {
  // Direct children come before any grandchild: if child A holds a grandchild named x and a later
  // child B is named x, B is returned.
  for (TGuiComponent* child : children_)
    if (child->name_ == name) return child;
  for (TGuiComponent* child : children_)
    if (TGuiComponent* found = child->FindComponent(name)) return found;
  return nullptr;
}

TGuiComponent* TGuiComponent::GetComponent(const std::string& name) const {
  if (TGuiComponent* found = FindComponent(name)) return found;
  throw Exception(Format("TGuiComponent: %s component in %s not found", name.c_str(), name_.c_str()));
}

int TGuiComponent::GetZOrder() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TGuiComponent::SetZOrder(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // The clamp counts siblings without this one: among three children, index 10 becomes 2, the last
  // place, and -1 becomes 0.
  const int clamped = std::clamp(index, 0, int(siblings.size()));
  siblings.insert(siblings.begin() + clamped, this);
}

void TGuiComponent::Assign(const TGuiComponent&) {}

void TGuiComponent::RaiseAssignError(const char* className) {
  throw EEngineError(Format("%s.Assign: Source must be %s", className, className));
}

void TGuiComponent::Draw(bool selectionPass) {
  if (visible_) DrawChildren(selectionPass);
}

void TGuiComponent::DrawChildren(bool selectionPass) {
  for (TGuiComponent* child : children_) child->Draw(selectionPass);
}

void TGuiComponent::RestoreImplicitVisibility(TGuiComponent& root) {
  for (TGuiComponent* child : root.children_) {
    child->visible_ = child->implicitlyVisible_;
    RestoreImplicitVisibility(*child);
  }
}

void TGuiComponent::UpdateDescendantTransforms() {
  for (TGuiComponent* child : children_) {
    // A transformable child updates its own descendants in UpdateTransform, so the walk only
    // continues through plain containers.
    if (auto* t = dynamic_cast<TTransformableGuiComponent*>(child))
      t->UpdateTransform();
    else
      child->UpdateDescendantTransforms();
  }
}

// ---- TTransformableGuiComponent ---------------------------------------------------------------

TVec2 GuiTransformPoint(const TMat3& m, const TVec2& p) {
  // Row-vector form: rows 0 and 1 are the axes and row 2 is the translation; with identity axes
  // and translation (5, 3), the point (1, 2) becomes (6, 5).
  return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
}

TVec2 GuiFrameToLocal(const TMat3& m, const TVec2& p) {
  // The linear part is a rotation (or singular): invert it, the translation comes off first.
  TMat3 inverse = m;
  inverse[2][0] = inverse[2][1] = 0.0f;
  Mat3Invert(inverse);
  const TVec2 d{p.x - m[2][0], p.y - m[2][1]};
  return {d.x * inverse[0][0] + d.y * inverse[1][0], d.x * inverse[0][1] + d.y * inverse[1][1]};
}

void TTransformableGuiComponent::Init(const std::string& name, TGuiComponent* parent) {
  TGuiComponent::Init(name, parent);
  UpdateTransform();
}

void TTransformableGuiComponent::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TTransformableGuiComponent*>(&source);
  if (!s) RaiseAssignError("TTransformableGuiComponent");
  TGuiComponent::Assign(source);
  pivotLeft_ = s->pivotLeft_;
  pivotTop_ = s->pivotTop_;
  // The setter refreshes the cached sine and cosine. The source's frame position is then
  // re-expressed under this component's own ancestors, so the copy sits at the same frame spot.
  // The size comes last so SizeChanged sees everything else already copied.
  SetRotation(s->rotation_);
  SetRealPosition(s->GetRealPosition());
  SetSize({s->width_, s->height_});
}

void TTransformableGuiComponent::SetLeft(float v) { left_ = v; UpdateTransform(); }
void TTransformableGuiComponent::SetTop(float v) { top_ = v; UpdateTransform(); }
void TTransformableGuiComponent::SetPosition(const TVec2& v) { left_ = v.x; top_ = v.y; UpdateTransform(); }
void TTransformableGuiComponent::SetPivotLeft(float v) { pivotLeft_ = v; UpdateTransform(); }
void TTransformableGuiComponent::SetPivotTop(float v) { pivotTop_ = v; UpdateTransform(); }
void TTransformableGuiComponent::SetPivot(const TVec2& v) { pivotLeft_ = v.x; pivotTop_ = v.y; UpdateTransform(); }

void TTransformableGuiComponent::SetRotation(float degrees) {
  rotation_ = degrees;
  const double radians = double(degrees) * (3.14159265358979323846 / 180.0);
  rotationSin_ = float(std::sin(radians));
  rotationCos_ = float(std::cos(radians));
  UpdateTransform();
}

void TTransformableGuiComponent::SetWidth(float v) { width_ = v; UpdateTransform(); SizeChanged(); }
void TTransformableGuiComponent::SetHeight(float v) { height_ = v; UpdateTransform(); SizeChanged(); }
void TTransformableGuiComponent::SetSize(const TVec2& v) {
  width_ = v.x;
  height_ = v.y;
  UpdateTransform();
  SizeChanged();
}

TTransformableGuiComponent* TTransformableGuiComponent::TransformableAncestor() const {
  for (TGuiComponent* p = Parent(); p; p = p->Parent())
    if (auto* t = dynamic_cast<TTransformableGuiComponent*>(p)) return t;
  return nullptr;
}

TVec2 TTransformableGuiComponent::GetRealPosition() const {
  // Left and Top are where the pivot lands in the ancestor's space, so this is that point in frame
  // space; with no transformable ancestor it equals (Left, Top).
  return GuiTransformPoint(transform_, {pivotLeft_, pivotTop_});
}

void TTransformableGuiComponent::SetRealPosition(const TVec2& p) {
  TVec2 local = p;
  if (TTransformableGuiComponent* ancestor = TransformableAncestor()) local = GuiFrameToLocal(ancestor->transform_, p);
  SetPosition(local);
}

void TTransformableGuiComponent::SetRealLeft(float v) { SetRealPosition({v, RealTop()}); }
void TTransformableGuiComponent::SetRealTop(float v) { SetRealPosition({RealLeft(), v}); }

void TTransformableGuiComponent::UpdateTransform() {
  // Row vectors apply left to right: the pivot moves to the origin, rotates there, moves to (Left,
  // Top), and then the ancestor applies. Example: pivot (50, 50), no rotation, Left and Top 100
  // and no ancestor put local (0, 0) at (50, 50).
  TMat3 t = Mat3Identity;
  t[2][0] = -pivotLeft_;
  t[2][1] = -pivotTop_;
  TMat3 r;
  Mat3CreateRotation2D(rotationSin_, rotationCos_, r);
  t = Mat3Multiply(t, r);
  t[2][0] += left_;
  t[2][1] += top_;
  if (TTransformableGuiComponent* ancestor = TransformableAncestor()) t = Mat3Multiply(t, ancestor->transform_);
  transform_ = t;
  // Each inner brace group is one axis: the unit square's x is stretched to Width along the
  // component's x axis, its y to Height along the y axis, and the last group is the translation.
  drawMatrix_ = TMat4{{{width_ * t[0][0], width_ * t[0][1], 0, 0},
                       {height_ * t[1][0], height_ * t[1][1], 0, 0},
                       {0, 0, 1, 0},
                       {t[2][0], t[2][1], 1, 1}}};
  // Descendants read transform_ through TransformableAncestor, so it is stored before they update.
  UpdateDescendantTransforms();
}

void TTransformableGuiComponent::GetCorners(TVec2& c0, TVec2& c1, TVec2& c2, TVec2& c3) const {
  const TMat3& t = transform_;
  auto linear = [&t](float x, float y) { return TVec2{x * t[0][0] + y * t[1][0], x * t[0][1] + y * t[1][1]}; };
  const TVec2 real = GetRealPosition();
  const TVec2 pivot = linear(pivotLeft_, pivotTop_);
  // Subtracting the pivot's linear image from the real position leaves where local (0, 0) lands.
  c0 = {real.x - pivot.x, real.y - pivot.y};
  const TVec2 down = linear(0, height_), across = linear(width_, 0), both = linear(width_, height_);
  c1 = {c0.x + down.x, c0.y + down.y};
  c2 = {c0.x + both.x, c0.y + both.y};
  c3 = {c0.x + across.x, c0.y + across.y};
}

bool TTransformableGuiComponent::HitTest(const TVec2& p) const {
  if (width_ < 0 || height_ < 0) return false;
  TVec2 c[4];
  GetCorners(c[0], c[1], c[2], c[3]);
  for (int i = 0; i < 4; ++i) {
    const TVec2& a = c[i];
    const TVec2& b = c[(i + 1) % 4];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return false;  // a degenerate edge encloses nothing
    // side is the cross product of the edge and the offset to the point, over the edge length;
    // with GetCorners' order, an inside point is negative on every edge. Example: an unrotated 10
    // by 10 square and point (5, 5) give -5 on the edge from (0, 0) to (0, 10).
    const float side = ((p.x - a.x) * -dy + (p.y - a.y) * dx) / length;
    if (!(side < 0)) return false;
  }
  return true;
}

void TTransformableGuiComponent::BeginDraw() const {
  glPushMatrix();
  // Loads rather than multiplies, because DrawMatrix already contains every ancestor; EndDraw must
  // follow to pop it.
  glLoadMatrixf(drawMatrix_.Data());
}

void TTransformableGuiComponent::EndDraw() const { glPopMatrix(); }

#pragma once
// The GUI component tree: plain containers (TGuiComponent) and components with a position,
// pivot, size and rotation (TTransformableGuiComponent). Coordinates are design units of the
// framework, x to the right and y downwards; rotations are degrees, positive turning +x
// towards +y (clockwise on screen).
//
// Ownership: a component with a parent is owned by it (destroying a component destroys its
// children, first to last); a component without a parent is owned by whoever holds its
// TGuiPtr (frames by their framework). Components are made by a factory and then initialised
// (Init, the virtual constructor), so every virtual call of the set-up reaches the whole
// object; TGuiPtr's deleter runs the virtual BeforeDestroy first for the same reason.
//
// Transforms: every setter recomputes Transform and DrawMatrix of the component and of its
// transformable descendants (plain containers in between are passed through), so drawing a
// component is one matrix load. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class TGuiComponent;
class TGuiComponentClass;
class TXmlNode;

struct TGuiComponentDeleter {
  void operator()(TGuiComponent* component) const;
};
template <class T>
using TGuiPtr = std::unique_ptr<T, TGuiComponentDeleter>;

// Frees a component the caller owns (BeforeDestroy, then delete); null does nothing.
void DestroyGuiComponent(TGuiComponent* component);

// The class of a component as the registry and the "Gui" files know it.
class TGuiComponentClass {
public:
  using TFactory = TGuiComponent* (*)(const std::string& name, TGuiComponent* parent);
  TGuiComponentClass(const char* name, TFactory factory) : name_(name), factory_(factory) {}
  const char* Name() const { return name_; }
  // A new, initialised component: owned by parent, or by the caller (wrap it in a TGuiPtr)
  // when parent is null.
  TGuiComponent* Create(const std::string& name, TGuiComponent* parent) const { return factory_(name, parent); }

private:
  const char* name_;
  TFactory factory_;
};

// The factory every class uses: construct, then Init; a failed Init frees the object again.
template <class T>
T* NewGuiComponent(const std::string& name, TGuiComponent* parent);
// A component without a parent, owned by the caller.
template <class T>
TGuiPtr<T> NewDetachedGuiComponent(const std::string& name) {
  return TGuiPtr<T>(NewGuiComponent<T>(name, nullptr));
}

// Declares the class identity of a component class (inside its public section).
#define GUI_COMPONENT_CLASS(Class)                                                       \
  static const TGuiComponentClass& StaticClass() {                                     \
    static const TGuiComponentClass info(#Class, [](const std::string& n, TGuiComponent* p) { \
      return static_cast<TGuiComponent*>(NewGuiComponent<Class>(n, p));                 \
    });                                                                                 \
    return info;                                                                        \
  }                                                                                     \
  const TGuiComponentClass& GetClass() const override { return StaticClass(); }       \
  const char* ClassName() const override { return #Class; }

class TGuiComponent {
public:
  TGuiComponent() = default;
  virtual ~TGuiComponent();
  TGuiComponent(const TGuiComponent&) = delete;
  TGuiComponent& operator=(const TGuiComponent&) = delete;

  static const TGuiComponentClass& StaticClass();
  virtual const TGuiComponentClass& GetClass() const { return StaticClass(); }
  virtual const char* ClassName() const { return "TGuiComponent"; }

  // The virtual constructor: parent, name, visibility. Overrides call the inherited Init first.
  virtual void Init(const std::string& name, TGuiComponent* parent);
  // Called by the deleter while the object is still whole, before its destructors run.
  virtual void BeforeDestroy() {}

  // ---- Tree ----
  TGuiComponent* Parent() const { return parent_; }
  // Moves this component to the end of parent's children (last = drawn on top). Ownership moves
  // with it. A parentless component must be handed over with Attach instead; taking one out of
  // its tree goes through Detach (a null parent here, or one inside this component, raises
  // EAssertionFailed).
  void SetParent(TGuiComponent* parent);
  // Makes a parentless component the last child of parent, which takes ownership (a refused
  // parent, one inside the component, leaves it with the caller).
  static TGuiComponent* Attach(TGuiPtr<TGuiComponent>&& component, TGuiComponent* parent);
  // Takes this component out of its parent and hands it to the caller.
  TGuiPtr<TGuiComponent> Detach();
  int GetChildCount() const { return int(children_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  TGuiComponent* GetChild(int index) const;
  // The first direct child named exactly name, else each child's subtree in order, depth first.
  TGuiComponent* FindComponent(const std::string& name) const;
  // FindComponent, or Exception "TGuiComponent: %s component in %s not found".
  TGuiComponent* GetComponent(const std::string& name) const;
  // Index in the parent's children (0 without a parent); writing moves it there, clamped.
  int GetZOrder() const;
  void SetZOrder(int index);

  // ---- Published ----
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool ImplicitlyVisible() const { return implicitlyVisible_; }
  void SetImplicitlyVisible(bool value) { implicitlyVisible_ = value; }
  // Reported by hit tests instead of this component (composite controls' inner sprites).
  TGuiComponent* RedirectTarget() const { return redirectTarget_; }
  void SetRedirectTarget(TGuiComponent* target) { redirectTarget_ = target; }
  // Tags for the game's own bookkeeping (which button, which weather state); not drawn.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  void* ObjectTag() const { return objectTag_; }
  void SetObjectTag(void* tag) { objectTag_ = tag; }

  // Copies the state (not the children). Raises EEngineError "<Class>.Assign: Source must be
  // <Class>" when source is not of the overriding class.
  virtual void Assign(const TGuiComponent& source);
  // Hit test of a point in frame coordinates; a plain component never hits.
  virtual bool HitTest(const TVec2& point) const { return false; }
  // Draws the visible subtree; the framework's Render sets the GL state first.
  virtual void Draw(bool selectionPass);
  // Reads the component and its children from a component element of a "Gui" file, and writes
  // it back in the same form (GuiFile.cpp). Overrides read and write their bases' keys first.
  virtual void ReadFromXml(const TXmlNode& node);
  virtual void WriteToXml(TXmlNode& node) const;
  // Sets Visible of every descendant (not this one) to its ImplicitlyVisible.
  static void RestoreImplicitVisibility(TGuiComponent& root);

  // Transform refresh of the nearest transformable descendants (through plain containers).
  void UpdateDescendantTransforms();

protected:
  void DrawChildren(bool selectionPass);
  // Called after the parent changed (a transformable component recomputes its transform).
  virtual void ParentChanged() { UpdateDescendantTransforms(); }
  // The EEngineError of a failed Assign class check.
  [[noreturn]] static void RaiseAssignError(const char* className);

private:
  friend struct TGuiComponentDeleter;
  void RemoveFromParent();

  TGuiComponent* redirectTarget_ = nullptr;
  bool visible_ = true;
  bool implicitlyVisible_ = true;
  std::string name_;
  TGuiComponent* parent_ = nullptr;
  std::vector<TGuiComponent*> children_;  // owned; freed through the deleter
  int tag_ = 0;
  void* objectTag_ = nullptr;
};

class TTransformableGuiComponent : public TGuiComponent {
public:
  GUI_COMPONENT_CLASS(TTransformableGuiComponent)
  void Init(const std::string& name, TGuiComponent* parent) override;
  void Assign(const TGuiComponent& source) override;
  // Inside the rectangle spanned by the corners; a point on an edge misses, and so does every
  // point of a component with a negative width or height.
  bool HitTest(const TVec2& point) const override;
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;

  float Left() const { return left_; }
  float Top() const { return top_; }
  void SetLeft(float v);
  void SetTop(float v);
  void SetPosition(const TVec2& v);
  float PivotLeft() const { return pivotLeft_; }
  float PivotTop() const { return pivotTop_; }
  void SetPivotLeft(float v);
  void SetPivotTop(float v);
  void SetPivot(const TVec2& v);
  float Rotation() const { return rotation_; }
  void SetRotation(float degrees);
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetWidth(float v);
  void SetHeight(float v);
  void SetSize(const TVec2& v);

  // The pivot in frame coordinates; the setter converts into the space of the nearest
  // transformable ancestor and stores the result as Left and Top.
  TVec2 GetRealPosition() const;
  void SetRealPosition(const TVec2& p);
  float RealLeft() const { return GetRealPosition().x; }
  float RealTop() const { return GetRealPosition().y; }
  void SetRealLeft(float v);
  void SetRealTop(float v);

  // Local-to-frame transform: rows are the x axis, the y axis and the translation.
  const TMat3& Transform() const { return transform_; }
  // The GL matrix that maps the unit square onto the component's rectangle.
  const TMat4& DrawMatrix() const { return drawMatrix_; }
  float RotationSin() const { return rotationSin_; }
  float RotationCos() const { return rotationCos_; }

  // Corners in frame coordinates: local (0, 0), (0, Height), (Width, Height), (Width, 0).
  void GetCorners(TVec2& c0, TVec2& c1, TVec2& c2, TVec2& c3) const;
  // Recomputes Transform and DrawMatrix, then those of the transformable descendants.
  virtual void UpdateTransform();

  // Push the modelview and load DrawMatrix; pop it.
  void BeginDraw() const;
  void EndDraw() const;

  // The first transformable component up the chain of parents, or null.
  TTransformableGuiComponent* TransformableAncestor() const;

protected:
  void ParentChanged() override { UpdateTransform(); }
  // After a size setter (after the transform update).
  virtual void SizeChanged() {}
  TMat3& MutableTransform() { return transform_; }
  TMat4& MutableDrawMatrix() { return drawMatrix_; }

private:
  float left_ = 0, top_ = 0;
  float pivotLeft_ = 0, pivotTop_ = 0;
  float rotation_ = 0;
  float width_ = 100, height_ = 100;
  float rotationSin_ = 0, rotationCos_ = 1;
  TMat3 transform_ = Mat3Identity;
  TMat4 drawMatrix_ = Mat4Identity;
};

template <class T>
T* NewGuiComponent(const std::string& name, TGuiComponent* parent) {
  T* component = new T();
  try {
    component->Init(name, parent);
  } catch (...) {
    DestroyGuiComponent(component);
    throw;
  }
  return component;
}

// A frame-space point moved into the space of a transformable component's transform
// (the inverse of p * Transform).
TVec2 GuiFrameToLocal(const TMat3& transform, const TVec2& p);
// p * transform for a point (x, y, 1).
TVec2 GuiTransformPoint(const TMat3& transform, const TVec2& p);

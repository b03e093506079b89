#pragma once
// Controls: transformable components that take focus and mouse events, with navigation links
// for keyboard menus. The framework routes the mouse to them (GuiFramework.h); the toolkit
// never raises the key events itself, it only stores and copies them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gui/GuiComponent.h"

class TGuiControl;
class TGuiFramework;

// Modifier keys and mouse buttons held with a mouse or key event.
enum TShiftFlag : uint16_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint16_t;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

struct TGuiPoint {
  int x = 0, y = 0;
};

// The event signatures, with the sender type of the control or of the framework.
template <class S>
using TGuiMouseEventOf = std::function<void(S& sender, TMouseButton button, TShiftState shift, int x, int y)>;
template <class S>
using TGuiMouseMoveEventOf = std::function<void(S& sender, TShiftState shift, int x, int y)>;
template <class S>
using TGuiMouseWheelEventOf =
    std::function<void(S& sender, TShiftState shift, int wheelDelta, TGuiPoint mousePos, bool& handled)>;
template <class S>
using TGuiNotifyEventOf = std::function<void(S& sender)>;

using TGuiMouseEvent = TGuiMouseEventOf<TGuiControl>;
using TGuiMouseMoveEvent = TGuiMouseMoveEventOf<TGuiControl>;
using TGuiMouseWheelEvent = TGuiMouseWheelEventOf<TGuiControl>;
using TGuiNotifyEvent = TGuiNotifyEventOf<TGuiControl>;
using TGuiKeyEvent = std::function<void(TGuiControl& sender, uint16_t& key, TShiftState shift)>;
using TGuiKeyPressEvent = std::function<void(TGuiControl& sender, char& key)>;

// A navigation link: the control reached by an input event (the game's event codes).
struct TGuiUserLink {
  int EventId = 0;
  TGuiControl* Target = nullptr;  // not owned
};

class TGuiControl : public TTransformableGuiComponent {
public:
  GUI_COMPONENT_CLASS(TGuiControl)
  // Leaves every live framework's focus and hover before the control goes (also when it dies
  // with a destroyed container, whose chain of parents is already cut).
  void BeforeDestroy() override;
  // Copies the nine published events (not OnClick, OnFocusChange or the links).
  void Assign(const TGuiComponent& source) override;

  bool Focused() const { return focused_; }
  // Only while Enabled: Focused := value, DoFocusChange, StateChanged.
  virtual void SetFocused(bool value);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);

  void DoClick();
  void DoFocusChange();
  // Raises OnMouseDown, then clicks when Enabled.
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void DoMouseMove(TShiftState shift, int x, int y);
  void DoMouseWheel(TShiftState shift, int wheelDelta, TGuiPoint mousePos, bool& handled);
  // Raise the event, then StateChanged when Enabled.
  void DoMouseEnter(TShiftState shift, int x, int y);
  void DoMouseLeave(TShiftState shift, int x, int y);

  void AddUserLink(int eventId, TGuiControl* target);
  // Target of the first link with that id, or null.
  TGuiControl* GetUserLink(int eventId) const;
  int GetUserLinkCount() const { return userLinks_ ? int(userLinks_->size()) : 0; }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  const TGuiUserLink& GetUserLinkByIndex(int index) const;

  TGuiKeyPressEvent OnKeyPress;
  TGuiKeyEvent OnKeyDown, OnKeyUp;
  TGuiMouseEvent OnMouseUp, OnMouseDown;
  TGuiMouseMoveEvent OnMouseEnter, OnMouseLeave, OnMouseMove;
  TGuiMouseWheelEvent OnMouseWheel;
  TGuiNotifyEvent OnClick, OnFocusChange;

  // After every change of Focused or Enabled and on mouse enter and leave (when enabled);
  // buttons show their state here. The "Gui" reader calls it after reading a button.
  virtual void StateChanged() {}

private:
  bool focused_ = false;
  bool enabled_ = false;
  std::unique_ptr<std::vector<TGuiUserLink>> userLinks_;
};

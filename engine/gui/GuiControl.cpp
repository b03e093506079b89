/*
 * Gives controls their focus and enabled state, raises their mouse handlers and keeps their
 * navigation links. The framework calls the Do* methods, and each one raises its handler when it
 * is set. DoMouseDown, DoMouseEnter and DoMouseLeave then add a click or a StateChanged call, but
 * only while the control is enabled. SetFocused and SetEnabled end in StateChanged so subclasses
 * can show the new state. The link list is made on the first AddUserLink, so a control with no
 * links holds only a null pointer.
 */
#include "engine/gui/GuiControl.h"

#include "engine/gui/GuiFramework.h"
#include "platform/Exception.h"
#include "platform/Format.h"

void TGuiControl::BeforeDestroy() {
  // Every live framework is checked, not only the one up the chain of parents: a control under
  // a destroyed container no longer reaches its frame.
  for (TGuiFramework* framework : LiveFrameworks()) {
    // Cleared before the base BeforeDestroy runs, so no framework keeps a focus or hover pointer
    // to a control that is going away.
    if (framework->FocusedControl() == this) framework->SetFocusedControl(nullptr);
    if (framework->HoverControl() == this) framework->SetHoverControl(nullptr, 0, 0, 0);
  }
  TTransformableGuiComponent::BeforeDestroy();
}

void TGuiControl::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TGuiControl*>(&source);
  if (!s) RaiseAssignError("TGuiControl");
  TTransformableGuiComponent::Assign(source);
  OnKeyPress = s->OnKeyPress;
  OnKeyDown = s->OnKeyDown;
  OnKeyUp = s->OnKeyUp;
  OnMouseUp = s->OnMouseUp;
  OnMouseDown = s->OnMouseDown;
  OnMouseEnter = s->OnMouseEnter;
  OnMouseLeave = s->OnMouseLeave;
  OnMouseMove = s->OnMouseMove;
  OnMouseWheel = s->OnMouseWheel;
}

void TGuiControl::SetFocused(bool value) {
  // A disabled control ignores both focusing and unfocusing. A control disabled while focused
  // keeps Focused true until it is enabled again.
  if (!enabled_) return;
  focused_ = value;
  // The old value is not compared, so OnFocusChange and StateChanged run on every call, even when
  // Focused stays the same.
  DoFocusChange();
  StateChanged();
}

void TGuiControl::SetEnabled(bool value) {
  // Focus is left alone here, so disabling a focused control does not unfocus it.
  enabled_ = value;
  StateChanged();
}

void TGuiControl::DoClick() {
  if (OnClick) OnClick(*this);
}

void TGuiControl::DoFocusChange() {
  if (OnFocusChange) OnFocusChange(*this);
}

void TGuiControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
  // The click comes after the handler. A disabled control still raises OnMouseDown but never
  // OnClick.
  if (enabled_) DoClick();
}

void TGuiControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TGuiControl::DoMouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TGuiControl::DoMouseWheel(TShiftState shift, int wheelDelta, TGuiPoint mousePos, bool& handled) {
  if (OnMouseWheel) OnMouseWheel(*this, shift, wheelDelta, mousePos, handled);
}

void TGuiControl::DoMouseEnter(TShiftState shift, int x, int y) {
  if (OnMouseEnter) OnMouseEnter(*this, shift, x, y);
  if (enabled_) StateChanged();
}

void TGuiControl::DoMouseLeave(TShiftState shift, int x, int y) {
  if (OnMouseLeave) OnMouseLeave(*this, shift, x, y);
  if (enabled_) StateChanged();
}

void TGuiControl::AddUserLink(int eventId, TGuiControl* target) {
  // Made on first use only, so controls without links pay for one null pointer.
  if (!userLinks_) userLinks_ = std::make_unique<std::vector<TGuiUserLink>>();
  userLinks_->push_back({eventId, target});
}

TGuiControl* TGuiControl::GetUserLink(int eventId) const {
  // Linear search. With duplicate ids, the link added first wins.
  if (userLinks_)
    for (const TGuiUserLink& link : *userLinks_)
      if (link.EventId == eventId) return link.Target;
  return nullptr;
}

const TGuiUserLink& TGuiControl::GetUserLinkByIndex(int index) const {
  // Checked against the count, so a control with no vector (count 0) throws instead of
  // dereferencing null.
  if (index < 0 || index >= GetUserLinkCount()) throw EEngineError(Format("List index out of bounds (%d)", index));
  return (*userLinks_)[size_t(index)];
}

/*
 * Keeps the frames, the scale from design units to viewport pixels, and the focused and hovered
 * controls. It turns window pixels into calls on the control under them. Construction adds the
 * object to a static live list and destruction removes it; the newest entry is what
 * GetActiveGuiFramework returns. Each mouse entry point first calls the framework's own handler,
 * then maps the pixel to design units using the viewport read at that moment, and searches the
 * active frame's visible tree. It then updates focus or hover before forwarding the event to the
 * hit control. Render sets a y-down projection of the design size and draws the visible frames
 * under saved GL state.
 */
#include "engine/gui/GuiFramework.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiGL.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {
// The list is built on its first call, so a framework made during another file's static
// initialisation still finds it.
std::vector<TGuiFramework*>& LiveList() {
  static std::vector<TGuiFramework*> list;
  return list;
}

float Snap(float value, double scale) {
  // NaN fails the scale > 0 test too. Example: a viewport of 800 over a design width of 400 gives
  // scale 2, so 10.3 becomes 20.6, then 21, then 10.5.
  if (!(scale > 0) || !std::isfinite(scale)) return value;
  return float(std::nearbyint(double(value) * scale) / scale);
}

// Visible subtree search, last child first; the frame itself is never a result.
TGuiComponent* SearchHit(const TGuiComponent& component, const TVec2& p) {
  // An invisible component hides its whole subtree, including children marked visible.
  if (!component.Visible()) return nullptr;
  // A match deep inside a child beats the child itself, and the first child with any match ends
  // the search, so earlier siblings are not tried.
  for (int i = component.GetChildCount() - 1; i >= 0; --i) {
    TGuiComponent* child = component.GetChild(i);
    TGuiComponent* found = SearchHit(*child, p);
    // The child is tested only when nothing below it matched; the visibility check keeps a hidden
    // child from being hit itself.
    if (!found && child->Visible() && child->HitTest(p)) found = child;
    // The redirect target is returned as given, with no visibility or hit test of its own.
    if (found) return found->RedirectTarget() ? found->RedirectTarget() : found;
  }
  return nullptr;
}
}  // namespace

const std::vector<TGuiFramework*>& LiveFrameworks() { return LiveList(); }

TGuiFramework* GetActiveGuiFramework() { return LiveList().empty() ? nullptr : LiveList().back(); }

// The unnamed frame starts at index 0 and is active. Without a GL context the scale stays 0 until
// a later refresh, so snapping returns values unchanged.
TGuiFramework::TGuiFramework(float width, float height) : width_(width), height_(height) {
  AddFrame("", true);
  BuildUnitQuad();
  RefreshViewportScale();
  // This runs last, so the live list only gains frameworks whose setup did not throw.
  LiveList().push_back(this);
}

TGuiFramework::~TGuiFramework() {
  // Controls leaving with their frames look for live frameworks: this one still counts, so
  // its focus and hover are cleared on the way.
  focusedControl_ = nullptr;
  hoverControl_ = nullptr;
  frames_.clear();
  // GL calls need a current context, so the quad list is deleted only when one exists.
  if (unitQuadList_ && GuiHasGL()) glDeleteLists(unitQuadList_, 1);
  auto& live = LiveList();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TGuiFramework::Clear() {
  // Focus and hover are cleared before any frame goes, so neither pointer can refer into a
  // destroyed frame.
  SetFocusedControl(nullptr);
  SetHoverControl(nullptr, 0, 0, 0);
  activeFrameIndex_ = -1;
  // Frames leave the list one by one, so nothing sees a freed frame.
  while (!frames_.empty()) {
    TGuiPtr<TGuiFrame> frame = std::move(frames_.front());
    frames_.erase(frames_.begin());
  }
}

TGuiFrame* TGuiFramework::AddFrame(const std::string& name, bool makeActive) {
  // Names are not checked, so duplicates are allowed and FindFrame returns the earliest one.
  TGuiPtr<TGuiFrame> frame = NewDetachedGuiComponent<TGuiFrame>(name);
  frame->framework_ = this;
  // The frame is owned through its pointer, so growing the vector leaves this address valid.
  TGuiFrame* raw = frame.get();
  frames_.push_back(std::move(frame));
  // Without makeActive the active index is left as it was.
  if (makeActive) activeFrameIndex_ = int(frames_.size()) - 1;
  return raw;
}

TGuiFrame* TGuiFramework::FindFrame(const std::string& name) const {
  for (const auto& frame : frames_)
    if (frame->Name() == name) return frame.get();
  return nullptr;
}

void TGuiFramework::SetActiveFrame(const std::string& name) {
  for (size_t i = 0; i < frames_.size(); ++i) {
    if (frames_[i]->Name() != name) continue;
    activeFrameIndex_ = int(i);
    SetFocusedControl(nullptr);
    SetHoverControl(nullptr, 0, 0, 0);
    return;
  }
  activeFrameIndex_ = -1;
}

TGuiFrame* TGuiFramework::ActiveFrame() const {
  if (activeFrameIndex_ < 0 || activeFrameIndex_ >= GetFrameCount()) return nullptr;
  return frames_[size_t(activeFrameIndex_)].get();
}

TGuiFrame* TGuiFramework::GetFrame(int index) const {
  if (index < 0 || index >= GetFrameCount()) throw EEngineError(Format("List index out of bounds (%d)", index));
  return frames_[size_t(index)].get();
}

void TGuiFramework::SetFramesVisible(bool value) {
  for (auto& frame : frames_) frame->SetVisible(value);
}

void TGuiFramework::SetFocusedControl(TGuiControl* control) {
  if (control == focusedControl_) return;
  TGuiControl* old = focusedControl_;
  // The pointer changes first: the old control's focus handlers may ask who has it now.
  focusedControl_ = control;
  if (old) old->SetFocused(false);
  if (control) control->SetFocused(true);
}

void TGuiFramework::SetHoverControl(TGuiControl* control, TShiftState shift, int x, int y) {
  if (control == hoverControl_) return;
  TGuiControl* old = hoverControl_;
  hoverControl_ = control;
  // The old control gets its leave before any focus change, and the new one gets its enter after
  // it.
  if (old) old->DoMouseLeave(shift, x, y);
  // A null control fails both casts and takes the else branch, so moving into empty space can only
  // remove focus.
  if (dynamic_cast<TGuiButton*>(control) || dynamic_cast<TGuiTextButton*>(control))
    SetFocusedControl(control);
  else if (focusedControl_ && focusedControl_ == old)
    SetFocusedControl(nullptr);
  if (control) control->DoMouseEnter(shift, x, y);
}

TGuiViewport TGuiFramework::ReadViewport() const {
  if (viewportSource_) return viewportSource_();
  if (!GuiHasGL()) return {};
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  // Elements 2 and 3 of GL_VIEWPORT are the width and height; 0 and 1 are the origin.
  return {vp[2], vp[3]};
}

void TGuiFramework::RefreshViewportScale() {
  const TGuiViewport vp = ReadViewport();
  viewportWidth_ = vp.width;
  viewportHeight_ = vp.height;
  // This is viewport pixels per design unit: 1600 pixels over 800 units gives 2. A zero design
  // size yields an infinite or NaN scale, which Snap ignores.
  scaleX_ = double(viewportWidth_) / double(width_);
  scaleY_ = double(viewportHeight_) / double(height_);
}

void TGuiFramework::SetDesignSize(float width, float height) {
  width_ = width;
  height_ = height;
  RefreshViewportScale();
}

float TGuiFramework::SnapX(float x) const { return Snap(x, scaleX_); }
float TGuiFramework::SnapY(float y) const { return Snap(y, scaleY_); }

TVec2 TGuiFramework::WindowToDesign(int x, int y) {
  const TGuiViewport vp = ReadViewport();
  // A zero-size viewport returns (0, 0) instead of dividing by zero.
  if (vp.width == 0 || vp.height == 0) return {};
  // Example: a design width of 800 on a 1600-pixel viewport maps pixel 100 to 50.
  return {width_ / float(vp.width) * float(x), height_ / float(vp.height) * float(y)};
}

TGuiComponent* TGuiFramework::ControlAtDesign(const TVec2& point) const {
  const TGuiFrame* frame = ActiveFrame();
  return frame ? SearchHit(*frame, point) : nullptr;
}

TGuiComponent* TGuiFramework::ControlAt(int x, int y) {
  if (!ActiveFrame()) return nullptr;
  const TGuiViewport vp = ReadViewport();
  if (vp.width == 0 || vp.height == 0) return nullptr;
  // This is the same mapping as WindowToDesign, but a zero viewport gives null.
  return ControlAtDesign({width_ / float(vp.width) * float(x), height_ / float(vp.height) * float(y)});
}

void TGuiFramework::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
  auto* hit = dynamic_cast<TGuiControl*>(ControlAt(x, y));
  SetHoverControl(hit, shift, x, y);
  // Leave and enter handlers may change the hover again, so the move goes out only if the hit is
  // still the hovered control.
  if (hit && hoverControl_ == hit) hit->DoMouseMove(shift, x, y);
}

void TGuiFramework::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
  auto* hit = dynamic_cast<TGuiControl*>(ControlAt(x, y));
  // The pointer is cleared before the old control hears of it. Clicking empty space or a
  // non-control drops the focus.
  if (focusedControl_ && focusedControl_ != hit) {
    TGuiControl* old = focusedControl_;
    focusedControl_ = nullptr;
    old->SetFocused(false);
  }
  if (!hit) return;
  // The focus is set directly rather than through SetFocusedControl, so a control that already had
  // focus gets SetFocused(true) again.
  focusedControl_ = hit;
  hit->SetFocused(true);
  hit->DoMouseDown(button, shift, x, y);
}

void TGuiFramework::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
  // The release goes to whatever control is under the pointer now, which need not be the one
  // pressed.
  if (auto* hit = dynamic_cast<TGuiControl*>(ControlAt(x, y))) hit->DoMouseUp(button, shift, x, y);
}

void TGuiFramework::MouseWheel(TShiftState shift, int wheelDelta, TGuiPoint mousePos, bool& handled) {
  // The control is still called even when the handler set handled.
  if (OnMouseWheel) OnMouseWheel(*this, shift, wheelDelta, mousePos, handled);
  if (auto* hit = dynamic_cast<TGuiControl*>(ControlAt(mousePos.x, mousePos.y)))
    hit->DoMouseWheel(shift, wheelDelta, mousePos, handled);
}

void TGuiFramework::BuildUnitQuad() {
  if (!GuiHasGL()) return;
  // Without a context this step is skipped and the list id stays 0.
  unitQuadList_ = glGenLists(1);
  glNewList(unitQuadList_, GL_COMPILE);
  glBegin(GL_QUADS);
  // Vertex (x, y) takes texture (x, 1 - y): images stored bottom row first stand upright on
  // the y-down screen.
  glTexCoord2f(0, 0);
  glVertex2f(0, 1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glEnd();
  glEndList();
}

void TGuiFramework::Render() {
  if (!GuiHasGL()) return;
  TGLMatrixGuard projection(GL_PROJECTION);
  glLoadIdentity();
  // Top 0 and bottom height make y grow downward in design units.
  glOrtho(0, width_, height_, 0, -1, 1);
  // The guards are destroyed in reverse order, so modelview is popped before projection.
  TGLMatrixGuard modelview;
  glLoadIdentity();
  // The scale is refreshed on every draw, so a resized viewport is picked up here.
  RefreshViewportScale();
  {
    TGLAttribGuard state(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored components (a negative size) still show
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto& frame : frames_)
      if (frame->Visible()) frame->Draw(false);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // This runs after the attribute scope has closed, so the callback sees the enables as they were
  // before Render.
  if (OnAfterRender) OnAfterRender(*this);
}

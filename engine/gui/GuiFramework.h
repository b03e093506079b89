#pragma once
// The framework: owns the frames (top-level pages), knows the design size that is stretched over
// the whole GL viewport, maps window pixels to design units, routes the mouse to the control
// under it, keeps the focused and the hovered control and draws every visible frame.
//
// Live frameworks: every framework joins a process-wide list when made and leaves it when
// destroyed; sprites and fonts take the unit square and the pixel grid from the most recent
// one (GetActiveGuiFramework), so drawing and font making need a live framework.
//
// Only the active frame is hit-tested and routed; drawing covers every visible frame.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/gui/GuiControl.h"
#include "engine/scene/RefPtr.h"

class TGuiFramework;
class TXmlNode;

class TGuiFrame : public TGuiComponent {
public:
  GUI_COMPONENT_CLASS(TGuiFrame)
  TGuiFramework* Framework() const { return framework_; }

private:
  friend class TGuiFramework;
  TGuiFramework* framework_ = nullptr;
};

// The GL viewport size in pixels, as the framework reads it.
struct TGuiViewport {
  int width = 0, height = 0;
};

class TGuiFramework {
public:
  // A 1 x 1 framework (the engine's own until a program installs one).
  TGuiFramework() : TGuiFramework(1, 1) {}
  // One unnamed empty frame (active), the unit square, the viewport scale.
  TGuiFramework(float width, float height);
  ~TGuiFramework();
  TGuiFramework(const TGuiFramework&) = delete;
  TGuiFramework& operator=(const TGuiFramework&) = delete;

  // Removes focus and hover, leaves no active frame and destroys every frame.
  void Clear();
  TGuiFrame* AddFrame(const std::string& name, bool makeActive);
  TGuiFrame* FindFrame(const std::string& name) const;
  // Activates the first frame with exactly that name and clears focus and hover; a missing
  // name leaves no frame active (focus and hover then stay).
  void SetActiveFrame(const std::string& name);
  int ActiveFrameIndex() const { return activeFrameIndex_; }
  TGuiFrame* ActiveFrame() const;
  int GetFrameCount() const { return int(frames_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  TGuiFrame* GetFrame(int index) const;
  void SetFramesVisible(bool value);

  TGuiControl* FocusedControl() const { return focusedControl_; }
  TGuiControl* HoverControl() const { return hoverControl_; }
  void SetFocusedControl(TGuiControl* control);
  // Leave the old, enter the new; buttons and text buttons take the focus when hovered, and
  // the mouse moving off the control that has the focus onto anything else (also empty space)
  // takes it away. A focus the keys gave stays while the mouse only arrives or moves over
  // things that are not buttons (the window appearing under a resting pointer, say).
  void SetHoverControl(TGuiControl* control, TShiftState shift, int x, int y);

  // The component under window pixel (x, y) of the active frame (after redirection), or null.
  TGuiComponent* ControlAt(int x, int y);
  // The same for a design-unit point.
  TGuiComponent* ControlAtDesign(const TVec2& point) const;
  // The design point of a window pixel, with the viewport as read now.
  TVec2 WindowToDesign(int x, int y);

  // Mouse routing; x and y are window pixels (client area, origin top-left), already scaled to
  // the GL drawable. The wheel's position is such a pixel too.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseWheel(TShiftState shift, int wheelDelta, TGuiPoint mousePos, bool& handled);

  // Loads the screens of a "Gui" file found through the search paths: design size, fonts, frames
  // (GuiFile.cpp). The frames read so far stay when a later one fails.
  void LoadFromFile(const std::string& fileName);
  // Makes the fonts of the file's Font elements in order and keeps them in fonts.
  void LoadFonts(const std::vector<TXmlNode>& fontElements, std::vector<TRefPtr<IFont>>& fonts);

  // Draws every visible frame in an orthographic projection of the design size.
  void Render();

  // A design-unit value snapped to the pixel grid (ties to even). With no viewport yet (a zero
  // or unusable scale) the value comes back unchanged.
  float SnapX(float x) const;
  float SnapY(float y) const;

  float Width() const { return width_; }
  float Height() const { return height_; }
  // Sets the design size and refreshes the scale.
  void SetDesignSize(float width, float height);
  int ViewportWidth() const { return viewportWidth_; }
  int ViewportHeight() const { return viewportHeight_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  // Reads the viewport and recomputes ScaleX and ScaleY.
  void RefreshViewportScale();
  unsigned UnitQuadList() const { return unitQuadList_; }

  // Where the viewport size comes from: the GL viewport by default; tests inject one.
  void SetViewportSource(std::function<TGuiViewport()> source) { viewportSource_ = std::move(source); }

  TGuiMouseEventOf<TGuiFramework> OnMouseUp, OnMouseDown;
  TGuiMouseMoveEventOf<TGuiFramework> OnMouseMove;
  TGuiMouseWheelEventOf<TGuiFramework> OnMouseWheel;
  // After the frames are drawn, while the GUI projection is still set.
  TGuiNotifyEventOf<TGuiFramework> OnAfterRender;

private:
  TGuiViewport ReadViewport() const;
  void BuildUnitQuad();

  unsigned unitQuadList_ = 0;
  int activeFrameIndex_ = -1;
  float width_ = 1, height_ = 1;
  int viewportWidth_ = 0, viewportHeight_ = 0;
  double scaleX_ = 0, scaleY_ = 0;
  std::vector<TGuiPtr<TGuiFrame>> frames_;
  TGuiControl* hoverControl_ = nullptr;
  TGuiControl* focusedControl_ = nullptr;
  std::function<TGuiViewport()> viewportSource_;
};

// Every framework that exists, oldest first.
const std::vector<TGuiFramework*>& LiveFrameworks();
// The most recently made framework that still exists, or null.
TGuiFramework* GetActiveGuiFramework();

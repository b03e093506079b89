#pragma once
// The cursor position in the main window's client area, polled once per logic step, and the
// captured-mouse mode of the devel tools (the cursor is held at a point and each step reports
// how far it moved from there).
#include <memory>

class IMouseWheelListener;

// Where the mouse reader reads the system's cursor. The SDL implementation
// (TSdlCursorSource) reads the main window; tests pass their own.
class ICursorSource {
public:
  virtual ~ICursorSource() = default;
  // Whether the main window is the foreground window (has the input focus).
  virtual bool IsForeground() = 0;
  // The cursor in screen coordinates.
  virtual void GetCursorPos(int& x, int& y) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  // The screen position of the main window's client-area origin.
  virtual void GetClientOrigin(int& x, int& y) = 0;
  // Whether a mouse button is down: code 1 left, 2 right, 4 middle.
  virtual bool IsButtonDown(int code) = 0;
};

class TMouseReader {
public:
  TMouseReader();
  ~TMouseReader();

  // Installs the cursor source (owned). Without one the reader reads nothing and the main
  // window never counts as the foreground window.
  void SetSource(std::unique_ptr<ICursorSource> source);
  ICursorSource* Source() const { return source_.get(); }
  bool IsForeground() const;

  // Once per logic step: nothing unless the main window is in front; cursor := cursor in
  // client coordinates; when captured, the delta from the capture point, and the cursor is
  // moved back to it.
  void Update();

  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }
  // A mouse button's message says where it happened (client coordinates): the cursor is there
  // for whoever hears that button, until the next Update reads the system's cursor again.
  void SetCursorFromMessage(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
  }

  // Capture. The capture point is in client coordinates. Switching capture on moves the
  // cursor to the capture point; switching it on or off clears the deltas.
  bool Captured() const { return captured_; }
  void SetCaptured(bool value);
  void SetCapturePoint(int x, int y) { captureCentreX_ = x; captureCentreY_ = y; }
  int CapturePointX() const { return captureCentreX_; }
  int CapturePointY() const { return captureCentreY_; }
  int CaptureDeltaX() const { return captureDeltaX_; }
  int CaptureDeltaY() const { return captureDeltaY_; }

  // True only while the main window is in front and the button is down.
  bool LeftButton() const;
  bool MiddleButton() const;
  bool RightButton() const;

  // The one wheel listener (not owned), or nullptr.
  IMouseWheelListener* WheelListener() const { return wheelListener_; }
  void SetWheelListener(IMouseWheelListener* listener) { wheelListener_ = listener; }

private:
  bool ButtonDown(int code) const;

  std::unique_ptr<ICursorSource> source_;
  bool captured_ = false;
  int captureDeltaX_ = 0;
  int captureDeltaY_ = 0;
  int cursorX_ = 0;
  int cursorY_ = 0;
  int captureCentreX_ = 0;
  int captureCentreY_ = 0;
  IMouseWheelListener* wheelListener_ = nullptr;
};

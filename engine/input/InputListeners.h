#pragma once
// The observers the input manager calls. Each is an interface the listener implements; the
// manager holds plain pointers, so a listener unbinds or removes itself before it dies.
class TInputEvent;

// Bound to input events by id (TInputManager::BindListener); called when a bound event fires.
class IInputListener {
public:
  virtual void InputEvent(TInputEvent& event) = 0;

protected:
  ~IInputListener() = default;
};

// Raw key presses and releases: the virtual-key code of a key, or 1, 2 and 4 for the left,
// right and middle mouse button. A listener that needs Shift, Alt or Ctrl asks
// TInputManager::IsKeyDown itself.
class IKeyListener {
public:
  virtual void KeyDown(int code) = 0;
  virtual void KeyUp(int code) = 0;

protected:
  ~IKeyListener() = default;
};

// Mouse-wheel steps: +1 per notch turned away from the user, -1 toward the user.
class IMouseWheelListener {
public:
  virtual void OnMouseWheel(float delta) = 0;

protected:
  ~IMouseWheelListener() = default;
};

#pragma once
// The base of the developer tools' sessions: its own scene root and camera, raw key presses
// passed on to the engine's Ctrl+Alt keys, and a free-flying camera driven by the keyboard and
// the captured mouse.
//
// Lifecycle: created by the tool's main block (registers itself as a raw key listener), loaded
// once from the engine's first deferred load (Load, then Activate), updated every logic step,
// never freed by the tools (tests free it: the listener is removed, and the scene goes with
// the session unless Activate handed it to the engine). Main thread only.
#include <functional>
#include <memory>

#include "engine/input/InputListeners.h"
#include "engine/scene/NonRefInterfacedObject.h"

class TGameCamera;
class TInputManager;
class TScene;

class TDevelSession : public TNonRefInterfacedObject, public IKeyListener {
public:
  // Metres per second of the free camera, the factor while Shift is held, and the mouse's
  // radians per pixel.
  static constexpr double kFlySpeed = 25.0;
  static constexpr double kFastFactor = 16.0;
  static constexpr double kMouseTurn = 0.004;

  // Keys are read from `input` (the root's input manager in the tools).
  explicit TDevelSession(TInputManager& input);
  // On the root's input manager.
  TDevelSession();
  ~TDevelSession() override;

  void KeyDown(int key) override;
  void KeyUp(int key) override;
  virtual void Activate();
  virtual void Update(double dt);
  virtual void Load() = 0;

  // Esc or the render window's close button: ends the program unless other unsaved work keeps
  // it running (mayLeave). The editor asks about its scene first.
  virtual void Leave();
  // The program ends on a signal: the session keeps what it must (the editor its scene).
  virtual void Interrupted() {}
  // Asked before the program ends whether the tool's other unsaved work (the tuning windows)
  // lets it end; unset: it may.
  std::function<bool()> mayLeave;
  // Ends the program (TRoot::Terminate by default).
  std::function<void()> terminate;

  // Moves the camera by the held keys and the mouse deltas of this step.
  void FlyCamera(double dt);
  // Shift 1, Alt 2, Ctrl 4, from the keys held now.
  int Modifiers() const;

  TScene* Scene() const { return scene_; }
  TGameCamera* Camera() const { return camera_; }
  TInputManager& Input() const { return input_; }
  bool flyEnabled = true;

protected:
  // Hands the key with the modifiers held now to the engine's devel keys; true when the engine
  // took it (Ctrl+Alt+key), and then the session's own binding of that key must not act too.
  bool PassDevelKey(int key);
  // Lets a derived session fly another camera for a while (the viewer's water projector).
  void SetFlyCamera(TGameCamera* camera) { flying_ = camera; }

private:
  TInputManager& input_;
  std::unique_ptr<TScene> ownedScene_;
  TScene* scene_ = nullptr;
  TGameCamera* camera_ = nullptr;
  TGameCamera* flying_ = nullptr;
};

// What both tools run until their own sessions exist: an empty scene to fly around in. The
// mouse turns the camera only while a button is held, so the cursor is free otherwise.
class TFreeFlySession : public TDevelSession {
public:
  using TDevelSession::TDevelSession;
  void Load() override {}
  void Activate() override;
  void Update(double dt) override;
};

#pragma once
// How the root drives a program's own logic: the game manager in the game, the devel manager
// in the tools. Implementations are owned by the main block, not by whoever holds this interface.

class IRunManager {
public:
  virtual ~IRunManager() = default;
  // Once, after the engine has started.
  virtual void Initialize() = 0;
  // Every logic step: 0.025 s, a shorter remainder, or NaN while a load is pending.
  virtual void Update(double dt) = 0;
  // Once per rendered frame with the frame time, before the scene is drawn.
  virtual void UpdateInterface(double dt) = 0;
  // The deferred load.
  virtual void Load() = 0;
};

#pragma once
// How the root drives a program's own logic: the game manager in the game, the devel manager
// in the tools. Implementations are owned by the main block, not by whoever holds this interface.

class IRunManager {
public:
  virtual ~IRunManager() = default;
  // Once, after the engine has started.
  virtual void Initialize() = 0;
  // Once, in place of Initialize, when the program was asked to end (a signal while a start-up
  // box showed) before the engine finished starting: nothing more is loaded and no loop runs.
  // What must outlive the program (the player's files) is settled here.
  virtual void StartEnded() {}
  // Every logic step: 0.025 s, a shorter remainder, or NaN while a load is pending.
  virtual void Update(double dt) = 0;
  // Once per rendered frame with the frame time, before the scene is drawn.
  virtual void UpdateInterface(double dt) = 0;
  // The deferred load.
  virtual void Load() = 0;
};

#pragma once
// Frames of the running engine driven by a test, one idle call each, and the switch when one
// is due. A frame that is not drawn runs everything else a frame runs, in the same order: the
// frame timer, the logic steps, the physics steps, the frame's animation list and the render
// hook (the game's GUI: curtain, menus, display). Only the scene and GUI draw and the buffer
// swap are left out, so a test of rules and results steps at the fixed steps and draws only
// the frames whose pictures it looks at. The wave animation advances with the water's draw:
// between drawn frames the sea stands still.
//
// Header-only: its users link the engine.
#include "engine/Engine.h"
#include "engine/scene/TimeManager.h"

inline void RunEngineFrame(bool draw = true) {
  TEngine& engine = *Engine();
  bool done = false;
  if (draw || engine.LoadPending()) {
    engine.IdleHandler(done);
  } else {
    engine.UpdateFrameTimer();
    engine.LogicSteps();
    if (!engine.physicsPaused) engine.PhysicsSteps();
    if (engine.TimeManager()) engine.TimeManager()->Update(0, static_cast<float>(engine.FrameTime()));
    if (engine.OnRender) engine.OnRender(engine, engine.FrameTime());
  }
  if (engine.LoadPending()) engine.LoadIdleHandler(done);
}

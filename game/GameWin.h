#pragma once
// The game's only window: the engine renders on it; it keeps the viewport in step with its size.
#include "engine/MainForm.h"

class TGameWin : public TMainForm {
public:
  // The menus are worked with the mouse: it goes to the game's GUI.
  void HandleEvent(const SDL_Event& event) override {
    TMainForm::HandleEvent(event);
    RouteMouseToGui(event);
  }
};

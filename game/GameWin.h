#pragma once
// The game's only window: the engine renders on it. TMainForm gives it the window settings of
// "System.ini" (fixed size, centred or at the saved position, the hidden cursor, full screen
// through the closest display mode with the desktop mode put back at the end) and keeps the
// viewport in step with its size.
#include "engine/MainForm.h"

class TGuiFramework;

class TGameWin : public TMainForm {
public:
  // ---- Caption ------------------------------------------------------------------------------
  // Once a second: the name of the GUI's focused control, so a menu's state can be seen.
  void Timer() override;
  // The caption := the focused control's name; nothing without a framework or a focused control.
  void ShowFocusedControl(const TGuiFramework* gui);

  // ---- Mouse --------------------------------------------------------------------------------
  // The menus are worked with the mouse: it goes to the game's GUI.
  void HandleEvent(const SDL_Event& event) override {
    TMainForm::HandleEvent(event);
    RouteMouseToGui(event);
  }
};

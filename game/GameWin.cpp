/*
 * Puts the name of the focused GUI control in the window caption on each timer tick; it does
 * nothing while there is no engine, framework or focused control.
 */
#include "game/GameWin.h"

#include "engine/Engine.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiFramework.h"

// ---- Caption ------------------------------------------------------------------------------------

void TGameWin::Timer() {
  if (Engine()) ShowFocusedControl(Engine()->GuiFramework());
}

void TGameWin::ShowFocusedControl(const TGuiFramework* gui) {
  const TGuiControl* focused = gui ? gui->FocusedControl() : nullptr;
  if (focused) SetCaption(focused->Name());
}

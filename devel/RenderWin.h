#pragma once
// The tools' main window: like the game's window, with the frame rate in its caption.
#include "engine/MainForm.h"

class TRenderWin : public TMainForm {
public:
  void Timer() override;
};

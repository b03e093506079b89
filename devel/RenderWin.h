#pragma once
// The tools' main window: the game window's settings and resize handling (TMainForm), with the
// frame rate in its caption, refreshed by the once-a-second timer.
#include <string>

#include "engine/MainForm.h"

// The caption for a frame rate: a whole number.
std::string FrameRateCaption(double framesPerSecond);

class TRenderWin : public TMainForm {
public:
  void Timer() override;
};

/*
 * Shows the engine's average frame rate, rounded to a whole number, as the caption.
 */
#include "devel/RenderWin.h"

#include "engine/Engine.h"
#include "platform/Format.h"

std::string FrameRateCaption(double framesPerSecond) { return Format("%0.0f", framesPerSecond); }

void TRenderWin::Timer() {
  if (Engine()) SetCaption(FrameRateCaption(Engine()->AverageFrameRate()));
}

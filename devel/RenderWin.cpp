#include "devel/RenderWin.h"

#include "engine/Engine.h"
#include "platform/Format.h"

void TRenderWin::Timer() {
  if (Engine()) SetCaption(Format("%0.0f", Engine()->AverageFrameRate()));
}

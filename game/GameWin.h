#pragma once
// The game's only window: the engine renders on it; it keeps the viewport in step with its size.
#include "engine/MainForm.h"

class TGameWin : public TMainForm {};

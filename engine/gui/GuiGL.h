#pragma once
// Whether a GL context is current on this thread. GUI logic runs without one (tests, start-up
// before the window); every GL call of the toolkit outside drawing is skipped then.
bool GuiHasGL();

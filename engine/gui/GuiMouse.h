#pragma once
// Window mouse events into a framework. SDL reports the mouse in window coordinates, while the
// framework hit-tests GL viewport pixels: on a high-density display the drawable is larger than
// the window, so positions scale by the drawable size over the window size.
union SDL_Event;
class TGuiFramework;

// The drawable pixel of a window point (unchanged when a size is not positive).
void ScaleMouseToDrawable(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight, int& x, int& y);

// Hands a mouse-button, motion or wheel event of an SDL window to the framework (buttons
// other than left, right and middle are ignored). The wheel is hit-tested at the mouse
// position. Returns whether the event was a mouse event the framework saw.
bool DispatchSdlMouseEvent(TGuiFramework& framework, const SDL_Event& event);

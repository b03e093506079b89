// The mouse reader's SDL source on a real window, with the pointer moved through XTest as a
// user's (or a test tool's) device moves it. Skipped without an X display with XTest.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "engine/input/SdlCursorSource.h"
#include "platform/KeyCodes.h"

namespace {

// Pumps the window's events for a while, as the frame loop does between two steps.
void PumpFor(Uint32 milliseconds) {
  const Uint32 end = SDL_GetTicks() + milliseconds;
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_Delay(10);
  }
}

// The pointer moved over the window, by a device or warped there (as test tools do, with no
// device event), and no click after it: the reader sees it where it is. SDL's cached global
// state follows only device events.
TEST(SdlCursorSource, TheCursorFollowsThePointerWithoutAClick) {
  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    if (display) XCloseDisplay(display);
    GTEST_SKIP() << "no X display with the XTest extension";
  }
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("cursor source", 40, 40, 320, 240, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_RaiseWindow(window);
  TSdlCursorSource source(window);
  int originX = 0, originY = 0;
  const struct {
    int x, y;
    bool warped;
  } points[] = {{200, 150, false}, {60, 50, true}, {250, 30, false}, {120, 200, true}};
  // A click first, which refreshes SDL's global state once; the motions after it come alone.
  XTestFakeMotionEvent(display, -1, 40 + 100, 40 + 100, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  PumpFor(300);
  source.GetClientOrigin(originX, originY);
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y) + (p.warped ? " warped" : " moved"));
    if (p.warped)
      XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, originX + p.x, originY + p.y);
    else
      XTestFakeMotionEvent(display, -1, originX + p.x, originY + p.y, CurrentTime);
    XFlush(display);
    PumpFor(200);
    int x = 0, y = 0;
    source.GetCursorPos(x, y);
    EXPECT_EQ(x - originX, p.x);
    EXPECT_EQ(y - originY, p.y);
    EXPECT_FALSE(source.IsButtonDown(VK_LBUTTON));
  }
  // The capture's own warp is seen at once, before the frame loop pumps the window's events
  // again (a second logic step in the same frame reads it).
  source.SetCursorPos(originX + 160, originY + 120);
  int x = 0, y = 0;
  source.GetCursorPos(x, y);
  EXPECT_EQ(x - originX, 160);
  EXPECT_EQ(y - originY, 120);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  XCloseDisplay(display);
}

}  // namespace

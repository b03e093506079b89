#pragma once
// A modal message box drawn with plain Xlib, for X displays on which SDL's own box cannot
// appear. SDL's X11 box asks the server for a 12-point "medium-r-normal" core font, which a
// bare X server (no font packages: a virtual display, a minimal desktop) does not have; its
// box then fails inside a child process and the error it reports is an unrelated one. This box
// takes a proportional 12-point font when the server has one and the built-in "fixed" font,
// which every X server has, otherwise.
//
// The box shows the caption as its title, the text line by line (already wrapped by the
// caller; characters beyond Latin-1 are left out) and an "OK" button; Enter, Escape, Space, a
// click on the button or the window's close button end it. Main thread only.
//
// The implementation file includes Xlib, whose macros (None, Bool, Status, ...) must not reach
// other files: it is kept out of unity batches.
#include <string>

enum class TMessageBoxKind;
struct SDL_Window;

// Shows the box on $DISPLAY and returns once it is closed: true. False (nothing shown) when no
// display can be opened or no font is found. owner, when an X11 window, is the window the box
// belongs to (a window manager keeps the box above it).
bool ShowX11MessageBox(const std::string& text, const std::string& caption, TMessageBoxKind kind,
                       SDL_Window* owner = nullptr);

// The class name ("WM_CLASS") of the box's window, so tests and scripts can find it.
inline constexpr const char* kX11MessageBoxClass = "EngineMessageBox";

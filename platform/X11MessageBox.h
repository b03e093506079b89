#pragma once
// A modal message box drawn with plain Xlib: the programs' box wherever an X display can be
// opened. SDL's own X11 box asks the server for a 12-point "medium-r-normal" core font, which a
// bare X server (no font packages: a virtual display, a minimal desktop) does not have; where it
// does show, it sits off-centre from its window (often past the screen's edge), does not take
// the keyboard, and cannot be ended by a signal. This box takes a proportional 12-point font
// when the server has one and the built-in "fixed" font, which every X server has, otherwise.
//
// The box shows its caption as its title and at its top in bold, beside a sign of its kind (a red
// disc with a cross for an error, an amber triangle with "!" for a warning, a blue disc with "i"
// for information), so that both read without a window manager to draw a title bar; then the
// text wrapped to fit the screen (characters beyond Latin-1 are left out) and an "OK" button.
// It is centred on its owner window (on the screen without one), lies wholly on the screen, and takes the keyboard focus while it shows, giving it
// back when it closes, so nothing typed into it reaches the program. Enter, Escape or Space
// (pressed and released in the box), a click on the button or the window's close button end it;
// so does `interrupt` turning true (a signal), which is looked at every 50 ms. A held key closes
// it once, at its release: the server's repeats of it are told apart (detectable auto-repeat);
// a key already down as the box appears does not close it. The box has an X connection of its
// own, so any thread may show it (one at a time: ShowMessageBox sees to that).
//
// The implementation file includes Xlib, whose macros (None, Bool, Status, ...) must not reach
// other files: it is kept out of unity batches.
#include <SDL_scancode.h>

#include <atomic>
#include <string>
#include <vector>

enum class TMessageBoxKind;
struct SDL_Window;

enum class TX11BoxResult {
  NotShown,     // no display could be opened, or no font found
  Closed,       // the user closed it
  Interrupted,  // interrupt turned true
};

// Shows the box on $DISPLAY and returns once it is closed. text is wrapped here (at
// MessageBoxWidth columns, fewer on a narrow screen). owner, when an X11 window, is the window
// the box is centred on and belongs to (a window manager keeps the box above it). heldAtClose,
// when given, receives the keys still down as the box closes, as SDL's scancodes (SDL's video
// must be running for the names to be known; otherwise it stays empty).
TX11BoxResult ShowX11MessageBox(const std::string& text, const std::string& caption, TMessageBoxKind kind,
                                SDL_Window* owner = nullptr, const std::atomic<bool>* interrupt = nullptr,
                                std::vector<SDL_Scancode>* heldAtClose = nullptr);

struct TBoxRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Where a box of width x height goes on a screen of screenWidth x screenHeight: centred on
// owner (on the screen when owner is null), then moved as little as needed to lie wholly on the
// screen (at its top-left corner when it is larger than the screen).
TBoxRect PlaceMessageBox(int width, int height, const TBoxRect* owner, int screenWidth, int screenHeight);

// The class name ("WM_CLASS") of the box's window, so tests and scripts can find it.
inline constexpr const char* kX11MessageBoxClass = "EngineMessageBox";

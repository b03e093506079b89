#pragma once
// Modal message boxes. With the environment variable ENGINE_HEADLESS=1 (CI, process tests) no
// box is shown: the message goes to stderr as "caption: text" and the call returns at once.
// Every message shown is also handed to the log sink when one is set (the log console sets it),
// and a box that cannot be shown (no display) falls back to stderr. On an X display the box is
// drawn by platform/X11MessageBox.h (centred on the main window, on the screen, taking the
// keyboard); elsewhere it is SDL's.
//
// While a box is shown, SIGTERM and SIGINT close it and go on to the handler that was there
// before (SDL's quit request, which ends the loop as a signal always does), or, with none there,
// terminate the application; after a fatal error's box the program still ends with exit code 1
// as after its OK. From then on,
// boxes are not shown but written to stderr, as headless. Presses, motion and text made while a
// box was shown are dropped (on the main thread, which owns SDL's queue), so none reaches the
// program after it closes; releases of keys and buttons that were down before it stay. A key
// still held as a box closes acts in the program only once pressed anew (its repeats are
// dropped: TApplication::DropKeyDownsUntilReleased).
//
// Any thread may show a box; one shows at a time, a second waits for the first to close.
#include <functional>
#include <string>

struct SDL_Window;

enum class TMessageBoxKind { Information, Warning, Error };

// Where the text of a box that cannot be shown (headless, no display) goes.
enum class TMessageBoxFallback {
  Stderr,
  None,  // the caller has written "caption: text" to stderr already
};

void ShowMessageBox(const std::string& text, const std::string& caption,
                    TMessageBoxKind kind = TMessageBoxKind::Information,
                    TMessageBoxFallback fallback = TMessageBoxFallback::Stderr);

// The text broken into lines of at most width bytes, so a box never runs off the screen: at
// blanks, else (a long path) after a "/" or "\", else anywhere but inside a UTF-8 character.
// Existing line breaks stay; blanks at a break are dropped. Boxes show their text wrapped at
// MessageBoxWidth; the log and stderr get it as it is.
std::string WrapMessageText(const std::string& text, size_t width);
inline constexpr size_t MessageBoxWidth = 72;

// Receives "caption: text" for every message box; an empty function removes the sink.
using TMessageBoxSink = std::function<void(const std::string& line)>;
void SetMessageBoxSink(TMessageBoxSink sink);

// The window that owns a box shown now: the application's main window, or none before the
// application object or its main window exists.
SDL_Window* MessageBoxOwner();

// True when ENGINE_HEADLESS is set to "1": nothing may block waiting for a user.
bool IsHeadless();

// True once SIGTERM or SIGINT came while a box was shown.
bool EndSignalledDuringBox();

#pragma once
// Modal message boxes. With the environment variable ENGINE_HEADLESS=1 (CI, process tests) no
// box is shown: the message goes to stderr as "caption: text" and the call returns at once.
// Every message shown is also handed to the log sink when one is set (the log console sets it),
// and a box that cannot be shown (no display) falls back to stderr.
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

// Receives "caption: text" for every message box; an empty function removes the sink.
using TMessageBoxSink = std::function<void(const std::string& line)>;
void SetMessageBoxSink(TMessageBoxSink sink);

// The window that owns a box shown now: the application's main window, or none before the
// application object or its main window exists.
SDL_Window* MessageBoxOwner();

// The text as a box shows it: a box does not wrap lines itself, so a line longer than columns
// is broken at its last blank within them, or after a "/" or "\\" (paths), or hard at the
// limit. Line breaks of the text stay. Only the box gets the broken text; the sink and stderr
// get one line.
std::string WrapMessageText(const std::string& text, size_t columns);

// True when ENGINE_HEADLESS is set to "1": nothing may block waiting for a user.
bool IsHeadless();

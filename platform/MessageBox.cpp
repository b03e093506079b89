#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Application.h"

namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

TMessageBoxSink& Sink() {
  static TMessageBoxSink sink;
  return sink;
}

void ToStderr(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

bool IsHeadless() {
  const char* v = std::getenv("ENGINE_HEADLESS");
  return v && std::strcmp(v, "1") == 0;
}

SDL_Window* MessageBoxOwner() { return HasApplication() ? Application().MainWindow() : nullptr; }

void SetMessageBoxSink(TMessageBoxSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void ShowMessageBox(const std::string& text, const std::string& caption, TMessageBoxKind kind,
                    TMessageBoxFallback fallback) {
  const std::string line = caption + ": " + text;
  {
    // A copy, so a sink that shows a box itself does not deadlock.
    TMessageBoxSink sink;
    {
      std::lock_guard lock(SinkMutex());
      sink = Sink();
    }
    if (sink) sink(line);
  }
  if (IsHeadless()) {
    if (fallback == TMessageBoxFallback::Stderr) ToStderr(line);
    return;
  }
  Uint32 flags = kind == TMessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                 : kind == TMessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                    : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), MessageBoxOwner()) != 0 &&
      fallback == TMessageBoxFallback::Stderr)
    ToStderr(line);
}

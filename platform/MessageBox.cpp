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

std::string WrapMessageText(const std::string& text, size_t columns) {
  if (columns == 0) return text;
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    while (line.size() > columns) {
      // The last blank or path separator within the limit; a blank is dropped, a separator kept.
      size_t cut = line.find_last_of(' ', columns);
      size_t next = cut + 1;
      if (cut == std::string_view::npos || cut == 0) {
        cut = line.find_last_of("/\\", columns - 1);
        cut = (cut == std::string_view::npos || cut == 0) ? columns : cut + 1;
        next = cut;
      }
      out.append(line.substr(0, cut));
      out += '\n';
      line.remove_prefix(next);
    }
    out.append(line);
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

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
  // Messages naming files and settings run long: the box would cut them at the screen's edge.
  const std::string shown = WrapMessageText(text, 72);
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), shown.c_str(), MessageBoxOwner()) != 0 &&
      fallback == TMessageBoxFallback::Stderr)
    ToStderr(line);
}

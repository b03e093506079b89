#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/Application.h"
#include "platform/X11MessageBox.h"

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

// One line without breaks, wrapped onto out.
void WrapLine(std::string_view line, size_t width, std::string& out) {
  while (line.size() > width) {
    size_t cut = line.rfind(' ', width);
    size_t next = cut;
    if (cut != std::string_view::npos && cut > 0) {
      next = line.find_first_not_of(' ', cut);
      while (cut > 0 && line[cut - 1] == ' ') --cut;
    } else {
      cut = line.find_last_of("/\\", width - 1);
      if (cut != std::string_view::npos && cut > 0) {
        next = ++cut;
      } else {
        cut = width;
        // Never inside a UTF-8 character: back up over continuation bytes.
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        next = cut;
      }
    }
    out.append(line.substr(0, cut));
    out += '\n';
    if (next == std::string_view::npos) return;
    line.remove_prefix(next);
  }
  out.append(line);
}

}  // namespace

std::string WrapMessageText(const std::string& text, size_t width) {
  if (width == 0) return text;
  std::string out;
  out.reserve(text.size() + text.size() / width + 1);
  std::string_view rest = text;
  for (;;) {
    const size_t end = rest.find('\n');
    WrapLine(rest.substr(0, end), width, out);
    if (end == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(end + 1);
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
  const std::string wrapped = WrapMessageText(text, MessageBoxWidth);
  SDL_Window* owner = MessageBoxOwner();
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), wrapped.c_str(), owner) == 0) return;
  // SDL's own X11 box needs a font a bare X server lacks: ours draws with what the server has.
  if (ShowX11MessageBox(wrapped, caption, kind, owner)) return;
  if (fallback == TMessageBoxFallback::Stderr) ToStderr(line);
}

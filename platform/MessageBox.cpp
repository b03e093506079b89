#include "platform/MessageBox.h"

#include <SDL.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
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

// Set by SIGTERM or SIGINT while a box is shown: the box closes, and later boxes are not shown.
std::atomic<bool> gEndSignalled{false};
// ... and no handler was there to turn it into the loop's quit request.
std::atomic<bool> gSignalUnheard{false};
constexpr int kEndSignals[2] = {SIGTERM, SIGINT};
struct sigaction gBeforeBox[2];

void OnSignalDuringBox(int sig, siginfo_t* info, void* context) {
  const int saved = errno;
  gEndSignalled.store(true);
  // What was there before still hears of it (SDL turns it into the loop's quit request), unless
  // that was the default course, which would end the process before the box could close.
  const struct sigaction& before = gBeforeBox[sig == SIGTERM ? 0 : 1];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
    before.sa_handler(sig);
  } else {
    gSignalUnheard.store(true);
  }
  errno = saved;
}

// While a box is shown, SIGTERM and SIGINT close it: a launcher, a service manager or Ctrl+C in
// a terminal must be able to end a program that waits for a click. A signal the program ignores
// stays ignored.
class TBoxSignalScope {
public:
  TBoxSignalScope() {
    for (int k = 0; k < 2; ++k) {
      struct sigaction current {};
      if (sigaction(kEndSignals[k], nullptr, &current) != 0 ||
          (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN))
        continue;
      struct sigaction action {};
      action.sa_sigaction = OnSignalDuringBox;
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&action.sa_mask);
      gBeforeBox[k] = current;
      if (sigaction(kEndSignals[k], &action, nullptr) == 0) installed_[k] = true;
    }
  }
  ~TBoxSignalScope() {
    for (int k = 0; k < 2; ++k) {
      if (!installed_[k]) continue;
      // A handler that put itself back in place when it ran (SDL's does) stays: it is the one
      // that was there before.
      struct sigaction current {};
      if (sigaction(kEndSignals[k], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
          current.sa_sigaction == OnSignalDuringBox)
        sigaction(kEndSignals[k], &gBeforeBox[k], nullptr);
    }
  }
  TBoxSignalScope(const TBoxSignalScope&) = delete;
  TBoxSignalScope& operator=(const TBoxSignalScope&) = delete;

private:
  bool installed_[2] = {false, false};
};

// Keys and clicks meant for the box (or made while it showed) must not reach the program once
// it goes on: they are dropped from SDL's queue.
void DropInputQueuedMeanwhile() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYMAPCHANGED);
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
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
  // Once a signal asked the program to end, nothing more may wait for a user.
  if (IsHeadless() || gEndSignalled.load()) {
    if (fallback == TMessageBoxFallback::Stderr) ToStderr(line);
    return;
  }
  SDL_Window* owner = MessageBoxOwner();
  TX11BoxResult shown = TX11BoxResult::NotShown;
  {
    const TBoxSignalScope signals;
    shown = ShowX11MessageBox(text, caption, kind, owner, &gEndSignalled);
  }
  if (shown == TX11BoxResult::NotShown) {
    // No X display (another video backend): SDL's box, with the text wrapped as ours is, since
    // messages naming files and settings run long.
    Uint32 flags = kind == TMessageBoxKind::Error     ? SDL_MESSAGEBOX_ERROR
                   : kind == TMessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    const std::string wrapped = WrapMessageText(text, MessageBoxWidth);
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), wrapped.c_str(), owner) != 0) {
      if (fallback == TMessageBoxFallback::Stderr) ToStderr(line);
      return;
    }
  }
  DropInputQueuedMeanwhile();
  // Where no handler took the signal on to the loop as its quit request, the program ends as
  // soon as its loop may. (Where one did, the loop's quit request runs its own course: the
  // editor's autosave, the game's profile.)
  if (shown == TX11BoxResult::Interrupted && gSignalUnheard.load() && HasApplication()) Application().Terminate();
}

bool EndSignalledDuringBox() { return gEndSignalled.load(); }

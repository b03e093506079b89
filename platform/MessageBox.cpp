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
#include <vector>

#include "platform/Application.h"
#include "platform/X11MessageBox.h"

namespace {

// One box at a time: a second (from another thread) waits for the first to close.
std::mutex& BoxMutex() {
  static std::mutex m;
  return m;
}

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
      // Ours already (a box left it behind): saved as "before", it would call itself for good.
      if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnSignalDuringBox) continue;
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

// Presses, motion and text meant for the box (or made while it showed) must not reach the
// program once it goes on: they are dropped from SDL's queue, and so are the releases of keys and
// buttons pressed meanwhile. The releases of what was down before the box stay, so nothing stays
// down in the program. Only the thread that owns SDL's queue may pump it; from another thread
// the main loop goes on reading it meanwhile.
struct TPressedMeanwhile {
  std::vector<bool> keys = std::vector<bool>(SDL_NUM_SCANCODES, false);
  uint32_t buttons = 0;
};

// Called on the queue in its order: 0 drops the event.
int KeepAfterBox(void* userdata, SDL_Event* event) {
  TPressedMeanwhile& pressed = *static_cast<TPressedMeanwhile*>(userdata);
  switch (event->type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    const size_t key = size_t(event->key.keysym.scancode);
    if (key >= pressed.keys.size()) return event->type == SDL_KEYUP;
    if (event->type == SDL_KEYDOWN) {
      pressed.keys[key] = true;
      return 0;
    }
    const bool meanwhile = pressed.keys[key];
    pressed.keys[key] = false;
    return meanwhile ? 0 : 1;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    const uint32_t bit = event->button.button < 32 ? 1u << event->button.button : 0;
    if (event->type == SDL_MOUSEBUTTONDOWN) {
      pressed.buttons |= bit;
      return 0;
    }
    const bool meanwhile = (pressed.buttons & bit) != 0;
    pressed.buttons &= ~bit;
    return meanwhile ? 0 : 1;
  }
  case SDL_TEXTEDITING:
  case SDL_TEXTINPUT:
  case SDL_TEXTEDITING_EXT:
  case SDL_MOUSEMOTION:
  case SDL_MOUSEWHEEL:
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_JOYBUTTONDOWN:
  case SDL_CONTROLLERBUTTONDOWN:
    return 0;
  default:
    return 1;
  }
}

void DropInputQueuedMeanwhile() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !HasApplication() || !Application().IsMainThread()) return;
  SDL_PumpEvents();
  TPressedMeanwhile pressed;
  SDL_FilterEvents(KeepAfterBox, &pressed);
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
  const std::lock_guard box(BoxMutex());
  // A signal that closed the box this one waited for.
  if (gEndSignalled.load()) {
    if (fallback == TMessageBoxFallback::Stderr) ToStderr(line);
    return;
  }
  SDL_Window* owner = MessageBoxOwner();
  TX11BoxResult shown = TX11BoxResult::NotShown;
  std::vector<SDL_Scancode> held;
  {
    const TBoxSignalScope signals;
    shown = ShowX11MessageBox(text, caption, kind, owner, &gEndSignalled, &held);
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
  // Keys still down as the box closes: their repeats go to the program's window now, and were
  // meant for the box. (Named after the queue was read: the box taking the keyboard, reported
  // only now, does not count as the window losing it since.)
  if (!held.empty() && HasApplication()) Application().DropKeyDownsUntilReleased(held);
  // Where no handler took the signal on to the loop as its quit request, the program ends as
  // soon as its loop may. (Where one did, the loop's quit request runs its own course: the
  // editor's autosave, the game's profile.)
  if (shown == TX11BoxResult::Interrupted && gSignalUnheard.load() && HasApplication()) Application().Terminate();
}

bool EndSignalledDuringBox() { return gEndSignalled.load(); }

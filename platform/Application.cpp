#include "platform/Application.h"

#include <unistd.h>

#include <utility>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/ShutdownWatchdog.h"

namespace {

std::unique_ptr<TApplication>& Instance() {
  static std::unique_ptr<TApplication> app;
  return app;
}

// A plain exception for things thrown that are not std::exception.
class EUnknown : public Exception {
public:
  using Exception::Exception;
};

}  // namespace

TApplication& Application() {
  if (!Instance()) Instance() = std::make_unique<TApplication>();
  return *Instance();
}

bool HasApplication() { return static_cast<bool>(Instance()); }

void DestroyApplication() { Instance().reset(); }

// The executable's base name without extension: the title an application has until one is set.
static std::string DefaultTitle() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  std::string name(buf, static_cast<size_t>(n));
  name.erase(0, name.rfind('/') + 1);
  auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

TApplication::TApplication() : title_(DefaultTitle()) {}

TApplication::~TApplication() {
  DestroyMainWindow();
  if (initialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void TApplication::Initialize() {
  if (initialized_) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::string error = SDL_GetError();
    // Headless without a display: fall back to the drivers that need none.
    bool ok = false;
    if (IsHeadless() && !SDL_getenv("SDL_VIDEODRIVER")) {
      for (const char* driver : {"offscreen", "dummy"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
          ok = true;
          break;
        }
      }
    }
    if (!ok) throw EEngineError("TApplication.Initialize: " + error);
  }
  // Without a display SDL falls back to a driver that shows nothing, and the program would run
  // unseen. Only a headless run, or an explicit SDL_VIDEODRIVER, may go without one.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string current = driver ? driver : "";
  if ((current == "offscreen" || current == "dummy") && !IsHeadless() && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw EEngineError(
        "TApplication.Initialize: no display to show the window on (set DISPLAY to an X display, or "
        "ENGINE_HEADLESS=1 to run without one)");
  }
  initialized_ = true;
  mainThread_ = std::this_thread::get_id();
  wakeEvent_ = SDL_RegisterEvents(1);
}

SDL_Window* TApplication::CreateMainWindow(const std::string& caption, int x, int y, int width, int height,
                                           uint32_t flags) {
  if (!initialized_) Initialize();
  if (mainWindow_) throw EEngineError("TApplication.CreateMainWindow: the main window exists already");
  mainWindow_ = SDL_CreateWindow(caption.c_str(), x, y, width, height, flags);
  if (!mainWindow_) throw EEngineError(std::string("TApplication.CreateMainWindow: ") + SDL_GetError());
  ownsMainWindow_ = true;
  return mainWindow_;
}

void TApplication::SetMainWindow(SDL_Window* window) {
  if (window == mainWindow_) return;
  DestroyMainWindow();
  mainWindow_ = window;
}

void TApplication::DestroyMainWindow() {
  if (mainWindow_ && ownsMainWindow_) SDL_DestroyWindow(mainWindow_);
  mainWindow_ = nullptr;
  ownsMainWindow_ = false;
}

int TApplication::AddEventHandler(TEventHandler handler) {
  int id = nextHandlerId_++;
  handlers_.emplace_back(id, std::make_shared<TEventHandler>(std::move(handler)));
  return id;
}

void TApplication::RemoveEventHandler(int id) {
  for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
    if (it->first == id) {
      handlers_.erase(it);
      return;
    }
}

void TApplication::SetQuitOnWindowClose(bool quit) {
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, quit ? "1" : "0");
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wake a loop that sleeps in SDL_WaitEvent (SDL_PushEvent is thread-safe).
  if (initialized_ && wakeEvent_ != static_cast<uint32_t>(-1)) {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }
}

bool TApplication::IsMainThread() const {
  // The id of no thread until Initialize.
  return mainThread_.load() == std::this_thread::get_id();
}

void TApplication::DropKeyDownsUntilReleased(const std::vector<SDL_Scancode>& keys) {
  bool any = false;
  for (SDL_Scancode key : keys)
    if (key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES) {
      heldKeys_[size_t(key)].store(true);
      any = true;
    }
  if (!any) return;
  heldSince_.store(SDL_GetTicks());
  anyHeldKey_.store(true);
}

bool TApplication::DropsHeldKey(const SDL_Event& event) {
  if (!anyHeldKey_.load()) return false;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    const SDL_Scancode key = event.key.keysym.scancode;
    if (key <= SDL_SCANCODE_UNKNOWN || key >= SDL_NUM_SCANCODES || !heldKeys_[size_t(key)].load()) return false;
    // The release goes on: whatever saw the key go down before the box must see it come up.
    if (event.type == SDL_KEYUP) heldKeys_[size_t(key)].store(false);
    return event.type == SDL_KEYDOWN;
  }
  // Losing the keyboard after the box closed (not the box taking it, which SDL may report late):
  // the key-ups may never come here.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
      Sint32(event.window.timestamp - heldSince_.load()) > 0) {
    anyHeldKey_.store(false);
    for (auto& held : heldKeys_) held.store(false);
  }
  return false;
}

void TApplication::HandleException(const std::exception& e) {
  if (onException_) {
    try {
      onException_(e);
      return;
    } catch (const std::exception& inner) {
      // A failing handler must not end the loop: fall back to the box, for both.
      ShowException(inner);
    } catch (...) {
    }
  }
  ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  std::string message = e.what();
  // A full stop ends the text unless it already ends in a character that sorts at or below
  // one (".", a blank, a closing bracket), so "range. " does not become "range. .".
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  ShowMessageBox(message, title_, TMessageBoxKind::Error);
}

template <typename F>
void TApplication::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(EUnknown("Unknown exception"));
  }
}

void TApplication::Dispatch(const SDL_Event& event) {
  if (event.type == wakeEvent_) return;
  if (DropsHeldKey(event)) return;
  bool handled = false;
  if (hook_) Guarded([&] { hook_(event, handled); });
  // The quit request ends the loop even when a hook marked it handled: nothing may make the
  // program deaf to SIGTERM or to closing its window.
  if (event.type == SDL_QUIT) terminated_ = true;
  if (handled) return;
  // A copy: handlers may add or remove handlers while they run.
  std::vector<std::shared_ptr<TEventHandler>> current;
  current.reserve(handlers_.size());
  for (auto& h : handlers_) current.push_back(h.second);
  for (auto& h : current) Guarded([&] { (*h)(event); });
}

void TApplication::CallIdle(bool& done) {
  done = true;
  if (!idle_) return;
  // A copy, so a handler that replaces or removes itself stays alive while it runs.
  TIdleHandler idle = idle_;
  Guarded([&] { idle(done); });
}

void TApplication::ProcessMessages() {
  if (!initialized_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Dispatch(event);
}

void TApplication::Run() {
  if (!initialized_) Initialize();
  // A frame that never comes back must not make the program deaf to SIGTERM.
  struct TWatched {
    TWatched() { ShutdownWatchdogLoopStarted(); }
    ~TWatched() { ShutdownWatchdogLoopReturned(); }
  } watched;
  SDL_Event event;
  while (!terminated_) {
    if (SDL_PollEvent(&event)) {
      Dispatch(event);
      continue;
    }
    bool done = true;
    CallIdle(done);
    if (terminated_ || !done) continue;
    if (SDL_WaitEvent(&event)) Dispatch(event);
  }
}

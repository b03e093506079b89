#pragma once
// The application object: SDL2 initialization, the main window and the event loop.
//
// Loop contract (Run):
//  - each queued event first goes to the message hook, which may mark it handled; an event left
//    unhandled is then dispatched to the event handlers in the order they were added. SDL_QUIT
//    ends the loop (after the current step) whether or not the hook marked it handled;
//  - when the queue is empty the idle handler runs with done = true; a handler that sets
//    done = false is called again as soon as the queue is empty (a game loop); with done left
//    true, or with no idle handler, the loop sleeps until the next event;
//  - Terminate (from any thread) ends the loop after the current step; SIGTERM and SIGINT
//    reach the loop as SDL_QUIT (SDL's own signal handlers), and so does closing the last window
//    unless SetQuitOnWindowClose(false) made that the window's close event alone; when a step
//    never returns, the shutdown watchdog ends the process a few seconds after such a signal
//    (ShutdownWatchdog.h);
//  - an exception escaping the hook, a handler or the idle handler is caught: the exception
//    handler gets it when one is set, otherwise the standard error box shows its message with
//    the application title as caption (headless: stderr and the message-box sink), and the loop
//    goes on.
//  - key-downs of keys named by DropKeyDownsUntilReleased are dropped until their key-up (a key
//    held as a message box closed: its repeats were meant for the box).
// Everything runs on the main thread (the one that ran Initialize), except Terminate,
// DropKeyDownsUntilReleased and IsMainThread.
// With SDL_VIDEODRIVER=offscreen or dummy, or headless (ENGINE_HEADLESS=1) without a display,
// it runs without one; otherwise a missing display makes Initialize raise EEngineError.
#include <SDL.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <array>
#include <string>
#include <thread>
#include <vector>

class TApplication {
public:
  using TMessageHook = std::function<void(const SDL_Event& event, bool& handled)>;
  using TIdleHandler = std::function<void(bool& done)>;
  using TEventHandler = std::function<void(const SDL_Event& event)>;
  using TExceptionHandler = std::function<void(const std::exception& e)>;

  TApplication();
  ~TApplication();  // destroys the main window and shuts SDL down when Initialize ran
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // SDL video and events. Raises EEngineError with SDL's error text on failure.
  void Initialize();
  bool Initialized() const { return initialized_; }

  // The application title: the caption of the standard error box. Until set, the
  // executable's base name without extension.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Creates the main window (one per application; a second call raises EEngineError).
  // x and y may be SDL_WINDOWPOS_CENTERED / SDL_WINDOWPOS_UNDEFINED.
  SDL_Window* CreateMainWindow(const std::string& caption, int x, int y, int width, int height, uint32_t flags);
  SDL_Window* MainWindow() const { return mainWindow_; }
  // Registers a window its creator owns (the main form) as the main window, so message boxes
  // have an owner; null clears it. The application never destroys such a window.
  void SetMainWindow(SDL_Window* window);
  // Destroys a main window made by CreateMainWindow; a registered one is only forgotten.
  void DestroyMainWindow();

  void SetMessageHook(TMessageHook hook) { hook_ = std::move(hook); }
  // An empty function removes the idle handler.
  void SetIdleHandler(TIdleHandler handler) { idle_ = std::move(handler); }
  bool HasIdleHandler() const { return static_cast<bool>(idle_); }
  // Returns an id for RemoveEventHandler. Handlers may be added or removed while dispatching.
  int AddEventHandler(TEventHandler handler);
  void RemoveEventHandler(int id);
  // Whether closing the last window also sends SDL_QUIT (the default). A program that asks
  // before it closes switches it off and handles the window's SDL_WINDOWEVENT_CLOSE; SDL_QUIT
  // then means a signal.
  void SetQuitOnWindowClose(bool quit);
  // Replaces the standard error box for exceptions caught by the loop.
  void SetExceptionHandler(TExceptionHandler handler) { onException_ = std::move(handler); }

  // Runs the loop until Terminate or SDL_QUIT; after a Terminate, also one made before Run,
  // it returns at once (the application object runs its loop once).
  void Run();
  // Handles the events queued now, without the idle handler and without waiting.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // True on the thread that initialised the application (SDL's video and events): the only one
  // that may pump or flush SDL's event queue. False before Initialize.
  bool IsMainThread() const;
  // Key-downs of these keys (a key held while a message box closed) are dropped until the key's
  // key-up arrives, or the main window loses the keyboard after this call (the key-up may then
  // go elsewhere). Any thread.
  void DropKeyDownsUntilReleased(const std::vector<SDL_Scancode>& keys);
  // The exit code the program ends with after its loop (0 unless set). A program that stops on
  // a failure it has reported sets it and then terminates, so it ends through its normal path.
  void SetExitCode(int code) { exitCode_ = code; }
  int ExitCode() const { return exitCode_; }

  // What the loop does with a caught exception: the exception handler, or ShowException.
  void HandleException(const std::exception& e);
  // The standard error box: the message, captioned with the title.
  void ShowException(const std::exception& e);

private:
  void Dispatch(const SDL_Event& event);
  bool DropsHeldKey(const SDL_Event& event);
  void CallIdle(bool& done);
  template <typename F>
  void Guarded(F&& f);

  bool initialized_ = false;
  std::string title_;
  SDL_Window* mainWindow_ = nullptr;
  bool ownsMainWindow_ = false;
  TMessageHook hook_;
  TIdleHandler idle_;
  TExceptionHandler onException_;
  std::vector<std::pair<int, std::shared_ptr<TEventHandler>>> handlers_;
  int nextHandlerId_ = 1;
  std::atomic<bool> terminated_{false};
  std::atomic<int> exitCode_{0};
  uint32_t wakeEvent_ = 0;  // an event type of our own that only wakes the loop
  std::atomic<std::thread::id> mainThread_{};
  std::array<std::atomic<bool>, SDL_NUM_SCANCODES> heldKeys_{};
  std::atomic<bool> anyHeldKey_{false};
  std::atomic<uint32_t> heldSince_{0};  // SDL ticks when the held keys were named
};

// The application object of the process, created on first use.
TApplication& Application();
bool HasApplication();
// Destroys the application object (tests; the programs keep it to the end).
void DestroyApplication();

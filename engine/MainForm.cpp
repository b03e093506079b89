#include "engine/MainForm.h"

#include <SDL.h>

#include <utility>

#include "core/Console.h"
#include "engine/Engine.h"
#include "engine/GLContext.h"
#include "engine/gui/GuiFramework.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

TWindowSettings TWindowSettings::Read(const TIniFile& ini, const std::string& defaultTitle) {
  TWindowSettings s;
  const char* sec = "WindowSettings";
  s.hideCursor = ini.ReadBool(sec, "HideCursor", false);
  s.positionY = ini.ReadInteger(sec, "PositionY", 0);
  s.positionX = ini.ReadInteger(sec, "PositionX", 0);
  s.width = ini.ReadInteger(sec, "Width", 640);
  s.height = ini.ReadInteger(sec, "Height", 480);
  s.title = ini.ReadString(sec, "Title", defaultTitle);
  s.fullscreen = ini.ReadBool(sec, "Fullscreen", false);
  s.fullScreenDisplayFreq = ini.ReadInteger(sec, "FullScreenDisplayFreq", 0);
  s.fullScreenColorDepth = ini.ReadInteger(sec, "FullScreenColorDepth", 0);
  // A negative value means nothing sensible for any of them: it counts as 0, and says so.
  const std::pair<const char*, int*> numbers[] = {
      {"PositionX", &s.positionX}, {"PositionY", &s.positionY},
      {"Width", &s.width}, {"Height", &s.height},
      {"FullScreenDisplayFreq", &s.fullScreenDisplayFreq}, {"FullScreenColorDepth", &s.fullScreenColorDepth}};
  for (const auto& [name, value] : numbers)
    if (*value < 0) {
      ConsoleLog("Engine", Format("WindowSettings: %s=%d is negative, 0 is used", name, *value));
      *value = 0;
    }
  // A window needs a size; nonsense sizes fall back to the defaults instead of failing later.
  if (s.width <= 0 || s.width > 16384) s.width = 640;
  if (s.height <= 0 || s.height > 16384) s.height = 480;
  return s;
}

void ChooseWindowPosition(const TWindowSettings& settings, const std::vector<TScreenRect>& displays, int centred,
                          int& x, int& y) {
  x = settings.positionX > 0 ? settings.positionX : centred;
  y = settings.positionY > 0 ? settings.positionY : centred;
  // Without a list of displays there is nothing to judge the saved position by.
  if ((x == centred && y == centred) || displays.empty()) return;
  // A centred axis lies within the display it is centred on.
  for (const TScreenRect& d : displays) {
    const long left = x == centred ? d.x : x, top = y == centred ? d.y : y;
    const bool overlaps = left < long(d.x) + d.w && left + settings.width > d.x && top < long(d.y) + d.h &&
                          top + settings.height > d.y;
    if (overlaps) return;
  }
  x = y = centred;
}

namespace {
// The user event that carries the form timer's tick to the main thread.
Uint32 TimerEventType() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

Uint32 TimerTick(Uint32 interval, void* param) {
  SDL_Event e{};
  e.type = TimerEventType();
  e.user.windowID = static_cast<Uint32>(reinterpret_cast<uintptr_t>(param));
  SDL_PushEvent(&e);
  return interval;
}
}  // namespace

TMainForm::~TMainForm() {
  StopTimer();
  if (window_ && HasApplication() && Application().MainWindow() == window_) Application().SetMainWindow(nullptr);
  if (window_) SDL_DestroyWindow(window_);
}

void TMainForm::StopTimer() {
  if (timerId_) SDL_RemoveTimer(timerId_);
  timerId_ = 0;
}

void TMainForm::Create(const TWindowSettings& settings) {
  settings_ = settings;
  // Forms belong to the application object: its video layer must be up before the surface
  // format can be set.
  Application().Initialize();
  // The surface format is fixed when the window is made: ask for the engine's (RGBA8, depth 24,
  // stencil 8, no multisampling) now; a multisample format makes the window anew.
  SetGLWindowAttributes(0);
  MakeWindow();
  // The form is the application's main window: message boxes are owned by it, so none can
  // hide behind a full-screen game.
  Application().SetMainWindow(window_);
}

void TMainForm::MakeWindow() {
  std::vector<TScreenRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  int x = 0, y = 0;
  ChooseWindowPosition(settings_, displays, static_cast<int>(SDL_WINDOWPOS_CENTERED), x, y);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  window_ = SDL_CreateWindow(settings_.title.c_str(), x, y, settings_.width, settings_.height, flags);
  if (!window_) throw EEngineError(std::string("TMainForm.Create: ") + SDL_GetError());
  if (settings_.fullscreen) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      mode.w = settings_.width;
      mode.h = settings_.height;
      if (settings_.fullScreenDisplayFreq > 0) mode.refresh_rate = settings_.fullScreenDisplayFreq;
      SDL_SetWindowDisplayMode(window_, &mode);
      displayModeChanged_ = true;
    }
  }
  if (settings_.hideCursor) SDL_ShowCursor(SDL_DISABLE);
}

void TMainForm::RecreateWindow() {
  StopTimer();
  // The new window first: with no GL window left, SDL would unload the GL driver and load it
  // again for the new one.
  SDL_Window* old = window_;
  const bool shown = old && (SDL_GetWindowFlags(old) & SDL_WINDOW_SHOWN) != 0;
  window_ = nullptr;
  try {
    MakeWindow();
  } catch (...) {
    window_ = old;
    throw;
  }
  if (old && Application().MainWindow() == old) Application().SetMainWindow(window_);
  if (old) SDL_DestroyWindow(old);
  // The form stays as visible as it was, with its timer.
  if (shown) Show();
}

void TMainForm::Show() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  // Once a second, like the forms' timer component.
  if (!timerId_ && SDL_InitSubSystem(SDL_INIT_TIMER) == 0) {
    TimerEventType();
    timerId_ = SDL_AddTimer(1000, TimerTick, reinterpret_cast<void*>(static_cast<uintptr_t>(WindowID())));
  }
}

unsigned TMainForm::WindowID() const { return window_ ? SDL_GetWindowID(window_) : 0; }

int TMainForm::ClientWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int TMainForm::ClientHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void TMainForm::SetCaption(const std::string& caption) {
  if (window_) SDL_SetWindowTitle(window_, caption.c_str());
}

std::string TMainForm::Caption() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void TMainForm::HandleEvent(const SDL_Event& event) {
  if (event.type == TimerEventType() && event.user.windowID == WindowID()) {
    Timer();
    return;
  }
  if (event.type == SDL_WINDOWEVENT && event.window.windowID == WindowID() &&
      (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED))
    FormResize();
}

namespace {
TShiftState GuiShiftState() {
  TShiftState shift = 0;
  const SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) shift |= ssLeft;
  if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) shift |= ssRight;
  if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) shift |= ssMiddle;
  return shift;
}

bool GuiButton(Uint8 sdlButton, TMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = TMouseButton::mbLeft; return true;
    case SDL_BUTTON_RIGHT: button = TMouseButton::mbRight; return true;
    case SDL_BUTTON_MIDDLE: button = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}
}  // namespace

void TMainForm::RouteMouseToGui(const SDL_Event& event) {
  TGuiFramework* gui = Engine() ? Engine()->GuiFramework() : nullptr;
  if (!gui || !window_) return;
  // Window points to drawable pixels (they differ on high-density displays).
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const auto px = [&](int x, int y) {
    return TGuiPoint{ww > 0 && dw > 0 ? x * dw / ww : x, wh > 0 && dh > 0 ? y * dh / wh : y};
  };
  TMouseButton button{};
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.windowID != WindowID()) return;
      {
        const TGuiPoint p = px(event.motion.x, event.motion.y);
        gui->MouseMove(GuiShiftState(), p.x, p.y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != WindowID() || !GuiButton(event.button.button, button)) return;
      {
        const TGuiPoint p = px(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN)
          gui->MouseDown(button, GuiShiftState(), p.x, p.y);
        else
          gui->MouseUp(button, GuiShiftState(), p.x, p.y);
      }
      break;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.windowID != WindowID()) return;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      bool handled = false;
      gui->MouseWheel(GuiShiftState(), delta * 120, px(x, y), handled);  // 120 per notch
      break;
    }
    default:
      break;
  }
}

void TMainForm::FormResize() {
  if (Engine()) Engine()->UpdateViewport();
}

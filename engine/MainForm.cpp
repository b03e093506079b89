#include "engine/MainForm.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <utility>

#include "core/Console.h"
#include "core/SettingsReader.h"
#include "engine/Engine.h"
#include "engine/GLContext.h"
#include "engine/gui/GuiFramework.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/DataError.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

TWindowSettings TWindowSettings::Read(const TIniFile& ini, const std::string& defaultTitle) {
  TWindowSettings s;
  const char* sec = "WindowSettings";
  // Every value the player may have mistyped is named with its file, section and key, as in
  // the engine's settings: in the log, or in a box for the window's size, which the player sees
  // go wrong.
  const TSettingsReader reader(ini, "");
  s.hideCursor = reader.Bool(sec, "HideCursor", false);
  s.title = ini.ReadString(sec, "Title", defaultTitle);
  s.fullscreen = reader.Bool(sec, "Fullscreen", false);
  // A negative value means nothing sensible for any of them: it counts as 0, and says so.
  const std::pair<const char*, int*> numbers[] = {{"PositionX", &s.positionX},
                                                  {"PositionY", &s.positionY},
                                                  {"FullScreenDisplayFreq", &s.fullScreenDisplayFreq},
                                                  {"FullScreenColorDepth", &s.fullScreenColorDepth}};
  for (const auto& [name, value] : numbers) {
    int64_t written = 0;
    const std::string text = EscapedText(reader.Text(sec, name));
    switch (reader.WholeNumber(sec, name, written)) {
    case TSettingsReader::TWritten::Missing:
      break;
    case TSettingsReader::TWritten::Unreadable:
      reader.Warn(sec, name, Format("\"%s\" is not a whole number; 0 is used", text.c_str()));
      break;
    case TSettingsReader::TWritten::Read:
      if (written < 0)
        reader.Warn(sec, name, Format("%s is negative, 0 is used", text.c_str()));
      else if (written > std::numeric_limits<int32_t>::max())
        reader.Warn(sec, name, Format("%s is too large, 0 is used", text.c_str()));
      else
        *value = int(written);
      break;
    }
  }
  // A window needs a size: one below 1 pixel (or beyond any display), or text that is no
  // number, is refused, the player is told, and the default is used.
  const struct {
    const char* name;
    int* value;
    int fallback;
  } sizes[] = {{"Width", &s.width, 640}, {"Height", &s.height, 480}};
  for (const auto& size : sizes) {
    int64_t written = 0;
    const TSettingsReader::TWritten kind = reader.WholeNumber(sec, size.name, written);
    if (kind == TSettingsReader::TWritten::Missing) continue;
    if (kind == TSettingsReader::TWritten::Read && written >= 1 && written <= 16384) {
      *size.value = int(written);
      continue;
    }
    const std::string text = EscapedText(reader.Text(sec, size.name));
    const std::string problem =
        kind == TSettingsReader::TWritten::Unreadable
            ? Format("\"%s\" is not a whole number (a window needs 1 to 16384 pixels); %d is used", text.c_str(),
                     size.fallback)
            : Format("%s is refused (a window needs 1 to 16384 pixels); %d is used", text.c_str(), size.fallback);
    // Named with its file, as the other settings are, so the player knows which file to mend.
    ShowMessageBox(IniValueError(ini, sec, size.name, problem), "Window settings", TMessageBoxKind::Warning);
  }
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

// ---- Full screen ----------------------------------------------------------------------------

TDisplayMode FullScreenRequest(const TWindowSettings& settings, const TDisplayMode& desktop) {
  TDisplayMode m;
  m.width = settings.width;
  m.height = settings.height;
  m.refreshRate = settings.fullScreenDisplayFreq > 0 ? settings.fullScreenDisplayFreq : desktop.refreshRate;
  m.bitsPerPixel = settings.fullScreenColorDepth > 0 ? settings.fullScreenColorDepth : desktop.bitsPerPixel;
  return m;
}

namespace {
// 24-bit modes are stored in 32 bits: to the player both are "true colour".
int DepthClass(int bits) { return bits == 32 ? 24 : bits; }
}  // namespace

bool ClosestDisplayMode(const TDisplayMode& wanted, const std::vector<TDisplayMode>& modes, TDisplayMode& closest) {
  if (modes.empty()) return false;
  const auto area = [](const TDisplayMode& m) { return static_cast<long long>(m.width) * m.height; };
  const auto fits = [&](const TDisplayMode& m) { return m.width >= wanted.width && m.height >= wanted.height; };
  const bool anyFits = std::any_of(modes.begin(), modes.end(), fits);
  // Ranks within a size: the wanted depth, then the wanted rate, then the faster.
  const auto rank = [&](const TDisplayMode& m) {
    return std::make_tuple(DepthClass(m.bitsPerPixel) == DepthClass(wanted.bitsPerPixel),
                           m.refreshRate == wanted.refreshRate, m.refreshRate);
  };
  const TDisplayMode* best = nullptr;
  for (const TDisplayMode& m : modes) {
    if (anyFits && !fits(m)) continue;
    if (!best) {
      best = &m;
      continue;
    }
    // At least as large: the smallest; none is: the largest.
    const long long a = area(m), b = area(*best);
    if (anyFits ? a < b : a > b)
      best = &m;
    else if (a == b && m.width == best->width && rank(m) > rank(*best))
      best = &m;
  }
  closest = *best;
  return true;
}

namespace {
// The form whose full-screen start changed the display mode, and whether it did: the mode is
// put back through it even when the program ends without freeing the form.
SDL_Window* gFullScreenWindow = nullptr;
bool gDisplayModeChanged = false;
}  // namespace

bool DisplayModeChanged() { return gDisplayModeChanged; }

void RestoreDisplayMode() {
  if (!gDisplayModeChanged) return;
  gDisplayModeChanged = false;
  // Leaving full screen puts the desktop mode back.
  if (gFullScreenWindow && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetWindowFullscreen(gFullScreenWindow, 0);
  gFullScreenWindow = nullptr;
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
  if (window_ && window_ == gFullScreenWindow) RestoreDisplayMode();
  if (cursorHidden_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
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
  if (settings_.fullscreen) EnterFullScreenMode();
  if (settings_.hideCursor) {
    SDL_ShowCursor(SDL_DISABLE);
    cursorHidden_ = true;
  }
}

void TMainForm::EnterFullScreenMode() {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) {
    ConsoleLog("Engine", std::string("Full screen: no desktop mode: ") + SDL_GetError());
    return;
  }
  const auto plain = [](const SDL_DisplayMode& m) {
    return TDisplayMode{m.w, m.h, m.refresh_rate, static_cast<int>(SDL_BITSPERPIXEL(m.format))};
  };
  std::vector<TDisplayMode> modes;
  std::vector<SDL_DisplayMode> sdlModes;
  for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
    sdlModes.push_back(m);
    modes.push_back(plain(m));
  }
  const TDisplayMode wanted = FullScreenRequest(settings_, plain(desktop));
  TDisplayMode closest;
  SDL_DisplayMode mode = desktop;
  if (ClosestDisplayMode(wanted, modes, closest)) {
    for (const SDL_DisplayMode& m : sdlModes)
      if (plain(m).width == closest.width && plain(m).height == closest.height &&
          plain(m).refreshRate == closest.refreshRate && plain(m).bitsPerPixel == closest.bitsPerPixel) {
        mode = m;
        break;
      }
  }
  if (SDL_SetWindowDisplayMode(window_, &mode) != 0) {
    ConsoleLog("Engine", std::string("Full screen: the display mode was not set: ") + SDL_GetError());
    return;
  }
  ConsoleLog("Engine", Format("Full screen: %dx%d, %d bits, %d Hz", mode.w, mode.h,
                              static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate));
  gFullScreenWindow = window_;
  if (!gDisplayModeChanged) {
    // exit() from anywhere still puts the desktop back.
    static const bool registered = std::atexit([] { RestoreDisplayMode(); }) == 0;
    (void)registered;
  }
  gDisplayModeChanged = true;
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

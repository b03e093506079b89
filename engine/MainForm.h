#pragma once
// The main window form on which the engine renders: an SDL window with an OpenGL surface,
// set up from the `WindowSettings` section of "System.ini". The game window and the tools'
// render window derive from it and add their own event handling.
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;
class TIniFile;

struct TWindowSettings {
  bool hideCursor = false;
  int positionX = 0;  // applied only when above 0; the window is centred otherwise
  int positionY = 0;
  int width = 640;
  int height = 480;
  std::string title;
  bool fullscreen = false;
  int fullScreenDisplayFreq = 0;  // 0 keeps the current refresh rate
  int fullScreenColorDepth = 0;   // 0 keeps the current depth

  // Reads the section; missing keys keep the defaults above, the title defaults to defaultTitle.
  static TWindowSettings Read(const TIniFile& ini, const std::string& defaultTitle);
};

// A display's area in the desktop's coordinates.
struct TScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the window is made: each saved coordinate above 0 is kept, any other is centred; a
// saved position that would put the window outside every display (a display since removed, a
// hand-edited file) is centred as a whole. Centred axes come back as `centred`. Without a list
// of displays the saved position is kept.
void ChooseWindowPosition(const TWindowSettings& settings, const std::vector<TScreenRect>& displays, int centred,
                          int& x, int& y);

// ---- Full screen ----------------------------------------------------------------------------
// A full-screen start switches the display to the listed mode closest to the window's size
// (with the settings' refresh rate and depth where given, else the desktop's); the desktop
// mode comes back when the form goes, at the program's end and on exit().
struct TDisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;   // Hz; 0 unknown
  int bitsPerPixel = 0;  // 0 unknown
};

// What a full-screen start asks for.
TDisplayMode FullScreenRequest(const TWindowSettings& settings, const TDisplayMode& desktop);
// The nearest listed mode: the smallest at least as large as wanted, else the largest; among
// modes of that size one of the wanted depth (24 and 32 bits count as one), then of the wanted
// refresh rate, then the fastest. False for an empty list.
bool ClosestDisplayMode(const TDisplayMode& wanted, const std::vector<TDisplayMode>& modes, TDisplayMode& closest);
// True from a full-screen start until the desktop mode is back.
bool DisplayModeChanged();
// Back to the desktop mode; nothing when it was not changed. Safe to call more than once.
void RestoreDisplayMode();

class TMainForm {
public:
  TMainForm() = default;
  virtual ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Creates the window (hidden) from the settings.
  void Create(const TWindowSettings& settings);
  // Makes the window anew with the same geometry (the pixel format is fixed per window).
  void RecreateWindow();
  void Show();

  SDL_Window* Window() const { return window_; }
  unsigned WindowID() const;
  int ClientWidth() const;
  int ClientHeight() const;
  const TWindowSettings& Settings() const { return settings_; }
  void SetCaption(const std::string& caption);
  std::string Caption() const;

  // Events of this window after the message hook has seen them.
  virtual void HandleEvent(const SDL_Event& event);
  // Called about once per second by the application's timer.
  virtual void Timer() {}

protected:
  virtual void FormResize();
  // Mouse motion, buttons and the wheel of this window to the engine's GUI framework, in
  // drawable pixels (the GL viewport's scale).
  void RouteMouseToGui(const SDL_Event& event);

private:
  void MakeWindow();
  void EnterFullScreenMode();
  void StopTimer();
  TWindowSettings settings_;
  int timerId_ = 0;
  SDL_Window* window_ = nullptr;
  bool cursorHidden_ = false;
};

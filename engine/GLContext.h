#pragma once
// The OpenGL context of the main window: double-buffered 8-bit RGBA, 24-bit depth, 8-bit
// stencil, compatibility profile, optional multisampling. The choice rules are plain
// functions so they can be checked without a driver.
#include <memory>
#include <string>
#include <vector>

#include "platform/GLCaps.h"

struct SDL_Window;
class TIniFile;

// Reads major and minor from a GL version text such as "4.5 (Compatibility Profile) Mesa 22.3.6":
// the leading digits of the first two dot-separated fields. False when either has no digit.
bool ParseGLVersion(const std::string& text, int& major, int& minor);

// Versions 1.0 and 1.1 are refused; anything else, including an unreadable text (then
// read as minor 2), is accepted.
inline bool GLVersionSupported(int major, int minor) { return !(major == 1 && minor < 2); }

// The sample count for a wanted count: from the largest supported count down to the second,
// the first not greater than the wanted one; otherwise the smallest. `supported` is rising.
int ChooseMultisampleCount(const std::vector<int>& supported, int wanted);

// Sets the SDL attributes for the main window's pixel format (call before creating a window).
void SetGLWindowAttributes(int samples);

// The sample counts, 0 to 31, for which a window with a context can be made.
std::vector<int> ProbeMultisampleCounts();

// What the engine makes of the offered capabilities and the "ObjectRenderer" keys of
// "Engine.ini": each switchable flag stays on only when offered and its key (default per
// flag) is true; the swap interval follows WaitVerticalBlank (default 1) when the driver has
// swap control; the slow-hardware warning is due without shader objects, with
// UseSimpleShaders, or with no render-to-texture path left.
struct TGLCapabilitySetup {
  TGLCaps caps;
  std::vector<std::string> enabledLines;  // "<extension> enabled", in the switches' order
  int swapInterval = -1;                  // -1: no swap control, leave it
  bool slowHardware = false;
};
TGLCapabilitySetup SetUpGLCapabilities(const TGLCaps& offered, const TIniFile& engineIni);
// "ObjectRenderer" AntiAliasing: the samples wanted, 0 (default) to 32; another number raises
// EEngineError naming the file, section and key (core/SettingsReader.h).
int AntiAliasingSetting(const TIniFile& engineIni);
// "ObjectRenderer" UseSimpleShaders (default 0).
bool UseSimpleShadersSetting(const TIniFile& engineIni);

class TGLContext {
public:
  // Creates a context on the window and makes it current; throws EEngineError on failure.
  explicit TGLContext(SDL_Window* window);
  ~TGLContext();
  TGLContext(const TGLContext&) = delete;
  TGLContext& operator=(const TGLContext&) = delete;

  bool MakeCurrent();
  void Swap();
  void SetSwapInterval(int interval);
  SDL_Window* Window() const { return window_; }

private:
  SDL_Window* window_;
  void* context_;
};

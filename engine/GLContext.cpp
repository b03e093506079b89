/*
 * Sets up the window's GL: version parsing, sample-count choice and the capability switches work
 * on plain values, while the other functions call SDL. Attributes must be set before a window is
 * made, so probing sets them for each count and ends by putting them back to no multisampling.
 */
#include "engine/GLContext.h"

#include <SDL.h>
#include <cctype>

#include "core/Console.h"
#include "core/SettingsReader.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

// Skips leading spaces, then reads at most six digits, so the value cannot overflow an int. False
// when no digit follows the spaces.
static bool LeadingInt(const std::string& field, int& value) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  size_t start = i;
  long v = 0;
  while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])) && i - start < 6) {
    v = v * 10 + (field[i] - '0');
    ++i;
  }
  if (i == start) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseGLVersion(const std::string& text, int& major, int& minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  // For "4.5 (Compatibility Profile) Mesa 22.3.6" the minor field runs up to the next dot, "5
  // (Compatibility Profile) Mesa 22", and its leading digits give 5. Without a second dot it runs
  // to the end.
  size_t next = text.find('.', dot + 1);
  std::string minorField =
      text.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  int ma = 0, mi = 0;
  if (!LeadingInt(text.substr(0, dot), ma) || !LeadingInt(minorField, mi)) return false;
  major = ma;
  minor = mi;
  return true;
}

int ChooseMultisampleCount(const std::vector<int>& supported, int wanted) {
  if (supported.empty()) return 0;
  // Walks down from the largest entry to index 1, and index 0 is the fallback. With {0, 2, 4, 8}
  // and wanted 6 it returns 4; with wanted -1 it returns 0. A one-entry list skips the loop.
  for (size_t i = supported.size() - 1; i >= 1; --i)
    if (supported[i] <= wanted) return supported[i];
  return supported.front();
}

void SetGLWindowAttributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

std::vector<int> ProbeMultisampleCounts() {
  std::vector<int> counts;
  // Each count gets its own hidden 16x16 window, because the pixel format is fixed when a window
  // is made. A count is kept only when a context can also be created on that window.
  for (int n = 0; n < 32; ++n) {
    SetGLWindowAttributes(n);
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) continue;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (c) {
      counts.push_back(n);
      SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
  }
  SetGLWindowAttributes(0);
  return counts;
}

int AntiAliasingSetting(const TIniFile& engineIni) {
  return TSettingsReader(engineIni, "TEngine.CreateGLContext").Integer("ObjectRenderer", "AntiAliasing", 0, 0, 32);
}

bool UseSimpleShadersSetting(const TIniFile& engineIni) {
  return TSettingsReader(engineIni, "TEngine.CheckGLCapabilities").Bool("ObjectRenderer", "UseSimpleShaders", false);
}

TGLContext::TGLContext(SDL_Window* window) : window_(window), context_(nullptr) {
  context_ = SDL_GL_CreateContext(window);
  if (!context_) {
    // The driver's own reason goes to the log; the error keeps its fixed text.
    ConsoleLog("Engine", std::string("SDL_GL_CreateContext: ") + SDL_GetError());
    throw EEngineError("TEngine.CreateGLContext: Unable to find an acceptable pixel format. ");
  }
}

TGLContext::~TGLContext() {
  if (context_) {
    // Releases the context from the window before deleting it, so the window is not left with a
    // deleted context current.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
}

bool TGLContext::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void TGLContext::Swap() { SDL_GL_SwapWindow(window_); }

void TGLContext::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

TGLCapabilitySetup SetUpGLCapabilities(const TGLCaps& offered, const TIniFile& engineIni) {
  TGLCapabilitySetup setup;
  setup.caps = offered;
  TGLCaps& caps = setup.caps;
  const TSettingsReader settings(engineIni, "TEngine.CheckGLCapabilities");
  if (caps.EXT_swap_control) setup.swapInterval = settings.Bool("ObjectRenderer", "WaitVerticalBlank", true) ? 1 : 0;
  struct Switch {
    const char* name;
    bool def;
    bool* flag;
  };
  const Switch switches[] = {
      {"GL_ARB_vertex_buffer_object", false, &caps.ARB_vertex_buffer_object},
      {"GL_EXT_compiled_vertex_array", false, &caps.EXT_compiled_vertex_array},
      {"GL_ARB_texture_compression", false, &caps.ARB_texture_compression},
      {"GL_EXT_texture_filter_anisotropic", true, &caps.EXT_texture_filter_anisotropic},
      {"WGL_ARB_render_texture", true, &caps.ARB_render_texture},
      {"GL_EXT_framebuffer_object", true, &caps.EXT_framebuffer_object},
  };
  for (const Switch& s : switches) {
    *s.flag = *s.flag && settings.Bool("ObjectRenderer", s.name, s.def);
    if (*s.flag) setup.enabledLines.push_back(std::string(s.name) + " enabled");
  }
  // Uses the flags after the switches, so a render-to-texture path turned off by its key counts as
  // missing here.
  setup.slowHardware = !caps.ARB_shader_objects || UseSimpleShadersSetting(engineIni) ||
                       (!caps.ARB_render_texture && !caps.EXT_framebuffer_object);
  return setup;
}

#include "devel/ImGuiLayer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>

#include "core/Console.h"
#include "devel/ImGuiDialogs.h"

namespace {

TImGuiLayer* gLayer = nullptr;

bool IsPress(Uint32 type) { return type == SDL_KEYDOWN || type == SDL_MOUSEBUTTONDOWN; }

}  // namespace

TImGuiLayer* ImGuiLayer() { return gLayer; }

// ---- TInputRouter ------------------------------------------------------------------------

bool TInputRouter::Forward(const SDL_Event& event, bool imguiWantsMouse, bool imguiWantsKeyboard) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int key = int(event.key.keysym.scancode);
      if (IsPress(event.type)) {
        if (imguiWantsKeyboard) return false;
        keys_.insert(key);
        return true;
      }
      return keys_.erase(key) > 0;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = int(event.button.button);
      if (IsPress(event.type)) {
        if (imguiWantsMouse) return false;
        buttons_.insert(button);
        return true;
      }
      return buttons_.erase(button) > 0;
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return !imguiWantsKeyboard;
    case SDL_MOUSEWHEEL: return !imguiWantsMouse;
    case SDL_WINDOWEVENT:
      // The engine forgets every held key on losing the focus; so do we.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Clear();
      return true;
    default: return true;
  }
}

void TInputRouter::Clear() {
  keys_.clear();
  buttons_.clear();
}

// ---- TImGuiLayer -------------------------------------------------------------------------

TImGuiLayer::TImGuiLayer(SDL_Window* window) : window_(window) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  // The windows' layout lives in the tools' own settings, not in a file of ImGui's.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  if (previous) ImGui::SetCurrentContext(previous);
  dialogs_ = std::make_unique<TImGuiDialogs>(window_, context_);
  gLayer = this;
  SetToolWindowHost(this);
}

TImGuiLayer::~TImGuiLayer() {
  if (ToolWindowHost() == this) SetToolWindowHost(nullptr);
  if (gLayer == this) gLayer = nullptr;
  dialogs_.reset();
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

bool TImGuiLayer::Route(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  return router_.Forward(event, io.WantCaptureMouse || dialogs_->Asking(),
                         io.WantCaptureKeyboard || dialogs_->Asking());
}

bool TImGuiLayer::WantsKeyboard() const {
  return dialogs_->Asking() || (context_ && context_->IO.WantCaptureKeyboard);
}

bool TImGuiLayer::WantsMouse() const { return dialogs_->Asking() || (context_ && context_->IO.WantCaptureMouse); }

void TImGuiLayer::Render() {
  if (inFrame_ || dialogs_->Asking()) return;
  ImGui::SetCurrentContext(context_);
  // The editor hides the cursor while it holds the mouse for a drag: ImGui must not show it.
  ImGuiIO& io = ImGui::GetIO();
  if (SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE)
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  else
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (onNewFrame) onNewFrame();
  ImGui::NewFrame();
  inFrame_ = true;
  // A window may remove itself (or another) while drawing.
  const std::vector<IToolWindow*> windows = windows_;
  for (IToolWindow* window : windows) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end() || !window->Visible()) continue;
    try {
      window->Draw();
    } catch (const std::exception& error) {
      // The window's Begin/End pairs are closed for it; the other windows still draw.
      ImGui::ErrorCheckEndFrameRecover(nullptr);
      ConsoleLog("Tools", window->Title() + ": " + error.what());
    }
  }
  ImGui::Render();
  inFrame_ = false;
  TImGuiDrawState state;
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

void TImGuiLayer::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

bool TImGuiLayer::RunPosted() {
  if (posted_.empty()) return false;
  std::vector<std::function<void()>> actions;
  actions.swap(posted_);
  for (const auto& action : actions) action();
  return true;
}

void TImGuiLayer::AddToolWindow(IToolWindow* window) {
  if (window && std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void TImGuiLayer::RemoveToolWindow(IToolWindow* window) { std::erase(windows_, window); }

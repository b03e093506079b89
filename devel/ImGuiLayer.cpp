#include "devel/ImGuiLayer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <iterator>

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
        if (imguiWantsMouse) {
          imguiButtons_.insert(button);
          return false;
        }
        buttons_.insert(button);
        return true;
      }
      imguiButtons_.erase(button);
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
  imguiButtons_.clear();
}

bool ToolWindowAt(const ImGuiContext& g, float x, float y) {
  for (const ImGuiWindow* window : g.Windows) {
    if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    ImRect bounds = window->OuterRectClipped;
    const bool resizable =
        !(window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize));
    bounds.Expand(resizable ? g.WindowsHoverPadding : g.Style.TouchExtraPadding);
    if (bounds.Contains(ImVec2(x, y))) return true;
  }
  return false;
}

void KeepTitleBarsInView() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImVec2 display = g.IO.DisplaySize;
  for (ImGuiWindow* window : g.Windows) {
    if (!window->WasActive || window->Hidden ||
        (window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
      continue;
    // The whole title bar when the window is narrower than the display, else its left part.
    ImVec2 pos = window->Pos;
    pos.x = std::max(0.0f, std::min(pos.x, display.x - window->Size.x));
    pos.y = std::max(0.0f, std::min(pos.y, display.y - window->TitleBarHeight()));
    if (pos.x != window->Pos.x || pos.y != window->Pos.y) ImGui::SetWindowPos(window, pos);
  }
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
  // A question stands over the tool's frame as it is: the engine draws it once more for it.
  dialogs_->drawBehind = [this] {
    TEngine* engine = Engine();
    if (!engine || !engine->HasGL() || !engine->Scene()) return;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    still_ = true;
    struct TEnd {
      bool& still;
      ~TEnd() { still = false; }
    } end{still_};
    engine->Render(true);
  };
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
  if (event.type == SDL_MOUSEMOTION) {
    hasPointer_ = true;
    pointerX_ = float(event.motion.x);
    pointerY_ = float(event.motion.y);
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    hasPointer_ = true;
    pointerX_ = float(event.button.x);
    pointerY_ = float(event.button.y);
  }
  // Esc first closes an open pop-up list; only a second Esc reaches the tool (which may leave).
  if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !dialogs_->Asking() &&
      (closePopups_ || !context_->OpenPopupStack.empty())) {
    closePopups_ = true;
    return false;
  }
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  return router_.Forward(event, WantsMouse(), io.WantCaptureKeyboard || dialogs_->Asking());
}

bool TImGuiLayer::WantsKeyboard() const {
  return dialogs_->Asking() || (context_ && context_->IO.WantCaptureKeyboard);
}

bool TImGuiLayer::WantsMouse() const {
  if (dialogs_->Asking()) return true;
  if (router_.EngineHoldsMouse()) return false;
  return router_.ImGuiHoldsMouse() || !context_->OpenPopupStack.empty() ||
         (hasPointer_ && ToolWindowAt(*context_, pointerX_, pointerY_));
}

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
  // Over the window the pointer is where the window's own events put it, as the engine reads
  // it; the backend's global query can lag behind injected motion.
  if (SDL_GetMouseFocus() == window_) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    io.MousePos = ImVec2(float(x), float(y));
  }
  if (still_) {
    // A picture only: nothing under the pointer is hovered or clicked.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  } else if (onNewFrame) {
    onNewFrame();
  }
  ImGui::NewFrame();
  inFrame_ = true;
  // The pointer as this frame found it, until the next window event moves it.
  hasPointer_ = ImGui::IsMousePosValid(&io.MousePos);
  pointerX_ = io.MousePos.x;
  pointerY_ = io.MousePos.y;
  if (closePopups_) ImGui::ClosePopupToLevel(0, true);
  closePopups_ = false;
  KeepTitleBarsInView();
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

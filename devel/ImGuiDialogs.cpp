#include "devel/ImGuiDialogs.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "core/Console.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "platform/MessageBox.h"

TImGuiDialogs::TImGuiDialogs(SDL_Window* window) : window_(window) {}

TImGuiDialogs::~TImGuiDialogs() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

void TImGuiDialogs::Start() {
  if (context_) return;
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().IniFilename = nullptr;  // no layout file next to the program
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
}

bool TImGuiDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!onFrame && IsHeadless()) {
    ConsoleLog("Dialogs", caption + prompt + ": nobody to ask, cancelled");
    return false;
  }
  Start();
  ImGui::SetCurrentContext(context_);
  {
    // Keys and buttons released while no dialog was up never reached ImGui: start clean, or
    // an Enter still "held" from the last answer would not answer this one.
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    io.ClearInputCharacters();
  }
  std::array<char, 256> text{};
  std::copy_n(value.begin(), std::min(value.size(), text.size() - 1), text.begin());

  bool ok = false, finished = false, quit = false;
  asking_ = true;
  glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
  for (int frame = 0; !finished; ++frame) {
    if (onFrame) onFrame(frame);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) quit = finished = true;
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::Begin(caption.c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(prompt.c_str());
    if (frame == 0) ImGui::SetKeyboardFocusHere();
    if (ImGui::InputText("##answer", text.data(), text.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll))
      ok = finished = true;
    if (ImGui::Button("OK")) ok = finished = true;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) finished = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
      ok = false;
      finished = true;
    }
    ImGui::End();
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    if (onDrawn) onDrawn(frame);
    SDL_GL_SwapWindow(window_);
  }
  glPopAttrib();
  asking_ = false;
  // The program was asked to end while the dialog was up: the main loop must see it too.
  if (quit) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
  // Key releases went to the dialog: nothing may stay held in the input manager.
  if (Root()) {
    TInputMessage release;
    release.kind = TInputMessageKind::FocusLost;
    Root()->InputManager().ProcessInput(release);
  }
  if (ok) value = text.data();
  return ok;
}

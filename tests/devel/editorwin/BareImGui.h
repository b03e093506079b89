#pragma once
// An ImGui context without a renderer, for drawing the editor's windows frame by frame with the
// mouse and the keyboard the test chooses.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

struct TBareImGui {
  explicit TBareImGui(float width = 1024, float height = 768) {
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    // Keys the tests press, as a platform backend would map them.
    io.KeyMap[ImGuiKey_Enter] = 13;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~TBareImGui() { ImGui::DestroyContext(context); }
  TBareImGui(const TBareImGui&) = delete;
  TBareImGui& operator=(const TBareImGui&) = delete;

  // One frame: the mouse where the test put it, the typed characters, then draw().
  void Frame() {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    io.KeysDown[13] = enter;
    for (char c : typed) io.AddInputCharacter(static_cast<unsigned>(static_cast<unsigned char>(c)));
    typed.clear();
    ImGui::NewFrame();
    if (draw) draw();
    ImGui::Render();
  }
  // Hover, press and release at a point, a frame each.
  void Click(const ImVec2& at) {
    mouse = at;
    Frame();
    down = true;
    Frame();
    down = false;
    Frame();
  }
  void Type(const std::string& text) {
    typed = text;
    Frame();
  }
  void PressEnter() {
    enter = true;
    Frame();
    enter = false;
    Frame();
  }
  // The item under the mouse after a frame with the mouse at `at`.
  ImGuiID HoveredAt(const ImVec2& at) {
    mouse = at;
    Frame();
    return GImGui->HoveredId;
  }
  // A point over the item `id` inside the rectangle, scanning in steps; (-1, -1) when none.
  ImVec2 Find(ImGuiID id, const ImRect& area, float step = 3.0f) {
    for (float y = area.Min.y; y < area.Max.y; y += step)
      for (float x = area.Min.x; x < area.Max.x; x += step)
        if (HoveredAt(ImVec2(x, y)) == id) return ImVec2(x, y);
    return ImVec2(-1, -1);
  }

  ImGuiContext* context;
  std::function<void()> draw;
  ImVec2 mouse{-100, -100};
  bool down = false, enter = false;
  std::string typed;
};

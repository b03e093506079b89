#include "devel/TuningWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Console.h"
#include "platform/Application.h"

uint8_t ColorChannelByte(float channel) {
  if (!std::isfinite(channel)) return 0;
  return static_cast<uint8_t>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

std::array<uint8_t, 3> ColorBytes(const TColorRGBA& color) {
  return {ColorChannelByte(color.r), ColorChannelByte(color.g), ColorChannelByte(color.b)};
}

TTuningWindow::~TTuningWindow() {
  if (host_ && ToolWindowHost() == host_) host_->RemoveToolWindow(this);
}

void TTuningWindow::Show() {
  visible_ = true;
  IToolWindowHost* host = ToolWindowHost();
  if (!host || host == host_) return;
  host->AddToolWindow(this);
  host_ = host;
}

void TTuningWindow::RunAction(const std::function<void()>& action) {
  try {
    action();
    lastError_.clear();
  } catch (const std::exception& e) {
    lastError_ = e.what();
    ConsoleLog(Title(), lastError_);
    if (HasApplication()) Application().ShowException(e);
  }
}

bool TTuningWindow::ColorPanel(const char* id, const std::array<uint8_t, 3>& panel, float width, float height,
                               TColorRGBA& chosen) {
  const ImVec4 shown(panel[0] / 255.0f, panel[1] / 255.0f, panel[2] / 255.0f, 1.0f);
  ImGui::PushID(id);
  if (ImGui::ColorButton(id, shown, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                         ImVec2(width, height))) {
    dialogColor_[0] = shown.x;
    dialogColor_[1] = shown.y;
    dialogColor_[2] = shown.z;
    ImGui::OpenPopup("Color");
  }
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  bool ok = false;
  if (ImGui::BeginPopupModal("Color", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::ColorPicker3("##picker", dialogColor_, ImGuiColorEditFlags_NoAlpha);
    if (ImGui::Button("OK", ImVec2(80, 0))) {
      chosen = {dialogColor_[0], dialogColor_[1], dialogColor_[2], 1.0f};
      ok = true;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return ok;
}

void TTuningWindow::BeginWindow(float width) {
  width_ = width;
  open_ = true;
  ImGui::SetNextWindowContentSize(ImVec2(width, 0));
  ImGui::Begin(Title().c_str(), &open_,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize);
}

void TTuningWindow::EndWindow() {
  ImGui::Separator();
  if (ImGui::Button("Reset", ImVec2(80, 0))) PressReset();
  ImGui::SameLine();
  if (ImGui::Button("Save", ImVec2(80, 0))) PressSave();
  if (!lastError_.empty()) {
    ImGui::PushTextWrapPos(width_);
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", lastError_.c_str());
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  if (!open_) visible_ = false;
}

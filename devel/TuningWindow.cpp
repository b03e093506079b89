#include "devel/TuningWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Console.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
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

void TTuningWindow::ColorPanel(const char* caption, const std::array<uint8_t, 3>& panel, float width, float height,
                               std::function<void(const TColorRGBA&)> chosen) {
  const ImVec4 shown(panel[0] / 255.0f, panel[1] / 255.0f, panel[2] / 255.0f, 1.0f);
  const bool clicked = ImGui::ColorButton(caption, shown, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                                          ImVec2(width, height));
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  TImGuiLayer* layer = ImGuiLayer();
  if (!clicked || !layer) return;
  layer->Post([this, title = std::string(caption), shown, chosen = std::move(chosen)] {
    IToolDialogs* dialogs = ToolDialogs();
    float rgb[3] = {shown.x, shown.y, shown.z};
    if (dialogs && dialogs->ChooseColour(title, rgb)) RunAction([&] { chosen({rgb[0], rgb[1], rgb[2], 1.0f}); });
  });
}

void TTuningWindow::BeginWindow(float width, float right) {
  width_ = width;
  open_ = true;
  // The editor's control window starts at the left.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - right, 10), ImGuiCond_FirstUseEver, ImVec2(1, 0));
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

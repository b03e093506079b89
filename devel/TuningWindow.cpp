/*
 * Implements what the tuning windows share: colour-to-byte conversion, joining and leaving the
 * window host, the Reset and Save buttons, and the colour panel. Every button goes through
 * RunAction, which records or clears the last error, so EndWindow can draw that error under the
 * buttons on later frames. The colour panel does not open the dialog during the ImGui frame; it
 * posts a task to the ImGui layer, and that task passes the chosen colour through the same
 * RunAction. BeginWindow and EndWindow bracket a window's drawing, and EndWindow turns the close
 * box's state into visibility.
 */
#include "devel/TuningWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "core/Console.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "engine/environment/NatureFile.h"
#include "platform/Application.h"

// For example, 0.5 × 255 = 127.5, which nearbyint rounds to 128 under the default half-to-even
// mode, while 1.4 clamps to 1 and gives 255.
uint8_t ColorChannelByte(float channel) {
  // Infinities also give 0 here, not the clamped 0 or 255, because isfinite rejects them too.
  if (!std::isfinite(channel)) return 0;
  return static_cast<uint8_t>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Alpha is dropped; only the red, green and blue channels are converted.
std::array<uint8_t, 3> ColorBytes(const TColorRGBA& color) {
  return {ColorChannelByte(color.r), ColorChannelByte(color.g), ColorChannelByte(color.b)};
}

TTuningWindow::~TTuningWindow() {
  // The window removes itself only when the host it joined is still the running one, so a host
  // that was replaced or cleared since is left untouched.
  if (host_ && ToolWindowHost() == host_) host_->RemoveToolWindow(this);
}

void TTuningWindow::Show() {
  visible_ = true;
  IToolWindowHost* host = ToolWindowHost();
  // A second Show on the same host only sets visibility, so the window is never added twice; on a
  // new host, host_ then names only that newest host.
  if (!host || host == host_) return;
  host->AddToolWindow(this);
  host_ = host;
}

void TTuningWindow::ResetClick() {
  // The document is loaded before anything is applied, so a load that throws leaves the values and
  // the modified flag as they were.
  const std::unique_ptr<TNatureDocument> doc = LoadNatureDocument(NatureFile());
  ApplyFrom(*doc);
  modified_ = false;
}

void TTuningWindow::SaveClick() {
  // If loading or saving throws, modified_ stays set, so Modified() still reports the changes.
  const std::unique_ptr<TNatureDocument> doc = LoadNatureDocument(NatureFile());
  WriteInto(*doc);
  doc->Save();
  modified_ = false;
}

bool TTuningWindow::RunAction(const std::function<void()>& action) {
  try {
    action();
    // Clearing the error on success makes the error text disappear after the next button that
    // works.
    lastError_.clear();
    return true;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    // Only std::exception is caught; anything else passes on to the caller.
    ConsoleLog(Title(), lastError_);
    if (HasApplication()) Application().ShowException(e);
    return false;
  }
}

void TTuningWindow::ColorPanel(const char* caption, const std::array<uint8_t, 3>& panel, float width, float height,
                               std::function<void(const TColorRGBA&)> chosen) {
  // The panel's bytes are scaled back to 0..1 with alpha 1; for example, 128 gives about 0.502.
  const ImVec4 shown(panel[0] / 255.0f, panel[1] / 255.0f, panel[2] / 255.0f, 1.0f);
  const bool clicked = ImGui::ColorButton(caption, shown, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                                          ImVec2(width, height));
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  TImGuiLayer* layer = ImGuiLayer();
  if (!clicked || !layer) return;
  // The task captures this by pointer, so the window has to exist still when the layer runs it;
  // the caption is copied into a string.
  layer->Post([this, title = std::string(caption), shown, chosen = std::move(chosen)] {
    IToolDialogs* dialogs = ToolDialogs();
    float rgb[3] = {shown.x, shown.y, shown.z};
    // rgb starts at the panel's colour and the dialog writes its choice into it; when ChooseColour
    // returns false, chosen is not called.
    if (dialogs && dialogs->ChooseColour(title, rgb)) RunAction([&] { chosen({rgb[0], rgb[1], rgb[2], 1.0f}); });
  });
}

void TTuningWindow::BeginWindow(float width, float right) {
  // Set on every frame, so that EndWindow sees a click on the close box made during this frame.
  open_ = true;
  // The editor's control window starts at the left. The client width as given and the height
  // of the content at first; the user sizes it from then on.
  const ImGuiStyle& style = ImGui::GetStyle();
  // The pivot (1, 0) anchors the window's top-right corner, so the window first sits `right`
  // pixels from the display's right edge and 10 pixels down.
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - right, 10), ImGuiCond_FirstUseEver, ImVec2(1, 0));
  // A height of 0 lets ImGui fit the content; the padding is added so the client width equals
  // width, e.g. width 300 with padding 8 gives 316.
  ImGui::SetNextWindowSize(ImVec2(width + 2 * style.WindowPadding.x, 0), ImGuiCond_FirstUseEver);
  ImGui::Begin(Title().c_str(), &open_, ImGuiWindowFlags_NoCollapse);
}

float TTuningWindow::StretchWidth(float reserved, float minimum) {
  // For example, with 400 available, 120 reserved and a minimum of 100 it gives 280; with 150
  // available it gives 100.
  return std::max(minimum, ImGui::GetContentRegionAvail().x - reserved);
}

void TTuningWindow::EndWindow() {
  ImGui::Separator();
  if (ImGui::Button("Reset", ImVec2(80, 0))) PressReset();
  ImGui::SameLine();
  if (ImGui::Button("Save", ImVec2(80, 0))) PressSave();
  if (!lastError_.empty()) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", lastError_.c_str());
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
  // This only turns visibility off; Show or SetVisible makes the window visible again.
  if (!open_) visible_ = false;
}

/*
 * Keeps a scroll-bar position and a panel colour for each channel of each tuned colour in step
 * with the INatureTuning colours, and draws them with ImGui. A slider move goes through
 * SetPosition, which clamps the position and writes it back into that one channel before the panel
 * is recomputed. RefreshControls and ChooseColor go the other way: all positions are read from the
 * colours first, and only then does every channel's change handler run. ApplyFrom and WriteInto
 * move the four colours between the document's Sun and FogColor elements and the tuning object.
 */
#include "devel/DevelWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/environment/NatureFile.h"

namespace {

const char* const kColorNames[kTunedColorCount] = {"Ambient", "Diffuse", "Specular", "Fog"};
const char kChannelNames[3] = {'R', 'G', 'B'};

// Index 0 is red, 1 green and any other value blue; a reference is returned so callers write into
// the colour in place.
float& Channel(TColorRGBA& c, int channel) { return channel == 0 ? c.r : channel == 1 ? c.g : c.b; }

int Index(TTunedColor color) { return static_cast<int>(color); }

}  // namespace

TDevelWindow::TDevelWindow(INatureTuning& nature) : nature_(nature) { RefreshControls(); }

int TDevelWindow::Position(TTunedColor color, int channel) const { return positions_[Index(color)][channel]; }

std::string TDevelWindow::Caption(TTunedColor color, int channel) {
  return std::string(kColorNames[Index(color)]) + " " + kChannelNames[channel] + ":";
}

const std::array<uint8_t, 3>& TDevelWindow::Panel(TTunedColor color) const { return panels_[Index(color)]; }

void TDevelWindow::SetPosition(TTunedColor color, int channel, int position) {
  // Clamped before the handler runs: e.g. 300 becomes 255 and -5 becomes 0, so the handler always
  // divides a value in 0..kMax.
  positions_[Index(color)][channel] = std::clamp(position, 0, kMax);
  ScrollBarChange(color, channel);
  Changed();
}

void TDevelWindow::ScrollBarChange(TTunedColor color, int channel) {
  TColorRGBA c = nature_.Color(color);
  // Only this channel changes. E.g. position 128 sets it to 128/255 ≈ 0.502, while the other two
  // channels and alpha keep the tuning's values.
  Channel(c, channel) = static_cast<float>(positions_[Index(color)][channel]) / kMax;
  nature_.SetColor(color, c);
  panels_[Index(color)] = ColorBytes(c);
}

void TDevelWindow::RefreshControls() {
  for (int i = 0; i < kTunedColorCount; ++i) {
    TColorRGBA c = nature_.Color(static_cast<TTunedColor>(i));
    // The handlers below write position/255 back, so a refresh snaps every channel to a multiple
    // of 1/255. E.g. if the byte for 0.3 is 77, the channel becomes 77/255 ≈ 0.302.
    for (int channel = 0; channel < 3; ++channel) positions_[i][channel] = ColorChannelByte(Channel(c, channel));
  }
  for (int i = 0; i < kTunedColorCount; ++i)
    for (int channel = 0; channel < 3; ++channel) ScrollBarChange(static_cast<TTunedColor>(i), channel);
}

void TDevelWindow::ChooseColor(TTunedColor color, const TColorRGBA& chosen) {
  // Alpha is forced to 1 whatever the dialog returned. The refresh then moves the three bars to
  // the new colour.
  nature_.SetColor(color, {chosen.r, chosen.g, chosen.b, 1.0f});
  RefreshControls();
  Changed();
}

void TDevelWindow::ApplyFrom(TNatureDocument& doc) {
  const NatureXml::TXMLNatureType root = doc.Root();
  const NatureXml::TXMLSunType sun = root.GetSun();
  // All four are read before any is applied, so a bad file changes nothing.
  const TColorRGBA colors[kTunedColorCount] = {sun.GetAmbient().GetColor(), sun.GetDiffuse().GetColor(),
                                               sun.GetSpecular().GetColor(), root.GetFogColor().GetColor()};
  // Applied only after all four reads have succeeded. The refresh snaps them to whole bar
  // positions.
  for (int i = 0; i < kTunedColorCount; ++i) nature_.SetColor(static_cast<TTunedColor>(i), colors[i]);
  RefreshControls();
}

void TDevelWindow::WriteInto(TNatureDocument& doc) const {
  const NatureXml::TXMLNatureType root = doc.Root();
  const NatureXml::TXMLSunType sun = root.GetSun();
  sun.GetAmbient().SetColor(nature_.Color(TTunedColor::Ambient));
  sun.GetDiffuse().SetColor(nature_.Color(TTunedColor::Diffuse));
  sun.GetSpecular().SetColor(nature_.Color(TTunedColor::Specular));
  root.GetFogColor().SetColor(nature_.Color(TTunedColor::Fog));
}

void TDevelWindow::Draw() {
  constexpr float kCaptionWidth = 86, kPanelWidth = 48;
  BeginWindow(277, 10);
  const float rowHeight = ImGui::GetFrameHeightWithSpacing();
  // The scroll bars take what the window's width leaves beside the captions and the panels.
  const float barWidth = StretchWidth(kCaptionWidth + kPanelWidth + 2 * ImGui::GetStyle().ItemSpacing.x, 60);
  for (int i = 0; i < kTunedColorCount; ++i) {
    const TTunedColor color = static_cast<TTunedColor>(i);
    // Per-row and per-channel IDs keep the twelve identical "##bar" labels distinct.
    ImGui::PushID(i);
    ImGui::BeginGroup();
    for (int channel = 0; channel < 3; ++channel) {
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(Caption(color, channel).c_str());
      ImGui::SameLine(kCaptionWidth);
      ImGui::SetNextItemWidth(barWidth);
      int position = Position(color, channel);
      ImGui::PushID(channel);
      // The slider edits a local copy, so SetPosition and Changed run only on a frame where the
      // user moved it.
      if (ImGui::SliderInt("##bar", &position, 0, kMax)) SetPosition(color, channel, position);
      ImGui::PopID();
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    // Three row heights less one trailing spacing, so the panel ends level with the row's last
    // slider. The callback captures the colour by value, which keeps each panel bound to its own
    // row.
    ColorPanel(kColorNames[i], Panel(color), kPanelWidth, 3 * rowHeight - ImGui::GetStyle().ItemSpacing.y,
               [this, color](const TColorRGBA& chosen) { ChooseColor(color, chosen); });
    ImGui::PopID();
    ImGui::Spacing();
  }
  EndWindow();
}

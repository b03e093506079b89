#include "devel/WaterTuning.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/environment/NatureFile.h"
#include "platform/Format.h"

namespace {

using NatureXml::TXMLWaterType;

// In TWaterValue order. The divisors 1000 of the blend, distortion, height and weight rows are
// their scroll bars' maximum.
const TWaterSlider kSliders[kWaterValueCount] = {
    {"sbDeepVisibility", "Deep visibility:", 0, 1000, 10, false, 1},
    {"sbAnimSpeed0", "Anim speed 0:", 0, 100000, 1000, false, 3},
    {"sbAnimSpeed1", "Anim speed 1:", 0, 100000, 1000, false, 3},
    {"sbBaseAnimSpeed", "Base anim speed:", 0, 100000, 1000, false, 3},
    {"sbWaves1Size", "Waves 1 size:", 1, 1000000, 1000, true, 3},
    {"sbWaves2Size", "Waves 2 size:", 1, 100000, 1000, true, 3},
    {"sbWavesBlend", "Waves blend:", 1, 1000, 1000, false, 3},
    {"sbDisortionX", "Distortion X:", 1, 1000, 1000, false, 3},
    {"sbDisortionY", "Distortion Y:", 1, 1000, 1000, false, 3},
    {"sbHeightMult", "Height mult:", 1, 1000, 1000, false, 3},
    {"sbBeachWavesSize", "Beach waves size:", 1, 100000, 100, true, 3},
    {"sbBeachSurgeHeight", "Beach surge height:", 0, 1000, 100, false, 1},
    {"sbBeachHeightWeight", "Beach height weight:", 0, 1000, 1000, false, 3},
};

// The file's element of each value, in TWaterValue order.
struct TWaterElement {
  float (TXMLWaterType::*get)() const;
  void (TXMLWaterType::*set)(float);
};
const TWaterElement kElements[kWaterValueCount] = {
    {&TXMLWaterType::GetDeepVisibility, &TXMLWaterType::SetDeepVisibility},
    {&TXMLWaterType::GetWaves0AnimSpeed, &TXMLWaterType::SetWaves0AnimSpeed},
    {&TXMLWaterType::GetWaves1AnimSpeed, &TXMLWaterType::SetWaves1AnimSpeed},
    {&TXMLWaterType::GetWavesBaseAnimSpeed, &TXMLWaterType::SetWavesBaseAnimSpeed},
    {&TXMLWaterType::GetWavesInvSize1, &TXMLWaterType::SetWavesInvSize1},
    {&TXMLWaterType::GetWavesInvSize2, &TXMLWaterType::SetWavesInvSize2},
    {&TXMLWaterType::GetWavesBlend, &TXMLWaterType::SetWavesBlend},
    {&TXMLWaterType::GetDisortionX, &TXMLWaterType::SetDisortionX},
    {&TXMLWaterType::GetDisortionY, &TXMLWaterType::SetDisortionY},
    {&TXMLWaterType::GetHeightMult, &TXMLWaterType::SetHeightMult},
    {&TXMLWaterType::GetBeachWavesInvSize, &TXMLWaterType::SetBeachWavesInvSize},
    {&TXMLWaterType::GetBeachSurgeHeight, &TXMLWaterType::SetBeachSurgeHeight},
    {&TXMLWaterType::GetBeachHeightWeight, &TXMLWaterType::SetBeachHeightWeight},
};

// The order in which Reset applies the values after the deep visibility and colour: the
// environment builder's, so the water sees the same sequence of setter calls.
const TWaterValue kResetOrder[] = {
    TWaterValue::Waves0AnimSpeed, TWaterValue::Waves1AnimSpeed,   TWaterValue::WavesBaseAnimSpeed,
    TWaterValue::WavesInvSize1,   TWaterValue::WavesInvSize2,     TWaterValue::WavesBlend,
    TWaterValue::DisortionX,      TWaterValue::DisortionY,        TWaterValue::BeachWavesInvSize,
    TWaterValue::BeachSurgeHeight, TWaterValue::BeachHeightWeight, TWaterValue::HeightMult,
};

std::string LabelText(const TWaterSlider& s, double quantity) { return Format("%0.*f", s.decimals, quantity); }

}  // namespace

const TWaterSlider& WaterSlider(TWaterValue value) { return kSliders[static_cast<int>(value)]; }

TWaterTuningForm::TWaterTuningForm(IWaterTuning& water) : water_(water) {
  for (int i = 0; i < kWaterValueCount; ++i) {
    positions_[i] = kSliders[i].min;
    labels_[i] = LabelText(kSliders[i], kSliders[i].min / kSliders[i].divisor);
  }
  RefreshControls();
}

void TWaterTuningForm::SetPosition(TWaterValue value, int position) {
  const TWaterSlider& s = WaterSlider(value);
  position = std::clamp(position, s.min, s.max);
  positions_[Index(value)] = position;
  const float quantity = static_cast<float>(position) / s.divisor;
  // The size rows start at 1, so the quantity is never 0.
  water_.SetValue(value, s.inverse ? 1.0f / quantity : quantity);
  labels_[Index(value)] = LabelText(s, quantity);
  Changed();
}

void TWaterTuningForm::RefreshControls() {
  for (int i = 0; i < kWaterValueCount; ++i) {
    const TWaterSlider& s = kSliders[i];
    const double value = water_.Value(static_cast<TWaterValue>(i));
    // What the label shows: the value itself, or for the sizes the size it stands for.
    const double quantity = s.inverse ? 1.0 / value : value;
    labels_[i] = LabelText(s, quantity);
    if (s.inverse && value == 0.0) continue;  // no size to place the scroll bar at
    const double position = s.inverse ? s.divisor / value : value * s.divisor;
    if (std::isnan(position)) continue;
    positions_[i] = static_cast<int>(std::nearbyint(std::clamp(position, double(s.min), double(s.max))));
  }
  deepColorPanel_ = ColorBytes(water_.DeepColor());
}

void TWaterTuningForm::ChooseDeepColor(const TColorRGBA& chosen) {
  const TColorRGBA color{chosen.r, chosen.g, chosen.b, 1.0f};
  water_.SetDeepColor(color);
  deepColorPanel_ = ColorBytes(color);
  Changed();
}

void TWaterTuningForm::ApplyFrom(TNatureDocument& doc) {
  const TXMLWaterType w = doc.Root().GetWater();
  // Everything is read before anything is applied, so a bad file changes nothing.
  std::array<float, kWaterValueCount> values{};
  for (int i = 0; i < kWaterValueCount; ++i) values[i] = (w.*kElements[i].get)();
  const TColorRGBA deepColor = w.GetDeepColor().GetColor();
  water_.SetValue(TWaterValue::DeepVisibility, values[Index(TWaterValue::DeepVisibility)]);
  water_.SetDeepColor(deepColor);
  for (TWaterValue v : kResetOrder) water_.SetValue(v, values[Index(v)]);
  RefreshControls();
}

void TWaterTuningForm::WriteInto(TNatureDocument& doc) const {
  TXMLWaterType w = doc.Root().GetWater();
  for (int i = 0; i < kWaterValueCount; ++i) (w.*kElements[i].set)(water_.Value(static_cast<TWaterValue>(i)));
  w.GetDeepColor().SetColor(water_.DeepColor());
}

void TWaterTuningForm::Draw() {
  constexpr float kCaptionWidth = 148, kLabelWidth = 59;
  BeginWindow(307, 320);  // left of the lighting window
  // The scroll bars take what the window's width leaves beside the captions and the labels.
  const float barWidth = StretchWidth(kCaptionWidth + kLabelWidth, 60);
  for (int i = 0; i < kWaterValueCount; ++i) {
    const TWaterSlider& s = kSliders[i];
    ImGui::PushID(s.name);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(s.caption);
    ImGui::SameLine(kCaptionWidth);
    ImGui::SetNextItemWidth(barWidth);
    int position = positions_[i];
    // The position itself means nothing to the user: the label beside shows the value.
    if (ImGui::SliderInt("##bar", &position, s.min, s.max, "", ImGuiSliderFlags_NoInput))
      SetPosition(static_cast<TWaterValue>(i), position);
    ImGui::SameLine();
    ImGui::TextUnformatted(labels_[i].c_str());
    ImGui::PopID();
  }
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Deep color:");
  ImGui::SameLine(kCaptionWidth);
  ColorPanel("Deep color", deepColorPanel_, barWidth, ImGui::GetFrameHeight(),
             [this](const TColorRGBA& chosen) { ChooseDeepColor(chosen); });
  EndWindow();
}

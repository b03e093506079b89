#pragma once
// TDevelWindow ("Devel Win"): live tuning of the sun's ambient, diffuse and specular colours and
// the fog colour. Four rows of three scroll bars (0..255, R, G, B) with a colour panel beside
// each row; a click on a panel opens a colour dialog. Reset takes the colours again from the
// "Nature" file the environment built last; Save writes them into it, changing only the R, G
// and B of Sun/Ambient, Sun/Diffuse, Sun/Specular and FogColor (the rest of the file, comments
// and layout included, stays as it was; the file is replaced only once the new one is written).
//
// The logic works on INatureTuning and runs without ImGui; Draw is the ImGui view. A missing or
// unwritable file raises the XML layer's error from ResetClick and SaveClick; the buttons show
// it and the window stays. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "devel/NatureTuning.h"
#include "devel/TuningWindow.h"

class TDevelWindow : public TTuningWindow {
public:
  static constexpr int kMax = 255;  // every scroll bar's range is 0..kMax

  // Not owned; must outlive the window. The controls are refreshed from it at once.
  explicit TDevelWindow(INatureTuning& nature);

  std::string Title() const override { return "Devel Win"; }
  void Draw() override;

  // The scroll bar of a colour's channel (0 red, 1 green, 2 blue), e.g. "Ambient R:".
  int Position(TTunedColor color, int channel) const;
  static std::string Caption(TTunedColor color, int channel);
  // Moves a scroll bar (clamped to its range) and runs its change handler: the channel :=
  // position / 255, the colour's other channels kept; the panel shows the result.
  void SetPosition(TTunedColor color, int channel, int position);
  // The colour a panel shows, each channel x 255 rounded.
  const std::array<uint8_t, 3>& Panel(TTunedColor color) const;

  // Every scroll bar from its colour (x 255, rounded), then every change handler once.
  void RefreshControls();
  // The colour dialog of a panel answered OK: the colour := chosen with alpha 1.
  void ChooseColor(TTunedColor color, const TColorRGBA& chosen);
  std::string NatureFile() const override { return nature_.NatureFile(); }
  void WriteInto(TNatureDocument& doc) const override;

protected:
  void ApplyFrom(TNatureDocument& doc) override;

private:
  void ScrollBarChange(TTunedColor color, int channel);

  INatureTuning& nature_;
  std::array<std::array<int, 3>, kTunedColorCount> positions_{};
  std::array<std::array<uint8_t, 3>, kTunedColorCount> panels_{};
};

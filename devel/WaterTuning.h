#pragma once
// TWaterTuningForm ("WaterTuning"): live tuning of the projected-grid water. One scroll bar per
// value with a caption and a value label, the deep-colour panel with its colour dialog, Reset
// (the fourteen Water values again from the "Nature" file the environment built last) and Save
// (those values into that file's Water element; nothing else in the file changes).
//
// Scroll bar positions map to values row by row (WaterSlider): either value = position /
// divisor, or for the sizes value = 1 / (position / divisor), the label showing the size.
//
// Opening the window writes nothing: RefreshControls only places the scroll bars and sets the
// labels, and a value is written only when its scroll bar is moved. A value outside its scroll
// bar's range therefore stays as it is (the scroll bar sits at the end of its range, the label
// shows the value), and a size of 0 leaves its scroll bar where it was.
//
// The logic works on IWaterTuning and runs without ImGui; Draw is the ImGui view. A missing or
// unwritable file raises the XML layer's error from ResetClick and SaveClick; the buttons show
// it and the window stays. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "devel/NatureTuning.h"
#include "devel/TuningWindow.h"

struct TWaterSlider {
  const char* name;     // the scroll bar, e.g. "sbWaves1Size"
  const char* caption;  // the caption label
  int min, max;
  float divisor;
  bool inverse;  // value = 1 / (position / divisor); else value = position / divisor
  int decimals;  // of the value label
};

// The row of a value.
const TWaterSlider& WaterSlider(TWaterValue value);

class TWaterTuningForm : public TTuningWindow {
public:
  // Not owned; must outlive the window. The controls are refreshed from it at once.
  explicit TWaterTuningForm(IWaterTuning& water);

  std::string Title() const override { return "WaterTuning"; }
  void Draw() override;

  int Position(TWaterValue value) const { return positions_[Index(value)]; }
  const std::string& Label(TWaterValue value) const { return labels_[Index(value)]; }
  // Moves a scroll bar (clamped to its range) and runs its change handler: the value from the
  // position, set through the water; the label shows position / divisor.
  void SetPosition(TWaterValue value, int position);
  const std::array<uint8_t, 3>& DeepColorPanel() const { return deepColorPanel_; }

  // Scroll bars and labels from the water's values, the panel from its deep colour.
  void RefreshControls();
  // The colour dialog answered OK: the deep colour := chosen with alpha 1.
  void ChooseDeepColor(const TColorRGBA& chosen);
  std::string NatureFile() const override { return water_.NatureFile(); }
  void WriteInto(TNatureDocument& doc) const override;

protected:
  void ApplyFrom(TNatureDocument& doc) override;

private:
  static int Index(TWaterValue value) { return static_cast<int>(value); }

  IWaterTuning& water_;
  std::array<int, kWaterValueCount> positions_{};
  std::array<std::string, kWaterValueCount> labels_{};
  std::array<uint8_t, 3> deepColorPanel_{};
};

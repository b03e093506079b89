#pragma once
// What the two tuning windows share: showing through the tools' window host, the colour panel
// with the tools' colour dialog, and buttons whose errors are shown while the window stays.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "devel/ToolWindow.h"
#include "engine/math/Math.h"

// A colour channel 0..1 as the byte 0..255 the "Nature" file and the panels hold: rounded
// half to even, clamped; not a number gives 0.
uint8_t ColorChannelByte(float channel);
std::array<uint8_t, 3> ColorBytes(const TColorRGBA& color);

class TTuningWindow : public IToolWindow {
public:
  TTuningWindow() = default;
  // Leaves the host it joined.
  ~TTuningWindow() override;
  TTuningWindow(const TTuningWindow&) = delete;
  TTuningWindow& operator=(const TTuningWindow&) = delete;

  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  // Makes it visible and hands it to the running host, once per host (none: nothing is drawn).
  void Show();

  // The last error a button raised ("" after a button that worked).
  const std::string& LastError() const { return lastError_; }

  // The two buttons' handlers: the values again from the "Nature" file, and into it. They
  // raise the XML layer's error for a missing or unwritable file.
  virtual void ResetClick() = 0;
  virtual void SaveClick() = 0;
  // What pressing the buttons does: the handler; an error is shown to the user (the standard
  // error box) and kept in LastError, and the window stays.
  void PressReset() { RunAction([this] { ResetClick(); }); }
  void PressSave() { RunAction([this] { SaveClick(); }); }

protected:
  // Draws a colour panel of that size. A click asks the tools' colour dialog, starting at the
  // panel's colour, outside the ImGui frame (the dialog draws frames of its own); on OK chosen
  // gets the colour with alpha 1 (its errors shown as a button's are).
  void ColorPanel(const char* caption, const std::array<uint8_t, 3>& panel, float width, float height,
                  std::function<void(const TColorRGBA&)> chosen);
  // Begins the window: not resizable, its client width as given, with a close box; first shown
  // at the top of the screen with its right edge `right` from the screen's.
  void BeginWindow(float width, float right);
  // Ends it after the Reset and Save buttons and the last error; the close box hides it.
  void EndWindow();

private:
  void RunAction(const std::function<void()>& action);

  IToolWindowHost* host_ = nullptr;
  bool visible_ = false;
  bool open_ = false;
  float width_ = 0;
  std::string lastError_;
};

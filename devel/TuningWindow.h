#pragma once
// What the two tuning windows share: showing through the tools' window host, the colour panel
// with its colour dialog, and buttons whose errors are shown while the window stays.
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
  // Draws a colour panel of that size; a click opens the colour dialog at the panel's colour.
  // True once the dialog is answered OK, with the chosen colour (alpha 1).
  bool ColorPanel(const char* id, const std::array<uint8_t, 3>& panel, float width, float height,
                  TColorRGBA& chosen);
  // Begins the window: not resizable, its client width as given, with a close box.
  void BeginWindow(float width);
  // Ends it after the Reset and Save buttons and the last error; the close box hides it.
  void EndWindow();

private:
  void RunAction(const std::function<void()>& action);

  IToolWindowHost* host_ = nullptr;
  bool visible_ = false;
  bool open_ = false;
  float width_ = 0;
  std::string lastError_;
  float dialogColor_[3] = {0, 0, 0};
};

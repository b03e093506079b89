#pragma once
// What the two tuning windows share: showing through the tools' window host, the colour panel
// with the tools' colour dialog, buttons whose errors are shown while the window stays, and
// whether the values were changed since they were last reset or saved (the tools ask before
// such changes would be lost).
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

class TNatureDocument;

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

  // Whether a value was changed by the user since the window opened or since Reset or Save.
  bool Modified() const { return modified_; }
  // The "Nature" file Reset and Save use: the one the environment builder built last.
  virtual std::string NatureFile() const = 0;
  // Writes the window's values into that file's document (Save; the autosave on a signal).
  virtual void WriteInto(TNatureDocument& doc) const = 0;

  // The two buttons' handlers: the values again from the "Nature" file, and into it. They
  // raise the XML layer's error for a missing or unwritable file, and then change nothing.
  void ResetClick();
  void SaveClick();
  // What pressing the buttons does: the handler; an error is shown to the user (the standard
  // error box) and kept in LastError, and the window stays. True when the handler worked.
  bool PressReset() { return RunAction([this] { ResetClick(); }); }
  bool PressSave() { return RunAction([this] { SaveClick(); }); }

protected:
  // Reset's part: applies the document's values (all read before any is applied).
  virtual void ApplyFrom(TNatureDocument& doc) = 0;
  // The user changed a value.
  void Changed() { modified_ = true; }
  // Draws a colour panel of that size. A click asks the tools' colour dialog, starting at the
  // panel's colour, outside the ImGui frame (the dialog draws frames of its own); on OK chosen
  // gets the colour with alpha 1 (its errors shown as a button's are).
  void ColorPanel(const char* caption, const std::array<uint8_t, 3>& panel, float width, float height,
                  std::function<void(const TColorRGBA&)> chosen);
  // Begins the window: resizable, first shown at the top of the screen with its right edge
  // `right` from the screen's, its client width as given and as tall as its content; a close box.
  void BeginWindow(float width, float right);
  // The width left for a control that stretches with the window, after `reserved` for the
  // others on its line; never below `minimum`.
  static float StretchWidth(float reserved, float minimum);
  // Ends it after the Reset and Save buttons and the last error; the close box hides it.
  void EndWindow();

private:
  bool RunAction(const std::function<void()>& action);

  IToolWindowHost* host_ = nullptr;
  bool visible_ = false;
  bool modified_ = false;
  bool open_ = false;
  std::string lastError_;
};

#pragma once
// The one-line edit box: a background sprite and a caption, with the text held by a keyboard-
// input holder (TTextInput) that has the main window's keyboard focus exactly while the box is
// focused. The text never grows past the inner width; text wider than the box is clipped at its
// right edge, and at its bottom edge when the text is taller than the box.
#include <string>

#include "engine/gui/Sprite.h"
#include "engine/gui/TextInput.h"
#include "engine/gui/TextSprite.h"

class TGuiEdit : public TGuiControl {
public:
  GUI_COMPONENT_CLASS(TGuiEdit)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  void Init(const std::string& name, TGuiComponent* parent) override;
  void BeforeDestroy() override;
  void Assign(const TGuiComponent& source) override;
  // Children clipped to the box, then the caret while focused.
  void Draw(bool selectionPass) override;
  // Also recomputes the clip planes from the corners.
  void UpdateTransform() override;
  // Takes or gives back the keyboard focus (also while disabled: only the caret needs Enabled).
  void SetFocused(bool value) override;

  std::string Text() const { return editor_.Text(); }
  // Caption and holder take the text; the caret goes to its end.
  void SetText(const std::string& value);
  const std::string& BackImage() const { return backImage_; }
  // The background's texture, shared by name; empty: the background draws its colour only.
  void SetBackImage(const std::string& fileName);
  float FontSize() const { return fontSize_; }
  // Also fits the height to the font's line with the margins above and below.
  void SetFontSize(float value);
  bool DrawShadow() const { return caption_ ? caption_->DrawShadow() : false; }
  void SetDrawShadow(bool value) { if (caption_) caption_->SetDrawShadow(value); }
  float ShadowDistance() const { return caption_ ? caption_->ShadowDistance() : 0.0f; }
  void SetShadowDistance(float value) { if (caption_) caption_->SetShadowDistance(value); }

  TTextSprite* CaptionSprite() const { return caption_; }
  TSprite* BackgroundSprite() const { return background_; }
  TTextInput& Editor() { return editor_; }
  float MarginX() const { return marginX_; }
  float MarginY() const { return marginY_; }
  float CaretX() const { return caretX_; }
  bool Dirty() const { return dirty_; }
  // Plane equations (a, b, c, d) in frame coordinates: keep points above the bottom edge and
  // left of the right edge.
  const double* ClipBottom() const { return clipBottom_; }
  const double* ClipRight() const { return clipRight_; }
  // Whether the text is taller than the box (only then is the bottom edge clipped).
  bool TooTall() const;
  // Measures the caret again when the text or caret moved.
  void UpdateCaret();

protected:
  void SizeChanged() override;

private:
  void EditorChanged();
  void EditorKeyDown(int virtualKey);
  void EditorKeyPress(char& key);

  bool dirty_ = false;
  float marginX_ = 0, marginY_ = 0;
  float caretX_ = 0;
  TTextInput editor_;
  TTextSprite* caption_ = nullptr;  // child
  TSprite* background_ = nullptr;   // child
  std::string backImage_;
  double clipBottom_[4] = {0, 0, 0, 0};
  double clipRight_[4] = {0, 0, 0, 0};
  float fontSize_ = 1;
};

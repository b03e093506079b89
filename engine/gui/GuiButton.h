#pragma once
// Buttons: TGuiButton shows one atlas frame per state (normal, focused, disabled) with a centred
// caption and an optional icon over it; TGuiTextButton is a text whose colours follow its state.
// A button is focused while the mouse is over it (the framework focuses hovered buttons), and
// its look is a pure function of Enabled and Focused through StateChanged.
#include <string>

#include "engine/gui/TextSprite.h"

class TGuiButton : public TFrameSprite {
public:
  GUI_COMPONENT_CLASS(TGuiButton)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  // A frame sprite with a centred caption in the default font, enabled.
  void Init(const std::string& name, TGuiComponent* parent) override;
  void Assign(const TGuiComponent& source) override;
  void StateChanged() override;
  // Centres the caption vertically (its alignment centres it across).
  void UpdateTransform() override;

  int FocusedFrame() const { return focusedFrame_; }
  void SetFocusedFrame(int value) { focusedFrame_ = value; }
  int DisabledFrame() const { return disabledFrame_; }
  void SetDisabledFrame(int value) { disabledFrame_ = value; }
  int NormalFrame() const { return normalFrame_; }
  void SetNormalFrame(int value) { normalFrame_ = value; }

  TTextSprite* CaptionSprite() const { return caption_; }
  TFrameSprite* IconSprite() const { return icon_; }
  std::string Caption() const;
  void SetCaption(const std::string& text);
  IFont* CaptionFont() const;
  void SetCaptionFont(TRefPtr<IFont> font);
  TColor CaptionColor() const;
  void SetCaptionColor(TColor color);

  // The icon atlas over the caption: empty removes the icon.
  std::string IconList() const;
  void SetIconList(const std::string& fileName);
  int IconIndex() const { return iconIndex_; }
  void SetIconIndex(int value);
  // The icon's frame size; -1 without an icon, and writing then does nothing.
  int IconListFrameTexSizeX() const;
  int IconListFrameTexSizeY() const;
  void SetIconListFrameTexSizeX(int value);
  void SetIconListFrameTexSizeY(int value);

protected:
  void SizeChanged() override;

private:
  int focusedFrame_ = 0;
  int disabledFrame_ = 0;
  int normalFrame_ = 0;
  TTextSprite* caption_ = nullptr;  // child
  TFrameSprite* icon_ = nullptr;    // child, or null
  int iconIndex_ = 0;
};

class TGuiTextButton : public TTextSprite {
public:
  GUI_COMPONENT_CLASS(TGuiTextButton)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  void Assign(const TGuiComponent& source) override;
  // Disabled: disabled colour and normal shadow; focused: the focused pair; else the normal pair.
  void StateChanged() override;

  // Each colour as an integer colour (red, green, blue; writing keeps the alpha) and its alpha.
  TColor DisabledColor() const { return Color3ToTColor(disabled_); }
  void SetDisabledColor(TColor c) { StoreColor(disabled_, c); }
  float DisabledA() const { return disabled_.a; }
  void SetDisabledA(float a) { disabled_.a = a; }
  TColor FocusedColor() const { return Color3ToTColor(focused_); }
  void SetFocusedColor(TColor c) { StoreColor(focused_, c); }
  float FocusedA() const { return focused_.a; }
  void SetFocusedA(float a) { focused_.a = a; }
  TColor FocusedShadowColor() const { return Color3ToTColor(focusedShadow_); }
  void SetFocusedShadowColor(TColor c) { StoreColor(focusedShadow_, c); }
  float FocusedShadowA() const { return focusedShadow_.a; }
  void SetFocusedShadowA(float a) { focusedShadow_.a = a; }
  TColor NormalColor() const { return Color3ToTColor(normal_); }
  // Also re-applies the state.
  void SetNormalColor(TColor c);
  float NormalA() const { return normal_.a; }
  void SetNormalA(float a) { normal_.a = a; }
  TColor NormalShadowColor() const { return Color3ToTColor(normalShadow_); }
  // Also re-applies the state.
  void SetNormalShadowColor(TColor c);
  float NormalShadowA() const { return normalShadow_.a; }
  void SetNormalShadowA(float a) { normalShadow_.a = a; }

  // The colours as they are, for the "Gui" reader.
  TColorRGBA& DisabledRGBA() { return disabled_; }
  TColorRGBA& FocusedRGBA() { return focused_; }
  TColorRGBA& FocusedShadowRGBA() { return focusedShadow_; }
  TColorRGBA& NormalRGBA() { return normal_; }
  TColorRGBA& NormalShadowRGBA() { return normalShadow_; }

private:
  static void StoreColor(TColorRGBA& target, TColor c) { TColorToColorRGBA(c, target, target.a); }

  TColorRGBA disabled_{};
  TColorRGBA focused_{};
  TColorRGBA focusedShadow_{};
  TColorRGBA normal_{};
  TColorRGBA normalShadow_{};
};

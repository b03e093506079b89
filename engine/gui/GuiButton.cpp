/*
 * Implements both button kinds. TGuiButton owns a caption sprite, made in Init, and an icon sprite
 * once an icon list is set. Both are children that forward hits to the button, and UpdateTransform
 * and SizeChanged keep them fitted to it. Each class restyles itself from Enabled and Focused in
 * StateChanged: TGuiButton by choosing an atlas frame, TGuiTextButton by choosing colour pairs.
 */
#include "engine/gui/GuiButton.h"

#include "engine/gui/GuiResources.h"

// ---- TGuiButton -------------------------------------------------------------------------------

void TGuiButton::Init(const std::string& name, TGuiComponent* parent) {
  TFrameSprite::Init(name, parent);
  // The caption is a child, so the button frees it; the redirect makes clicks on the text report
  // the button.
  caption_ = TTextSprite::CreateWithFont("", this, GuiDefaultFont());
  caption_->SetRedirectTarget(this);
  caption_->SetTextAlign(taCenter);
  SetEnabled(true);
  StateChanged();
}

void TGuiButton::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TGuiButton*>(&source);
  // The check comes before any copy, so a wrong source raises and changes nothing.
  if (!s) RaiseAssignError("TGuiButton");
  TFrameSprite::Assign(source);
  focusedFrame_ = s->focusedFrame_;
  disabledFrame_ = s->disabledFrame_;
  normalFrame_ = s->normalFrame_;
  if (caption_ && s->caption_) caption_->Assign(*s->caption_);
  // Copied before SetIconList so an icon made there starts on this frame. A source without an icon
  // yields an empty list, which removes ours, and the -1 sizes that follow are then ignored.
  iconIndex_ = s->iconIndex_;
  SetIconList(s->IconList());
  SetIconListFrameTexSizeX(s->IconListFrameTexSizeX());
  SetIconListFrameTexSizeY(s->IconListFrameTexSizeY());
}

void TGuiButton::StateChanged() {
  if (!Enabled())
    SetActiveFrame(disabledFrame_);
  else if (Focused())
    SetActiveFrame(focusedFrame_);
  else
    SetActiveFrame(normalFrame_);
}

void TGuiButton::UpdateTransform() {
  TFrameSprite::UpdateTransform();
  if (!caption_) return;  // during Init, before the caption exists
  // Example: Height 40 and text height 16 give top 12, so the caption spans y 12 to 40.
  const float top = Height() / 2 - caption_->GetTextHeight() / 2;
  caption_->SetPosition({0, top});
  caption_->SetSize({Width(), Height() - top});
}

void TGuiButton::SizeChanged() {
  TFrameSprite::SizeChanged();
  if (icon_) icon_->SetSize({Width(), Height()});
}

std::string TGuiButton::Caption() const { return caption_ ? caption_->Text() : std::string(); }

void TGuiButton::SetCaption(const std::string& text) {
  if (!caption_) return;
  caption_->SetText(text);
  // A new text can change the text height, so the caption is centred again.
  UpdateTransform();
}

IFont* TGuiButton::CaptionFont() const { return caption_ ? caption_->Font() : nullptr; }

void TGuiButton::SetCaptionFont(TRefPtr<IFont> font) {
  if (caption_) caption_->SetFont(std::move(font));
}

TColor TGuiButton::CaptionColor() const { return caption_ ? caption_->Clr() : clBlack; }

void TGuiButton::SetCaptionColor(TColor color) {
  if (caption_) caption_->SetClr(color);
}

std::string TGuiButton::IconList() const { return icon_ ? icon_->Image() : std::string(); }

void TGuiButton::SetIconList(const std::string& fileName) {
  if (fileName.empty()) {
    // icon_ is cleared before the sprite is freed so nothing reaches it through icon_; with no
    // icon this frees null, which does nothing.
    TFrameSprite* icon = icon_;
    icon_ = nullptr;
    DestroyGuiComponent(icon);
    return;
  }
  if (icon_) {
    icon_->SetImage(fileName);
    return;
  }
  // Made once, at the button's atlas frame size; later calls only swap the image.
  icon_ = TFrameSprite::CreateWithImage("", this, true, FrameTexSizeX(), FrameTexSizeY(), fileName);
  icon_->SetFrameTexSizeX(FrameTexSizeX());
  icon_->SetFrameTexSizeY(FrameTexSizeY());
  icon_->SetPosition({0, 0});
  icon_->SetSize({Width(), Height()});
  icon_->SetActiveFrame(iconIndex_);
  icon_->SetBlending(true);
  icon_->SetBlendMode(sbTransparency);
  icon_->SetRedirectTarget(this);
}

void TGuiButton::SetIconIndex(int value) {
  // Kept even without an icon so one made later starts on this frame.
  iconIndex_ = value;
  if (icon_) icon_->SetActiveFrame(value);
}

int TGuiButton::IconListFrameTexSizeX() const { return icon_ ? icon_->FrameTexSizeX() : -1; }
int TGuiButton::IconListFrameTexSizeY() const { return icon_ ? icon_->FrameTexSizeY() : -1; }

void TGuiButton::SetIconListFrameTexSizeX(int value) {
  if (icon_) icon_->SetFrameTexSizeX(value);
}

void TGuiButton::SetIconListFrameTexSizeY(int value) {
  if (icon_) icon_->SetFrameTexSizeY(value);
}

// ---- TGuiTextButton ---------------------------------------------------------------------------

void TGuiTextButton::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TGuiTextButton*>(&source);
  if (!s) RaiseAssignError("TGuiTextButton");
  TTextSprite::Assign(source);
  disabled_ = s->disabled_;
  focused_ = s->focused_;
  focusedShadow_ = s->focusedShadow_;
  normal_ = s->normal_;
  normalShadow_ = s->normalShadow_;
}

void TGuiTextButton::StateChanged() {
  if (!Enabled()) {
    SetColor(disabled_);
    SetShadowColorRGBA(normalShadow_);
  } else if (Focused()) {
    SetColor(focused_);
    SetShadowColorRGBA(focusedShadow_);
  } else {
    SetColor(normal_);
    SetShadowColorRGBA(normalShadow_);
  }
}

void TGuiTextButton::SetNormalColor(TColor c) {
  StoreColor(normal_, c);
  // Setting Focused to its current value re-applies the state, so the new colour shows at once
  // when the button is enabled and unfocused.
  SetFocused(Focused());
}

void TGuiTextButton::SetNormalShadowColor(TColor c) {
  StoreColor(normalShadow_, c);
  SetFocused(Focused());
}

#pragma once
// Text sprites: lines of single-byte text drawn with an IFont from the sprite's top-left corner,
// turned with the sprite, aligned in its width, optionally word-wrapped to its width, with an
// optional drop shadow and a window of visible lines.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/gui/Sprite.h"

class TTextSprite : public TAbstractSprite {
public:
  GUI_COMPONENT_CLASS(TTextSprite)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  // The virtual constructor: no font, no lines, shadow black at half alpha, all lines visible.
  void Init(const std::string& name, TGuiComponent* parent) override;
  // As Init, plus the font, and alpha testing and blending on (captions of composite controls).
  template <class T = TTextSprite>
  static T* CreateWithFont(const std::string& name, TGuiComponent* parent, TRefPtr<IFont> font) {
    T* sprite = NewGuiComponent<T>(name, parent);
    sprite->font_ = std::move(font);
    sprite->localize_ = false;
    sprite->SetAlphaTest(true);
    sprite->SetBlending(true);
    return sprite;
  }
  void Assign(const TGuiComponent& source) override;
  void Draw(bool selectionPass) override;
  void DrawSprite() override;
  // Snaps the translation to whole pixels, so text starts on a pixel.
  void UpdateTransform() override;

  IFont* Font() const { return font_.get(); }
  void SetFont(TRefPtr<IFont> font) { font_ = std::move(font); }

  // The text, one entry per line. Every change goes through these, so the wrapped form follows.
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void AddLine(const std::string& line);
  void SetLine(int index, const std::string& line);
  void ClearLines();
  // Lines as one string, each followed by CR LF; writing splits at CR LF, CR or LF.
  std::string Text() const;
  void SetText(const std::string& text);

  // Present only while WordWrap is on.
  const std::vector<std::string>* WrappedLines() const { return wrappedLines_.get(); }
  // The lines drawn: the wrapped ones while WordWrap is on.
  const std::vector<std::string>& DrawnLines() const { return wrappedLines_ ? *wrappedLines_ : lines_; }

  bool WordWrap() const { return static_cast<bool>(wrappedLines_); }
  void SetWordWrap(bool value);
  bool Localize() const { return localize_; }
  void SetLocalize(bool value) { localize_ = value; }
  float ShadowDistance() const { return shadowDistance_; }
  void SetShadowDistance(float value) { shadowDistance_ = value; }
  float LineSize() const { return lineSize_; }
  void SetLineSize(float value) { lineSize_ = value; }
  bool DrawShadow() const { return drawShadow_; }
  void SetDrawShadow(bool value) { drawShadow_ = value; }
  bool UseKerning() const { return useKerning_; }
  void SetUseKerning(bool value) { useKerning_ = value; }
  TGuiTextAlign TextAlign() const { return textAlign_; }
  void SetTextAlign(TGuiTextAlign value) { textAlign_ = value; }
  const TColorRGBA& ShadowColorRGBA() const { return shadowColor_; }
  void SetShadowColorRGBA(const TColorRGBA& value) { shadowColor_ = value; }
  TColor ShadowColor() const { return Color3ToTColor(shadowColor_); }
  void SetShadowColor(TColor value) { TColorToColorRGBA(value, shadowColor_, shadowColor_.a); }
  float ShadowAlpha() const { return shadowColor_.a; }
  void SetShadowAlpha(float value) { shadowColor_.a = value; }
  int FirstVisibleLine() const { return firstVisibleLine_; }
  void SetFirstVisibleLine(int value) { firstVisibleLine_ = value; }
  int CountVisibleLines() const { return countVisibleLines_; }
  void SetCountVisibleLines(int value) { countVisibleLines_ = value; }

  // The font's width of a text (0 without a font).
  float GetTextWidth(const std::string& text) const;
  // Line advance times the number of drawn lines (0 without a font).
  float GetTextHeight() const;
  // The first and last line handed to the font: a negative count means through the last line.
  void VisibleLineRange(int& first, int& last) const;
  // Rewraps Lines into WrappedLines at the sprite's width.
  void WrapLines();

protected:
  void SizeChanged() override;

private:
  void LinesChanged();

  bool selectionPassFlag_ = false;
  TRefPtr<IFont> font_;
  std::unique_ptr<std::vector<std::string>> wrappedLines_;
  std::vector<std::string> lines_;
  bool localize_ = false;
  float shadowDistance_ = 1;
  float lineSize_ = 0;
  bool drawShadow_ = false;
  bool useKerning_ = false;
  TGuiTextAlign textAlign_ = taLeft;
  TColorRGBA shadowColor_{0, 0, 0, 0.5f};
  int firstVisibleLine_ = -1;
  int countVisibleLines_ = -1;
};

// Word wrap of lines at width limit with the given measure. Words are never split; a break
// falls after the delimiter run that ends the last fitting word (delimiters: NUL, LF, CR,
// space, "!", ",", "-", ":", ";", "?"); delimiters at the end of a wrapped line are dropped;
// every entry yields at least one line; a word wider than the limit stands on a line of its
// own. The measure sees no control codes (they take no room).
std::vector<std::string> WrapTextLines(const std::vector<std::string>& lines, float limit,
                                       const std::function<float(const std::string&)>& measure);

// The matrix text is drawn under: DrawMatrix with its x and y axes made unit length (the
// width and height taken out), so text is laid out in design units; a zero axis falls back to
// the sprite's rotation. width receives the length of the x axis.
TMat4 TextDrawMatrix(const TMat4& drawMatrix, const TMat3& transform, float& width);

#pragma once
// Sprites: controls that draw something in their unit square under their DrawMatrix.
// TAbstractSprite adds colour, alpha testing and blending; TSprite draws a whole texture and
// TFrameSprite one frame of a texture atlas. Textures come through the GUI texture loader
// (GuiResources.h) and are held, counted, until the image changes or the sprite goes.
#include <string>

#include "engine/gui/GuiControl.h"
#include "engine/math/Color.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"

enum TSpriteBlendMode : uint8_t {
  sbTransparency,  // source alpha, one minus source alpha
  sbAdditive,      // source alpha, one
};

class TAbstractSprite : public TGuiControl {
public:
  GUI_COMPONENT_CLASS(TAbstractSprite)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  void Init(const std::string& name, TGuiComponent* parent) override;
  // False while MouseTransparent, else the transformable test.
  bool HitTest(const TVec2& point) const override;
  void Assign(const TGuiComponent& source) override;
  // Content in the sprite's colour state, then the children outside it.
  void Draw(bool selectionPass) override;

  bool MouseTransparent() const { return mouseTransparent_; }
  void SetMouseTransparent(bool value) { mouseTransparent_ = value; }
  bool AlphaTest() const { return alphaTest_; }
  void SetAlphaTest(bool value) { alphaTest_ = value; }
  bool Blending() const { return blending_; }
  void SetBlending(bool value) { blending_ = value; }
  TSpriteBlendMode BlendMode() const { return blendMode_; }
  void SetBlendMode(TSpriteBlendMode value) { blendMode_ = value; }
  const TColorRGBA& Color() const { return color_; }
  void SetColor(const TColorRGBA& value) { color_ = value; }
  // Published colour: red, green and blue as an integer colour (the alpha is kept), and alpha.
  TColor Clr() const { return Color3ToTColor(color_); }
  void SetClr(TColor value) { TColorToColorRGBA(value, color_, color_.a); }
  float ClrAlpha() const { return color_.a; }
  void SetClrAlpha(float value) { color_.a = value; }

  // Drawn with blending: asked for, or the colour is not opaque.
  bool NeedsBlending() const { return blending_ || color_.a < 1.0f; }

  // Draws the content in the unit square; the abstract sprite draws nothing.
  virtual void DrawSprite() {}

protected:
  // Push the colour-buffer and current attributes and set alpha test, blending and colour;
  // EndSpriteState pops them.
  void BeginSpriteState() const;
  void EndSpriteState() const;
  // The state part of BeginSpriteState, under a push the caller makes.
  void ApplySpriteState() const;
  // The active framework's unit square.
  static void DrawUnitQuad();

private:
  bool mouseTransparent_ = false;
  bool alphaTest_ = false;
  bool blending_ = false;
  TColorRGBA color_{1, 1, 1, 1};
  TSpriteBlendMode blendMode_ = sbTransparency;
};

class TSprite : public TAbstractSprite {
public:
  GUI_COMPONENT_CLASS(TSprite)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  void Assign(const TGuiComponent& source) override;
  void DrawSprite() override;

  const std::string& Image() const { return image_; }
  // Loads the image (no mipmaps, no resizing, compression as DisableCompression says), clamped
  // at its edges; an empty name releases the texture.
  void SetImage(const std::string& fileName);
  ITexture* Texture() const { return texture_.get(); }
  void SetTexture(TRefPtr<ITexture> texture) { texture_ = std::move(texture); }
  bool DisableCompression() const { return disableCompression_; }
  void SetDisableCompression(bool value) { disableCompression_ = value; }

private:
  std::string image_;
  TRefPtr<ITexture> texture_;
  bool disableCompression_ = true;
};

// Where frame k of an atlas lies in texture coordinates (t = 0 is the image's bottom row).
struct TFrameTexRect {
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

class TFrameSprite : public TAbstractSprite {
public:
  GUI_COMPONENT_CLASS(TFrameSprite)
  // The "Gui" file form of the component (GuiFile.cpp).
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;
  // The sprite constructor, the three values, then SetImage.
  static TFrameSprite* CreateWithImage(const std::string& name, TGuiComponent* parent, bool disableCompression,
                                       int frameTexSizeX, int frameTexSizeY, const std::string& image);
  void BeforeDestroy() override;
  void Assign(const TGuiComponent& source) override;
  void DrawSprite() override;

  const std::string& Image() const { return image_; }
  void SetImage(const std::string& fileName);
  ITexture* Texture() const { return texture_.get(); }
  bool DisableCompression() const { return disableCompression_; }
  void SetDisableCompression(bool value) { disableCompression_ = value; }

  int FrameTexSizeX() const { return frameTexSizeX_; }
  int FrameTexSizeY() const { return frameTexSizeY_; }
  void SetFrameTexSizeX(int value);
  void SetFrameTexSizeY(int value);
  int ActiveFrame() const { return activeFrame_; }
  // Clamped to 0 .. FrameCount - 1 (-1 while there are no frames).
  void SetActiveFrame(int value);
  // Stored as given: the "Gui" reader sets the frame before the image that makes the frames.
  void SetActiveFrameUnclamped(int value) { activeFrame_ = value; }
  int FrameCount() const { return frameCount_; }
  int Columns() const { return columns_; }
  int TextureWidth() const { return textureWidth_; }
  int TextureHeight() const { return textureHeight_; }
  float FrameU() const { return frameU_; }
  float FrameV() const { return frameV_; }

  // The texture rectangle drawn for a frame: frame 0's quad, moved to the frame's column and
  // row (frames outside 1 .. FrameCount - 1 draw frame 0).
  TFrameTexRect FrameTexRect(int frame) const;
  // Recomputes the atlas layout from the texture and frame sizes and compiles frame 0's quad;
  // nothing while one of the sizes is 0.
  void RebuildFrames();
  // For tests and loaders that make the texture themselves: the atlas and its size in texels.
  void SetTexture(TRefPtr<ITexture> texture);

private:
  // The texture-coordinate offset of a frame from frame 0.
  void FrameOffset(int frame, float& ds, float& dt) const;
  void DeleteFrameList();

  bool disableCompression_ = true;
  unsigned frameList_ = 0;
  TRefPtr<ITexture> texture_;
  float frameU_ = 0, frameV_ = 0;
  int activeFrame_ = 0;
  int frameCount_ = 0;
  int columns_ = 0;
  int textureWidth_ = 0, textureHeight_ = 0;
  int frameTexSizeX_ = 0, frameTexSizeY_ = 0;
  std::string image_;
};

#pragma once
// Bitmap fonts: an atlas with one cell per character, a display list per code (0..255) that
// draws the glyph's quad and moves the pen by its advance, advances in design units and, for
// system fonts, kerning pairs.
//
// Making a font is split in two: a raster (TFontRaster: the atlas pixels and the cell
// measurements, plain CPU work that tests can build by hand) and the font over it, which adds
// the texture and the lists when a GL context is current. Without GL a font still measures
// text; drawing then does nothing.
//
// Lifetime: counted. The last IFont reference frees the font, which then leaves the font
// manager's cache (FontManager.h).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"

class TImageFileData;
class TGuiFramework;

struct TKerningPair {
  uint8_t first = 0, second = 0;
  int16_t amount = 0;  // pixels of the rasterised font
};

struct TFontRaster {
  std::string charSet;            // atlas order; never empty here (the 256 codes when none given)
  int cellWidth = 0, cellHeight = 0;
  std::vector<int> widths;        // texels per charset index
  std::vector<TKerningPair> kerning;
  float charSizeX = 0;            // cell width in design units
  float lineSize = 0;             // cell height in design units
  int anisotropy = 0;
  // Rows bottom first; one-channel images are uploaded as alpha.
  std::unique_ptr<TImageFileData> image;
  // The point size the face was rasterised at (system fonts; 0 for atlas files).
  int rasterPointSize = 0;
};

// The 256 codes in order: the character set of fonts that name none.
std::string AllCodesCharSet();

// The smallest power of two S with S*S - S*(S mod cellWidth) - S*(S mod cellHeight) >=
// cellWidth * cellHeight * charCount. Cell sizes below 1 count as 1.
int GetTextureSize(int cellWidth, int cellHeight, int charCount);
// GetTextureSize, with the warning when the atlas exceeds maxTextureSize (0: unknown, no check);
// the size is used all the same.
int CheckedTextureSize(int cellWidth, int cellHeight, int charCount, int maxTextureSize);

// A run of characters drawn with one list call, then a pen shift (design units) before the next.
struct TKerningRun {
  size_t start = 0, count = 0;
  float shift = 0;
};

class TBitmapFont : public IFont {
public:
  // Builds the raster from the parameters (an atlas description, else the system font), then
  // the font. Needs a live GUI framework (its design size and viewport set the scale).
  static TRefPtr<IFont> Create(const TFontParameters& parameters);
  // The font over a raster made elsewhere (tests, the loaders above).
  static TRefPtr<IFont> CreateFromRaster(const TFontParameters& parameters, TFontRaster raster);

  int32_t _AddRef() override { return ++refCount_; }
  int32_t _Release() override;

  void DrawText(const std::string& text, bool useKerning) override;
  void DrawLines(const std::vector<std::string>& lines, int firstLine, int lastLine, float lineSize, float width,
                 TGuiTextAlign align, bool useKerning) override;
  float GetTextWidth(const std::string& text, bool useKerning) override;
  float GetLineSize() override { return lineSize_; }
  std::string GetName() override { return parameters_.Name; }
  std::string GetCharSet() override { return charSet_; }
  void GetParameters(TFontParameters& parameters) override { parameters = parameters_; }

  // Kerning of a pair in design units (0 without kerning).
  float KerningAmount(unsigned char first, unsigned char second) const;
  bool HasKerning() const { return static_cast<bool>(kerning_); }
  // How a text is split into list calls: one run without kerning, else a new run after every
  // pair with a non-zero amount.
  std::vector<TKerningRun> KerningRuns(const std::string& text, bool useKerning) const;

  float Advance(unsigned char code) const { return advances_[code]; }
  float CharSizeX() const { return charSizeX_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int TextureWidth() const { return textureWidth_; }
  int TextureHeight() const { return textureHeight_; }
  int CharCount() const { return int(charSet_.size()); }
  int RasterPointSize() const { return rasterPointSize_; }
  unsigned ListBase() const { return listBase_; }
  ITexture* Texture() const { return texture_.get(); }

private:
  TBitmapFont(const TFontParameters& parameters, TFontRaster raster);
  ~TBitmapFont();
  void BuildGlyphLists(const std::vector<int>& widths);
  void CallRuns(const std::string& text, bool useKerning) const;

  int32_t refCount_ = 0;
  std::unique_ptr<std::array<int16_t, 256 * 256>> kerning_;  // pixels; only with pairs
  TRefPtr<ITexture> texture_;
  std::array<float, 256> advances_{};
  unsigned listBase_ = 0;
  int textureWidth_ = 0, textureHeight_ = 0;
  int cellWidth_ = 0, cellHeight_ = 0;
  float charSizeX_ = 0;
  float lineSize_ = 0;
  int rasterPointSize_ = 0;
  std::string charSet_;
  TFontParameters parameters_;
};

// Atlas widths in texels per charset index, measured per cell: the offset of the rightmost
// column with coverage above 0, plus one (a glyph's last column is part of it); an empty cell
// gets the whole cell width. Coverage is the alpha of RGBA images and the byte of one-channel
// images; other images give every character round(charSizeX).
std::vector<int> MeasureAtlasWidths(const TImageFileData& image, int charCount, int cellWidth, int cellHeight,
                                    float charSizeX);

// Reads a "BitmapFont" description and its atlas (found through the search paths). The
// character set is the file's text in Latin-1 (see FontTextOf); cells larger than the atlas
// image raise EEngineError naming the file.
TFontRaster LoadBitmapFontRaster(const std::string& xmlFileName);

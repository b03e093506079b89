/*
 * Builds bitmap fonts: a raster (atlas pixels, cell sizes, per-character texel widths, kerning) is
 * loaded from a description or taken ready-made, then turned into a font. Texel widths become
 * design-unit advances. With GL, the atlas is uploaded and one display list per byte code draws
 * the glyph's quad and moves the pen. Drawing sets glListBase so each byte of a string selects its
 * own list, and kerning splits the string into runs with a pen shift between them. The sizing
 * helpers pick a power-of-two atlas that fits the cells. The counted font frees itself on its last
 * release, leaving the font manager and deleting its lists.
 */
#include "engine/gui/BitmapFont.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gui/FontManager.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiGL.h"
#include "engine/gui/GuiResources.h"
#include "engine/gui/SystemFont.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/TextureManager.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Xml.h"

std::string AllCodesCharSet() {
  // Index equals code, so atlas cell j holds character j.
  std::string all(256, '\0');
  for (int c = 0; c < 256; ++c) all[size_t(c)] = char(c);
  return all;
}

int GetTextureSize(int cellWidth, int cellHeight, int charCount) {
  const int64_t w = std::max(cellWidth, 1), h = std::max(cellHeight, 1);
  // A negative count gives a need of 0, and the size is 1.
  const int64_t need = w * h * int64_t(std::max(charCount, 0));
  int64_t s = 1;
  // Bounded: 2^30 holds any cell set an int can describe.
  while (s < (int64_t(1) << 30) && s * s - s * (s % w) - s * (s % h) < need) s *= 2;
  return int(s);
}

namespace {
constexpr int kLargestFontAtlas = 16384;
}

int CheckedTextureSize(int cellWidth, int cellHeight, int charCount, int maxTextureSize) {
  const int size = GetTextureSize(cellWidth, cellHeight, charCount);
  // A headless run logs this instead of waiting on a box (ShowMessageBox's own fallback).
  if (maxTextureSize > 0 && size > maxTextureSize)
    ShowMessageBox("TBitmapFont.GetTextureSize: Font Texture Size > GL_MAX_TEXTURE_SIZE! ", "error",
                   TMessageBoxKind::Error);
  // Past this the atlas alone would take gigabytes: refused rather than crashing the program.
  if (size > kLargestFontAtlas)
    throw EEngineError(Format("TBitmapFont.GetTextureSize: Font Texture Size %d is too large", size));
  return size;
}

std::vector<int> MeasureAtlasWidths(const TImageFileData& image, int charCount, int cellWidth, int cellHeight,
                                    float charSizeX) {
  std::vector<int> widths(size_t(std::max(charCount, 0)), 0);
  // Four bytes for BGRA, one for luminance or alpha; any other format falls back to a fixed width.
  const int bytes = image.pixelCode == kPixelBGRA ? 4
                    : (image.pixelCode == kPixelLuminance || image.pixelCode == kPixelAlpha) ? 1
                                                                                               : 0;
  if (bytes == 0 || cellWidth <= 0 || cellHeight <= 0) {
    // A non-finite charSizeX counts as 0; 7.6 rounds to 8.
    const float w = std::isfinite(charSizeX) ? std::nearbyint(charSizeX) : 0.0f;
    for (int& width : widths) width = int(std::clamp(w, 0.0f, 65536.0f));
    return widths;
  }
  const int columns = std::max(image.width / cellWidth, 1);
  const size_t needed = size_t(image.width) * size_t(image.height) * size_t(bytes);
  // A pixel buffer shorter than width x height x bytes is never scanned, and every cell then gets
  // the full cell width.
  const bool whole = image.pixels.size() >= needed;
  // Wide arithmetic: cells of a damaged description can lie far outside any int position.
  for (int j = 0; j < charCount; ++j) {
    const int64_t x0 = int64_t(j % columns) * cellWidth, y0 = int64_t(j / columns) * cellHeight;
    // Clamped to the image, so a cell lying wholly outside it is empty and gets cellWidth.
    const int64_t yEnd = std::min<int64_t>(y0 + cellHeight, image.height);
    const int64_t xEnd = std::min<int64_t>(x0 + cellWidth, image.width);
    int64_t last = -1;
    for (int64_t y = y0; whole && y < yEnd; ++y) {
      // Rows are stored bottom first; cells are counted from the top.
      const size_t row = size_t(image.height - 1 - y) * size_t(image.width);
      // Each row starts right of the rightmost covered column found so far, so later rows only
      // look further right.
      for (int64_t x = x0 + last + 1; x < xEnd; ++x) {
        // The last byte of a pixel: alpha for BGRA, the only byte otherwise.
        const uint8_t coverage = image.pixels[(row + size_t(x)) * size_t(bytes) + size_t(bytes - 1)];
        if (coverage > 0) last = x - x0;
      }
    }
    // Coverage up to offset 5 gives width 6.
    widths[size_t(j)] = last < 0 ? cellWidth : int(last + 1);
  }
  return widths;
}

TFontRaster LoadBitmapFontRaster(const std::string& xmlFileName) {
  TXmlDocument doc;
  doc.LoadFromFile(xmlFileName);
  const TXmlNode root = doc.RequiredDocumentElement("BitmapFont");
  TFontRaster raster;
  raster.charSet = FontTextOf(root.Child("CharSet"));
  // An empty or missing CharSet stands for all 256 codes.
  if (raster.charSet.empty()) raster.charSet = AllCodesCharSet();
  raster.charSizeX = root.RequiredChildFloat("CharSizeX");
  raster.lineSize = root.RequiredChildFloat("CharSizeY");
  raster.cellWidth = root.RequiredChildInteger("CharImgSizeX");
  raster.cellHeight = root.RequiredChildInteger("CharImgSizeY");
  if (raster.cellWidth <= 0 || raster.cellHeight <= 0)
    root.RaiseError("", "the cell size in texels must be positive");
  // Atlas files always get anisotropy 4.
  raster.anisotropy = 4;
  raster.image = LoadImageFile(FindGuiDataFile(root.RequiredChild("Image").RequiredString("Filename")));
  if (raster.cellWidth > raster.image->width || raster.cellHeight > raster.image->height)
    root.RaiseError("", Format("a cell of %d x %d texels does not fit the atlas image of %d x %d", raster.cellWidth,
                               raster.cellHeight, raster.image->width, raster.image->height));
  // One-channel atlases are coverage: text takes the current colour.
  if (raster.image->pixelCode == kPixelLuminance) raster.image->pixelCode = kPixelAlpha;
  // Measured after the luminance-to-alpha switch; both are one byte, so the widths do not change.
  raster.widths = MeasureAtlasWidths(*raster.image, int(raster.charSet.size()), raster.cellWidth,
                                     raster.cellHeight, raster.charSizeX);
  return raster;
}

// ---- TBitmapFont ------------------------------------------------------------------------------

TRefPtr<IFont> TBitmapFont::Create(const TFontParameters& parameters) {
  // A framework is required even for atlas files, which skip its viewport.
  TGuiFramework* framework = GetActiveGuiFramework();
  if (!framework) throw EEngineError("TBitmapFont.Create: no GUI framework");
  if (!parameters.XMLFilename.empty()) return CreateFromRaster(parameters, LoadBitmapFontRaster(parameters.XMLFilename));
  // The system font is rasterised from the viewport against the design size, so the scale is
  // refreshed first.
  framework->RefreshViewportScale();
  return CreateFromRaster(parameters, RasteriseSystemFont(parameters, framework->ViewportWidth(),
                                                          framework->ViewportHeight(), framework->Width(),
                                                          framework->Height()));
}

TRefPtr<IFont> TBitmapFont::CreateFromRaster(const TFontParameters& parameters, TFontRaster raster) {
  // The returned reference is what keeps the font alive; _Release deletes it at zero.
  return TRefPtr<IFont>(new TBitmapFont(parameters, std::move(raster)));
}

TBitmapFont::TBitmapFont(const TFontParameters& parameters, TFontRaster raster)
    : cellWidth_(raster.cellWidth),
      cellHeight_(raster.cellHeight),
      charSizeX_(raster.charSizeX),
      lineSize_(raster.lineSize),
      rasterPointSize_(raster.rasterPointSize),
      charSet_(raster.charSet.empty() ? AllCodesCharSet() : raster.charSet),
      parameters_(parameters) {
  if (!raster.kerning.empty()) {
    // 65536 entries, allocated only when there are pairs; a repeated pair keeps the last amount.
    kerning_ = std::make_unique<std::array<int16_t, 256 * 256>>();
    kerning_->fill(0);
    for (const TKerningPair& p : raster.kerning) (*kerning_)[size_t(p.first) * 256 + p.second] = p.amount;
  }
  // Without an image the texture size stays 0, so BuildGlyphLists compiles no lists and only
  // advances are kept.
  if (raster.image) {
    textureWidth_ = raster.image->width;
    textureHeight_ = raster.image->height;
  }
  // Sized to the charset so BuildGlyphLists can index by position; characters without a width
  // advance 0.
  raster.widths.resize(charSet_.size(), 0);
  BuildGlyphLists(raster.widths);
  if (raster.image && GuiHasGL() && TextureManager()) {
    raster.image->mipmap = false;
    raster.image->anisotropy = raster.anisotropy;
    raster.image->disableCompression = true;
    raster.image->suppressResizing = true;
    texture_ = TextureManager()->CreateFromImageData(*raster.image);
  }
}

TBitmapFont::~TBitmapFont() {
  // Leaving the cache first, so the manager never hands out this font once destruction has begun.
  if (TFontManager* manager = FontManager()) manager->RemoveFont(this);
  texture_ = nullptr;
  // All 256 names were reserved at once, so all 256 are freed.
  if (listBase_ && GuiHasGL()) glDeleteLists(listBase_, 256);
}

int32_t TBitmapFont::_Release() {
  const int32_t left = --refCount_;
  // left is a local copy, so returning it after delete is fine.
  if (left == 0) delete this;
  return left;
}

void TBitmapFont::BuildGlyphLists(const std::vector<int>& widths) {
  // Codes absent from the charset keep advance 0; their lists are never defined, and calling one
  // in GL does nothing.
  advances_.fill(0);
  const bool gl = GuiHasGL() && textureWidth_ > 0 && textureHeight_ > 0;
  if (gl) listBase_ = glGenLists(256);
  const int columns = cellWidth_ > 0 ? std::max(textureWidth_ / cellWidth_, 1) : 1;
  const double du = textureWidth_ > 0 ? double(cellWidth_) / textureWidth_ : 0;
  const double dv = textureHeight_ > 0 ? double(cellHeight_) / textureHeight_ : 0;
  for (size_t j = 0; j < charSet_.size(); ++j) {
    const unsigned char c = static_cast<unsigned char>(charSet_[j]);
    const int w = widths[j];
    // Texels to design units: charSizeX 16, cellWidth 32 and w 20 give 10. A code repeated in the
    // charset ends with its last entry's advance and list.
    advances_[c] = cellWidth_ > 0 ? charSizeX_ / float(cellWidth_) * float(w) : 0.0f;
    if (!gl || !listBase_) continue;
    const int col = int(j) % columns, row = int(j) / columns;
    // The quad covers only the measured glyph width, not the whole cell.
    const double wu = double(w) / textureWidth_;
    const double u0 = col * du, u1 = col * du + wu;
    // Atlas rows are stored bottom first, so cell row 0 sits at the top of v: with dv 0.25 it
    // spans v 0.75 to 1.
    const double vBottom = 1 - (row + 1) * dv, vTop = 1 - row * dv;
    glNewList(listBase_ + c, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2d(u0, vBottom);
    // y grows downward: the bottom of the cell maps to y = lineSize.
    glVertex2f(0, lineSize_);
    glTexCoord2d(u1, vBottom);
    glVertex2f(advances_[c], lineSize_);
    glTexCoord2d(u1, vTop);
    glVertex2f(advances_[c], 0);
    glTexCoord2d(u0, vTop);
    glVertex2f(0, 0);
    glEnd();
    // The translation is compiled into the list, so consecutive glCallLists lay glyphs side by
    // side.
    glTranslatef(advances_[c], 0, 0);
    glEndList();
  }
}

float TBitmapFont::KerningAmount(unsigned char first, unsigned char second) const {
  if (!kerning_) return 0;
  // Indexed as first * 256 + second, the same layout the constructor fills.
  const int16_t k = (*kerning_)[size_t(first) * 256 + second];
  // Pixels of the rasterised face, scaled to design units as the advances are.
  return k == 0 || cellWidth_ <= 0 ? 0.0f : float(k) * charSizeX_ / float(cellWidth_);
}

// Sums advances, then each adjacent pair's kerning: the same shifts CallRuns applies, before
// snapping.
float TBitmapFont::GetTextWidth(const std::string& text, bool useKerning) {
  float width = 0;
  for (char ch : text) width += advances_[static_cast<unsigned char>(ch)];
  if (useKerning && kerning_ && text.size() >= 2)
    for (size_t i = 0; i + 1 < text.size(); ++i)
      width += KerningAmount(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
  return width;
}

std::vector<TKerningRun> TBitmapFont::KerningRuns(const std::string& text, bool useKerning) const {
  std::vector<TKerningRun> runs;
  if (text.empty()) return runs;
  if (!useKerning || !kerning_ || text.size() < 2) {
    runs.push_back({0, text.size(), 0});
    return runs;
  }
  size_t start = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const float k = KerningAmount(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
    if (k == 0) continue;
    // "AVA" with -1 for both pairs gives {0, 1, -1}, {1, 1, -1}, {2, 1, 0}; the last run never
    // shifts.
    runs.push_back({start, i + 1 - start, k});
    start = i + 1;
  }
  runs.push_back({start, text.size() - start, 0});
  return runs;
}

void TBitmapFont::CallRuns(const std::string& text, bool useKerning) const {
  TGuiFramework* framework = GetActiveGuiFramework();
  for (const TKerningRun& run : KerningRuns(text, useKerning)) {
    // Relies on the caller's glListBase, so each byte calls its own glyph list.
    glCallLists(GLsizei(run.count), GL_UNSIGNED_BYTE, text.data() + run.start);
    // Shifts go through the framework's SnapX when one is active, so drawn widths can differ
    // slightly from GetTextWidth.
    if (run.shift != 0) glTranslatef(framework ? framework->SnapX(run.shift) : run.shift, 0, 0);
  }
}

void TBitmapFont::DrawText(const std::string& text, bool useKerning) {
  if (text.empty() || !listBase_ || !GuiHasGL()) return;
  // Restores the list base and texture binding; the matrix guard below undoes the pen movement the
  // lists make.
  TGLAttribGuard state(GL_LIST_BIT | GL_TEXTURE_BIT);
  if (texture_) texture_->Bind();
  glListBase(listBase_);
  TGLMatrixGuard matrix;
  CallRuns(text, useKerning);
}

void TBitmapFont::DrawLines(const std::vector<std::string>& lines, int firstLine, int lastLine, float lineSize,
                            float width, TGuiTextAlign align, bool useKerning) {
  const int count = int(lines.size());
  if (firstLine < 0) firstLine = 0;
  if (lastLine < 0 || lastLine >= count) lastLine = count - 1;
  if (count == 0 || lastLine < firstLine || !listBase_ || !GuiHasGL()) return;
  // A lineSize of 0 means the font's own.
  if (lineSize == 0) lineSize = lineSize_;
  TGLAttribGuard state(GL_LIST_BIT | GL_TEXTURE_BIT);
  if (texture_) texture_->Bind();
  glListBase(listBase_);
  float box = 0;
  // The box width matters only for right and centre alignment.
  if (align != taLeft) {
    if (width >= 0) {
      box = width;
    } else {
      for (int i = firstLine; i <= lastLine; ++i) box = std::max(box, GetTextWidth(lines[size_t(i)], useKerning));
    }
  }
  TGuiFramework* framework = GetActiveGuiFramework();
  for (int i = firstLine; i <= lastLine; ++i) {
    const std::string& line = lines[size_t(i)];
    float x = 0;
    if (align == taRight) x = box - GetTextWidth(line, useKerning);
    // A box of 100 and a line of 60 start the line at 20.
    if (align == taCenter) x = (box - GetTextWidth(line, useKerning)) * 0.5f;
    const float y = float(i - firstLine) * lineSize;
    // One guard per line, so each line starts from the block's origin rather than where the last
    // pen stopped.
    TGLMatrixGuard matrix;
    glTranslatef(framework ? framework->SnapX(x) : x, framework ? framework->SnapY(y) : y, 0);
    if (!line.empty()) CallRuns(line, useKerning);
  }
}

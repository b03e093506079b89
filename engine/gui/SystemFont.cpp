/*
 * Turns a font description into a glyph atlas with FreeType. FindFontFaceFile picks a file, trying
 * the registered font files by family and style before the system font lookup. RasteriseSystemFont
 * renders each character once and sizes a square atlas from the widest cell and the line height.
 * It then draws every glyph with its rules into its cell, gathers kerning pairs, and returns the
 * image bottom row first with sizes scaled to design units. TFreeType and TFace release their
 * FreeType objects when they leave scope.
 */
#include "engine/gui/SystemFont.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "engine/gui/FontManager.h"
#include "engine/gui/GuiGL.h"
#include "engine/render/FontLookup.h"
#include "engine/resources/ImageFile.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
constexpr int kDpi = 96;

struct TFreeType {
  FT_Library lib = nullptr;
  TFreeType() {
    if (FT_Init_FreeType(&lib) != 0) throw EEngineError("TBitmapFont: FreeType could not be initialized");
  }
  ~TFreeType() { FT_Done_FreeType(lib); }
};

struct TFace {
  FT_Face face = nullptr;
  TFace(FT_Library lib, const std::string& file, FT_Long index = 0) {
    if (FT_New_Face(lib, file.c_str(), index, &face) != 0) face = nullptr;
  }
  ~TFace() {
    if (face) FT_Done_Face(face);
  }
};

// These read 26.6 fixed-point values. Ceil26 rounds up, so 641 gives 11; Round26 rounds to the
// nearest, so 96 gives 2.
int Ceil26(FT_Pos v) { return int((v + 63) >> 6); }
int Round26(FT_Pos v) { return int(std::lround(double(v) / 64.0)); }

bool HasStyle(FT_Face face, bool bold, bool italic) {
  return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) == bold &&
         ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) == italic;
}

}  // namespace

int SystemFontPointSize(int size, int viewportHeight, float designWidth) {
  // The size scales with the viewport height over the design width. Size 12, height 1080 and width
  // 1920 give 6.75, which rounds to 7. A design width that is zero, negative or not a number, or a
  // result that is not finite, keeps the size as given; other results are held to 0..4096.
  if (!(designWidth > 0)) return size;
  const double points = double(size) * double(viewportHeight) / double(designWidth);
  return std::isfinite(points) ? int(std::clamp(std::nearbyint(points), 0.0, 4096.0)) : size;
}

bool IsFontFile(const std::string& fileName) {
  TFreeType ft;
  TFace face(ft.lib, fileName);
  return face.face != nullptr;
}

std::string FindFontFaceFile(const std::string& family, bool bold, bool italic,
                             const std::vector<std::string>& registeredFiles) {
  TFreeType ft;
  std::string sameFamily;
  for (const std::string& file : registeredFiles) {
    TFace face(ft.lib, file);
    // A registered face of the family with the exact style wins at once. Otherwise the first face
    // of the family is kept as the fallback, and the system lookup runs only when there is none.
    if (!face.face || !face.face->family_name || !SameText(face.face->family_name, family)) continue;
    if (HasStyle(face.face, bold, italic)) return file;
    if (sameFamily.empty()) sameFamily = file;
  }
  if (!sameFamily.empty()) return sameFamily;
  std::string file = FindFontFile(family, bold, italic);
  if (file.empty()) throw EEngineError(Format("Font %s not found", family.c_str()));
  return file;
}

TFontRaster RasteriseSystemFont(const TFontParameters& parameters, int viewportWidth, int viewportHeight,
                                float designWidth, float designHeight) {
  const bool bold = parameters.Style & fsBold, italic = parameters.Style & fsItalic;
  const std::string file = FindFontFaceFile(parameters.FontName, bold, italic, RegisteredFontFiles());
  TFreeType ft;
  TFace holder(ft.lib, file);
  FT_Face face = holder.face;
  if (!face) throw EEngineError(Format("Font %s not found", parameters.FontName.c_str()));
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  TFontRaster raster;
  raster.rasterPointSize = SystemFontPointSize(parameters.Size, viewportHeight, designWidth);
  // A size of 0 is given to FreeType as 1 point, while rasterPointSize keeps 0.
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::max(raster.rasterPointSize, 1)) * 64, kDpi, kDpi) != 0)
    throw EEngineError(Format("Font %s cannot be scaled to %d points", parameters.FontName.c_str(),
                              raster.rasterPointSize));
  // Only a style the face lacks is synthesised, by emboldening each glyph or by a shear transform
  // for the slant.
  const bool emboldenGlyphs = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  const bool slantGlyphs = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  if (slantGlyphs) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Set_Transform(face, &shear, nullptr);
  }
  const int ascent = Ceil26(face->size->metrics.ascender);
  const int descent = Ceil26(-face->size->metrics.descender);

  raster.charSet = parameters.Charset.empty() ? AllCodesCharSet() : parameters.Charset;
  const size_t count = raster.charSet.size();

  // One pass renders every glyph; the bitmaps are kept until the atlas size is known.
  struct TGlyph {
    int width = 0;  // glyph cell width in texels
    int left = 0, top = 0, rows = 0, cols = 0;
    std::vector<uint8_t> pixels;
  };
  std::vector<TGlyph> glyphs(count);
  int cellWidth = 0;
  for (size_t j = 0; j < count; ++j) {
    // Each byte is taken as a code 0..255 and looked up in the Unicode charmap, so it maps to the
    // Latin-1 character with the same code.
    const unsigned char c = static_cast<unsigned char>(raster.charSet[j]);
    TGlyph& g = glyphs[j];
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // A character the face lacks, or cannot load, keeps width 0 and no bitmap.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
      cellWidth = std::max(cellWidth, g.width);
      continue;
    }
    if (emboldenGlyphs) FT_GlyphSlot_Embolden(face->glyph);
    const int advance = Round26(face->glyph->advance.x);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      g.width = advance;
    } else {
      const FT_Bitmap& bm = face->glyph->bitmap;
      g.cols = int(bm.width);
      g.rows = int(bm.rows);
      g.left = face->glyph->bitmap_left;
      g.top = face->glyph->bitmap_top;
      // A visible glyph's cell is its bitmap plus two texels; a space or an empty bitmap uses the
      // advance instead.
      g.width = (c == ' ' || g.cols == 0) ? advance : g.cols + 2;
      g.pixels.resize(size_t(g.cols) * size_t(g.rows));
      for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.cols; ++x)
          g.pixels[size_t(y * g.cols + x)] = bm.buffer[ptrdiff_t(y) * bm.pitch + x];
    }
    cellWidth = std::max(cellWidth, g.width);
  }
  cellWidth = std::max(cellWidth, 1);
  const int cellHeight = std::max(ascent + descent, 1);

  int maxTextureSize = 0;
  // Without GL the maximum texture size handed on is 0.
  if (GuiHasGL()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  const int size = CheckedTextureSize(cellWidth, cellHeight, int(count), maxTextureSize);
  const int columns = std::max(size / cellWidth, 1);

  // Underline and strike-out as the face's metrics place them, at least a pixel thick.
  const FT_Fixed yScale = face->size->metrics.y_scale;
  const int lineThickness = std::max(1, Round26(FT_MulFix(face->underline_thickness, yScale)));
  // FreeType gives the underline position as negative below the base line, so subtracting it
  // places the underline under the ascent. Without an OS/2 strike-out value, the strike line sits
  // a third of the ascent above the base line.
  const int underlineY = ascent - Round26(FT_MulFix(face->underline_position, yScale));
  int strikeY = ascent - ascent / 3;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->yStrikeoutPosition > 0)
    strikeY = ascent - Round26(FT_MulFix(os2->yStrikeoutPosition, yScale));

  std::vector<uint8_t> atlas(size_t(size) * size_t(size), 0);  // top row first while drawing
  auto plot = [&](int x, int y, uint8_t v, int cellX, int cellY) {
    // Writes stay inside the glyph's cell and the atlas, and overlapping coverage keeps the larger
    // value.
    if (x < cellX || x >= cellX + cellWidth || y < cellY || y >= cellY + cellHeight) return;
    if (x >= size || y >= size) return;
    uint8_t& p = atlas[size_t(y) * size_t(size) + size_t(x)];
    p = std::max(p, v);
  };
  raster.widths.resize(count);
  for (size_t j = 0; j < count; ++j) {
    const TGlyph& g = glyphs[j];
    raster.widths[j] = g.width;
    // Cells fill rows from left to right: with 9 columns, character 20 lands in column 2, row 2.
    const int cellX = int(j % size_t(columns)) * cellWidth, cellY = int(j / size_t(columns)) * cellHeight;
    // The black box starts at the cell's left edge, the base line lies ascent below its top.
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.cols; ++x)
        plot(cellX + x, cellY + ascent - g.top + y, g.pixels[size_t(y * g.cols + x)], cellX, cellY);
    auto rule = [&](int top) {
      for (int y = top; y < top + lineThickness; ++y)
        for (int x = 0; x < g.width; ++x) plot(cellX + x, cellY + y, 255, cellX, cellY);
    };
    // The underline is pulled up so its whole thickness fits inside the cell.
    if (parameters.Style & fsUnderline) rule(std::min(underlineY, cellHeight - lineThickness));
    if (parameters.Style & fsStrikeOut) rule(strikeY);
  }

  // Every ordered pair of mapped characters is queried, count squared calls in all. Only non-zero
  // amounts are kept, clamped to 16 bits.
  if (FT_HAS_KERNING(face)) {
    std::vector<FT_UInt> indices(count);
    for (size_t j = 0; j < count; ++j)
      indices[j] = FT_Get_Char_Index(face, static_cast<unsigned char>(raster.charSet[j]));
    for (size_t a = 0; a < count; ++a) {
      if (!indices[a]) continue;
      for (size_t b = 0; b < count; ++b) {
        if (!indices[b]) continue;
        FT_Vector k{0, 0};
        if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_DEFAULT, &k) != 0) continue;
        const int amount = Round26(k.x);
        if (amount != 0)
          raster.kerning.push_back({static_cast<uint8_t>(raster.charSet[a]), static_cast<uint8_t>(raster.charSet[b]),
                                    int16_t(std::clamp(amount, -32768, 32767))});
      }
    }
  }

  auto image = std::make_unique<TImageFileData>();
  image->pixelCode = kPixelAlpha;
  image->width = image->height = size;
  image->pixels.resize(atlas.size());
  for (int y = 0; y < size; ++y)  // bottom row first, as GL takes it
    std::copy_n(atlas.begin() + ptrdiff_t(y) * size, size, image->pixels.begin() + ptrdiff_t(size - 1 - y) * size);
  raster.image = std::move(image);
  raster.cellWidth = cellWidth;
  raster.cellHeight = cellHeight;
  // Cell sizes go back to design units by the viewport ratio: a 20-texel cell at viewport width
  // 960 and design width 1920 becomes 40. A zero viewport keeps the texel size.
  raster.charSizeX = viewportWidth != 0 ? designWidth / float(viewportWidth) * float(cellWidth) : float(cellWidth);
  raster.lineSize =
      viewportHeight != 0 ? designHeight / float(viewportHeight) * float(cellHeight) : float(cellHeight);
  return raster;
}

// The GUI's own atlas font: printable ASCII of the system sans face, baked with FreeType into a
// 32-bit TGA (white, coverage in alpha) with its "BitmapFont" description.
//
// The engine measures each glyph's width as the last column with alpha above 0, so every cell
// carries one nearly transparent texel at the glyph's pen advance: text then keeps the face's
// spacing instead of letters touching.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/AssetGen.h"

namespace {
constexpr int kPixelSize = 20;
constexpr int kCellWidth = 22;
constexpr int kCellHeight = 24;
constexpr int kAtlasSize = 256;  // holds 95 cells of 22 x 24 in rows of 11

std::string SansFaceFile() {
  if (!FcInit()) throw std::runtime_error("fontconfig could not be initialized");
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* text = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
    file = reinterpret_cast<const char*>(text);
  if (match) FcPatternDestroy(match);
  // Fontconfig's caches go too: the generator runs under the leak checker in test builds.
  FcFini();
  if (file.empty()) throw std::runtime_error("no sans face found");
  return file;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

void PutLE16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
}  // namespace

void GenerateFonts(const TAssetOutput& out) {
  std::string charSet;
  for (int c = 32; c < 127; ++c) charSet += char(c);

  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialized");
  FT_Face face = nullptr;
  const std::string file = SansFaceFile();
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(lib);
    throw std::runtime_error("cannot open " + file);
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  const int ascent = int((face->size->metrics.ascender + 63) >> 6);

  // Alpha coverage, top row first while baking.
  std::vector<uint8_t> alpha(size_t(kAtlasSize) * kAtlasSize, 0);
  const int columns = kAtlasSize / kCellWidth;
  for (size_t j = 0; j < charSet.size(); ++j) {
    const int cellX = int(j % columns) * kCellWidth, cellY = int(j / columns) * kCellHeight;
    if (FT_Load_Char(face, static_cast<unsigned char>(charSet[j]), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const int left = std::max(0, int(g->bitmap_left));
    for (int y = 0; y < int(g->bitmap.rows); ++y)
      for (int x = 0; x < int(g->bitmap.width); ++x) {
        const int ax = cellX + left + x, ay = cellY + ascent - g->bitmap_top + y;
        if (ax >= cellX + kCellWidth || ay < cellY || ay >= cellY + kCellHeight) continue;
        alpha[size_t(ay) * kAtlasSize + size_t(ax)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
      }
    const int advance = std::clamp(int((g->advance.x + 32) >> 6), 1, kCellWidth);
    uint8_t& marker = alpha[size_t(cellY + ascent) * kAtlasSize + size_t(cellX + advance - 1)];
    marker = std::max<uint8_t>(marker, 1);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // Uncompressed true-colour TGA, 8 alpha bits, bottom row first.
  std::string tga;
  tga += char(0);
  tga += char(0);
  tga += char(2);
  tga.append(5, '\0');
  PutLE16(tga, 0);
  PutLE16(tga, 0);
  PutLE16(tga, kAtlasSize);
  PutLE16(tga, kAtlasSize);
  tga += char(32);
  tga += char(8);
  for (int y = kAtlasSize - 1; y >= 0; --y)
    for (int x = 0; x < kAtlasSize; ++x) {
      tga.append(3, char(255));
      tga += char(alpha[size_t(y) * kAtlasSize + size_t(x)]);
    }
  out.Write("fonts/SansAtlas.tga", tga);

  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<BitmapFont Name=\"SansAtlas\">\n"
      "\t<Image Filename=\"fonts/SansAtlas.tga\" DisableCompression=\"true\"/>\n"
      "\t<CharSet>" + XmlEscaped(charSet) + "</CharSet>\n"
      "\t<CharSizeX>" + std::to_string(kCellWidth) + "</CharSizeX>\n"
      "\t<CharSizeY>" + std::to_string(kCellHeight) + "</CharSizeY>\n"
      "\t<CharImgSizeX>" + std::to_string(kCellWidth) + "</CharImgSizeX>\n"
      "\t<CharImgSizeY>" + std::to_string(kCellHeight) + "</CharImgSizeY>\n"
      "\t<Spacing>0</Spacing>\n"
      "\t<LineSize>" + std::to_string(kCellHeight) + "</LineSize>\n"
      "</BitmapFont>\n";
  out.Write("fonts/SansAtlas.xml", xml);
}

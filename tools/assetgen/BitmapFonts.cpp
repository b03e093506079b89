// The GUI's atlas fonts: characters of a system face, baked with FreeType into a 32-bit TGA
// (white, coverage in alpha) with its "BitmapFont" description.
//
// The engine measures each glyph's width as the last column with alpha above 0, so every cell
// carries one nearly transparent texel at the glyph's pen advance: text then keeps the face's
// spacing instead of letters touching.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/AssetGen.h"

namespace {
std::string FaceFile(const std::string& face) {
  if (!FcInit()) throw std::runtime_error("fontconfig could not be initialized");
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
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
  if (file.empty()) throw std::runtime_error("no face found for " + face);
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

// Whole numbers without a fraction, others with as few digits as they need.
std::string Number(float v) {
  if (v == float(int(v))) return std::to_string(int(v));
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

void PutLE16(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
}  // namespace

void BakeBitmapFont(const TAssetOutput& out, const TFontBake& bake) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialized");
  FT_Face face = nullptr;
  const std::string file = FaceFile(bake.face);
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(lib);
    throw std::runtime_error("cannot open " + file);
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(bake.pixelSize));
  const int ascent = int((face->size->metrics.ascender + 63) >> 6);

  // Alpha coverage, top row first while baking.
  const int width = bake.atlasWidth, height = bake.atlasHeight;
  const int cellW = bake.cellWidth, cellH = bake.cellHeight;
  std::vector<uint8_t> alpha(size_t(width) * size_t(height), 0);
  const int columns = width / cellW;
  if (size_t(columns) * size_t(height / cellH) < bake.charSet.size())
    throw std::runtime_error("font atlas too small for " + bake.file);
  for (size_t j = 0; j < bake.charSet.size(); ++j) {
    const int cellX = int(j % size_t(columns)) * cellW, cellY = int(j / size_t(columns)) * cellH;
    if (FT_Load_Char(face, static_cast<unsigned char>(bake.charSet[j]), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const int left = std::max(0, int(g->bitmap_left));
    for (int y = 0; y < int(g->bitmap.rows); ++y)
      for (int x = 0; x < int(g->bitmap.width); ++x) {
        const int ax = cellX + left + x, ay = cellY + ascent - g->bitmap_top + y;
        if (ax >= cellX + cellW || ay < cellY || ay >= cellY + cellH) continue;
        alpha[size_t(ay) * size_t(width) + size_t(ax)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
      }
    const int advance = std::clamp(int((g->advance.x + 32) >> 6), 1, cellW);
    uint8_t& marker = alpha[size_t(cellY + std::min(ascent, cellH - 1)) * size_t(width) + size_t(cellX + advance - 1)];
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
  PutLE16(tga, width);
  PutLE16(tga, height);
  tga += char(32);
  tga += char(8);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      tga.append(3, char(255));
      tga += char(alpha[size_t(y) * size_t(width) + size_t(x)]);
    }
  out.Write(bake.file + ".tga", tga);

  const std::string stem = bake.file.substr(bake.file.find_last_of('/') + 1);
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<BitmapFont Name=\"" + stem + "\">\n"
      "\t<Image Filename=\"" + bake.file + ".tga\" DisableCompression=\"true\"/>\n"
      "\t<CharSet>" + XmlEscaped(bake.charSet) + "</CharSet>\n"
      "\t<CharSizeX>" + Number(float(cellW) * bake.designScale) + "</CharSizeX>\n"
      "\t<CharSizeY>" + Number(float(cellH) * bake.designScale) + "</CharSizeY>\n"
      "\t<CharImgSizeX>" + std::to_string(cellW) + "</CharImgSizeX>\n"
      "\t<CharImgSizeY>" + std::to_string(cellH) + "</CharImgSizeY>\n"
      "\t<Spacing>0</Spacing>\n"
      "\t<LineSize>" + Number(float(cellH) * bake.designScale) + "</LineSize>\n"
      "</BitmapFont>\n";
  out.Write(bake.file + ".xml", xml);
}

void GenerateFonts(const TAssetOutput& out) {
  std::string charSet;
  for (int c = 32; c < 127; ++c) charSet += char(c);
  BakeBitmapFont(out, {"fonts/SansAtlas", "DejaVu Sans", 20, 22, 24, 256, 256, 1.0f, charSet});
}

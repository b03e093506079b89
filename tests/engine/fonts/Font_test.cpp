// Fonts without GL: the atlas-size rule, widths and kerning, glyph measurement of atlas files,
// the cache and its names, and the scale of system fonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/gui/Gui.h"
#include "engine/gui/SystemFont.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "platform/Exception.h"
#include "tests/support/CorpusVariants.h"
#include "tests/support/TestEngineIni.h"

namespace {

// A raster of the given characters, each `width` texels wide in cells of 10 x 10, one design
// unit per texel times `scale`.
TFontRaster HandRaster(const std::string& charSet, int width, float scale, std::vector<TKerningPair> kerning = {}) {
  TFontRaster r;
  r.charSet = charSet;
  r.cellWidth = r.cellHeight = 10;
  r.charSizeX = 10 * scale;
  r.lineSize = 10 * scale;
  r.widths.assign(charSet.size(), width);
  r.kerning = std::move(kerning);
  return r;
}

TFontParameters Named(const std::string& name) {
  TFontParameters p;
  p.Name = name;
  return p;
}

// A framework of a design size on an injected viewport, and a font manager of its own.
struct TFontScene {
  TFontScene(float w, float h, int vw, int vh) : framework(w, h), viewport{vw, vh} {
    framework.SetViewportSource([this] { return viewport; });
    framework.RefreshViewportScale();
  }
  TGuiFramework framework;
  TGuiViewport viewport;
  TFontManager manager;
};

TEST(FontAtlas, TextureSizeIsTheSmallestSquareThatHoldsTheCells) {
  struct {
    int cellW, cellH, count, size;
  } cases[] = {
      {10, 10, 100, 128},  // 128*128 - 2*128*8 = 14336 >= 10000
      {10, 10, 143, 128},  // 14300: the last count that fits
      {10, 10, 144, 256},  // 14400 does not
      {1, 1, 256, 16},
      {16, 16, 256, 256},
      {1, 1, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetTextureSize(c.cellW, c.cellH, c.count), c.size) << c.cellW << "x" << c.cellH << " x " << c.count;
  // Past the maximum the size is used all the same (the warning is logged headless).
  EXPECT_EQ(CheckedTextureSize(10, 10, 144, 128), 256);
  // An atlas of gigabytes is refused instead of being allocated.
  EXPECT_THROW(CheckedTextureSize(4000, 4000, 256, 0), EEngineError);
}

TEST(FontWidths, KerningIsScaledLikeTheAdvances) {
  struct {
    float scale;
    bool useKerning;
    float expected;
  } cases[] = {
      {1, true, 6 + 6 - 2},   // advances 6 each, pair -2 pixels
      {1, false, 12},
      {2, true, 12 + 12 - 4},  // two design units per pixel: the pair too
      {2, false, 24},
  };
  for (const auto& c : cases) {
    TRefPtr<IFont> font =
        TBitmapFont::CreateFromRaster(Named("K"), HandRaster("AV", 6, c.scale, {{'A', 'V', -2}}));
    EXPECT_FLOAT_EQ(font->GetTextWidth("AV", c.useKerning), c.expected) << c.scale << " " << c.useKerning;
    // One character has no pair.
    EXPECT_FLOAT_EQ(font->GetTextWidth("A", c.useKerning), 6 * c.scale);
  }
}

TEST(FontWidths, KerningSplitsRunsAfterTheFirstCharacterOfAPair) {
  TRefPtr<IFont> font = TBitmapFont::CreateFromRaster(Named("K"), HandRaster("ABCD", 5, 1, {{'B', 'C', 3}}));
  auto* bitmap = dynamic_cast<TBitmapFont*>(font.get());
  ASSERT_TRUE(bitmap);
  // "ABCD": A and B in one call, then the shift, so C and D move and B does not.
  const std::vector<TKerningRun> runs = bitmap->KerningRuns("ABCD", true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].start, 0u);
  EXPECT_EQ(runs[0].count, 2u);
  EXPECT_FLOAT_EQ(runs[0].shift, 3);
  EXPECT_EQ(runs[1].start, 2u);
  EXPECT_EQ(runs[1].count, 2u);
  EXPECT_FLOAT_EQ(runs[1].shift, 0);
  // Kerning off, or a font without pairs: the whole text in one call.
  EXPECT_EQ(bitmap->KerningRuns("ABCD", false).size(), 1u);
  TRefPtr<IFont> plain = TBitmapFont::CreateFromRaster(Named("P"), HandRaster("ABCD", 5, 1));
  EXPECT_EQ(dynamic_cast<TBitmapFont*>(plain.get())->KerningRuns("ABCD", true).size(), 1u);
}

TEST(FontWidths, CharactersOutsideTheCharsetTakeNoRoom) {
  TRefPtr<IFont> font = TBitmapFont::CreateFromRaster(Named("Digits"), HandRaster("0123456789", 7, 1));
  auto* bitmap = dynamic_cast<TBitmapFont*>(font.get());
  for (int c = 0; c < 256; ++c) {
    const bool digit = c >= '0' && c <= '9';
    EXPECT_FLOAT_EQ(bitmap->Advance(static_cast<unsigned char>(c)), digit ? 7.0f : 0.0f) << c;
  }
  EXPECT_FLOAT_EQ(font->GetTextWidth("A1 B2", false), 14);
  EXPECT_EQ(font->GetCharSet(), "0123456789");
}

// An atlas of 2 x 1 cells of 8 x 4 texels; cell 0 has its last opaque column at offset 5,
// cell 1 is empty.
std::unique_ptr<TImageFileData> TwoCellAtlas(int pixelCode) {
  auto image = std::make_unique<TImageFileData>();
  image->pixelCode = pixelCode;
  image->width = 16;
  image->height = 4;
  const int bytes = PixelCodeBytes(pixelCode);
  image->pixels.assign(size_t(16 * 4 * bytes), 0);
  // Top row of the cell is the last stored row; mark one texel in the cell's second row.
  const int storedRow = 4 - 1 - 1;
  image->pixels[size_t((storedRow * 16 + 5) * bytes + bytes - 1)] = 200;
  image->pixels[size_t((storedRow * 16 + 2) * bytes + bytes - 1)] = 255;
  return image;
}

TEST(FontAtlasFile, WidthsAreMeasuredPerCell) {
  struct {
    int pixelCode;
    std::vector<int> widths;
  } cases[] = {
      {kPixelBGRA, {6, 8}},       // last opaque column counted; an empty cell is a whole cell
      {kPixelAlpha, {6, 8}},      // one-channel atlases are coverage too
      {kPixelLuminance, {6, 8}},
      {kPixelBGR, {5, 5}},        // no coverage channel: round(CharSizeX)
  };
  for (const auto& c : cases) {
    auto image = TwoCellAtlas(c.pixelCode);
    EXPECT_EQ(MeasureAtlasWidths(*image, 2, 8, 4, 4.6f), c.widths) << "code " << c.pixelCode;
  }
  // Cells far taller than the atlas: those below its first row measure as empty, without
  // overflowing positions.
  EXPECT_EQ(MeasureAtlasWidths(*TwoCellAtlas(kPixelBGRA), 6, 8, 2147483647, 4.6f),
            (std::vector<int>{6, 8, 8, 8, 8, 8}));
  // A truncated pixel block measures nothing rather than reading past it.
  auto cut = TwoCellAtlas(kPixelBGRA);
  cut->pixels.resize(10);
  EXPECT_EQ(MeasureAtlasWidths(*cut, 2, 8, 4, 4.6f), (std::vector<int>{8, 8}));
}

class FontFileTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("fonts-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Description(const std::string& image, const std::string& extra = {}) {
    return "<BitmapFont Name=\"x\"><Image Filename=\"" + image +
           "\"/><CharSet>AB</CharSet><CharSizeX>16</CharSizeX><CharSizeY>8</CharSizeY>"
           "<CharImgSizeX>8</CharImgSizeX><CharImgSizeY>4</CharImgSizeY>" +
           extra + "</BitmapFont>";
  }
  std::filesystem::path dir_;
};

TEST_F(FontFileTest, AtlasFileGivesCellsAndMeasuredAdvances) {
  auto image = TwoCellAtlas(kPixelBGRA);
  const std::string tga = (dir_ / "atlas.tga").string();
  WriteTGA(tga, image->width, image->height, 32, image->pixels);
  TFontRaster raster = LoadBitmapFontRaster(Write("font.xml", Description(tga)));
  EXPECT_EQ(raster.charSet, "AB");
  EXPECT_EQ(raster.widths, (std::vector<int>{6, 8}));
  TFontScene scene(800, 600, 800, 600);
  TFontParameters p = Named("Atlas");
  p.XMLFilename = (dir_ / "font.xml").string();
  TRefPtr<IFont> font = scene.manager.AddFont(p);
  EXPECT_FLOAT_EQ(font->GetLineSize(), 8);
  // Two design units per texel: A is 6 texels, B a whole cell.
  EXPECT_FLOAT_EQ(font->GetTextWidth("AB", true), 12 + 16);
  // The file's UTF-8 character set in Latin-1 codes: "\xE9" takes the first cell.
  std::string accented = Description(tga);
  accented.replace(accented.find("<CharSet>AB"), 11, "<CharSet>\xC3\xA9" "B");
  raster = LoadBitmapFontRaster(Write("accented.xml", accented));
  EXPECT_EQ(raster.charSet, "\xE9" "B");
  EXPECT_EQ(raster.widths, (std::vector<int>{6, 8}));
}

TEST_F(FontFileTest, BadDescriptionsFailWithANamedError) {
  auto image = TwoCellAtlas(kPixelBGRA);
  const std::string tga = (dir_ / "atlas.tga").string();
  WriteTGA(tga, image->width, image->height, 32, image->pixels);
  // Cells as tall as 2^30 or 2^31 - 1 texels, or wider than the atlas, lie outside it.
  auto cells = [&](const char* x, const char* y, const char* charSet = "ABCDEFGH") {
    return "<BitmapFont><Image Filename=\"" + tga + "\"/><CharSet>" + charSet + "</CharSet><CharSizeX>16</CharSizeX>"
           "<CharSizeY>8</CharSizeY><CharImgSizeX>" + x + "</CharImgSizeX><CharImgSizeY>" + y +
           "</CharImgSizeY></BitmapFont>";
  };
  struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"tall-2p30.xml", cells("8", "1073741824"), "tall-2p30.xml: element \"BitmapFont\": a cell of 8 x 1073741824"},
      {"tall-max.xml", cells("8", "2147483647"), "tall-max.xml: element \"BitmapFont\": a cell of 8 x 2147483647"},
      {"wide.xml", cells("17", "4"), "wide.xml: element \"BitmapFont\": a cell of 17 x 4 texels does not fit"},
      {"euro.xml", cells("8", "4", "A\xE2\x82\xAC"),
       "euro.xml: element \"BitmapFont/CharSet\": the character U+20AC"},
      {"missing-image.xml", Description("nowhere.tga"), "File not found: nowhere.tga"},
      {"malformed.xml", "<BitmapFont><CharSet>", "malformed.xml"},
      {"no-cells.xml", "<BitmapFont><Image Filename=\"a.tga\"/></BitmapFont>", "CharSizeX"},
      {"wrong-root.xml", "<Gui/>", "BitmapFont"},
  };
  for (const auto& c : cases) {
    try {
      LoadBitmapFontRaster(Write(c.name, c.text));
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.name << ": " << e.what();
    }
  }
  EXPECT_THROW(LoadBitmapFontRaster((dir_ / "absent.xml").string()), Exception);
}

TEST(FontManager, CacheNamesLookupsAndLifetime) {
  TFontScene scene(1024, 768, 1024, 768);
  TFontManager& m = scene.manager;
  // Two system fonts of one face and size: the second gets a further number.
  TRefPtr<IFont> first = m.AddGdiFont("DejaVu Sans", 12, 0, "0123");
  TRefPtr<IFont> second = m.AddGdiFont("DejaVu Sans", 12, 0, "0123");
  EXPECT_EQ(first->GetName(), "DejaVu Sans_12");
  EXPECT_EQ(second->GetName(), "DejaVu Sans_12_1");
  EXPECT_EQ(m.GetFont("dejavu sans_12").get(), first.get());
  EXPECT_TRUE(m.HasFont("DEJAVU SANS_12_1"));
  EXPECT_EQ(m.GetFont(0).get(), first.get());  // name order
  try {
    m.GetFont("F_99");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TFontManager.GetFont: F_99 not found. ");
  }
  // A name already in the cache is refused, and the cached font stays.
  TFontParameters again = Named("DejaVu Sans_12");
  again.FontName = "DejaVu Sans";
  again.Size = 12;
  EXPECT_THROW(m.AddFont(again), EEngineError);
  EXPECT_EQ(m.GetFont("DejaVu Sans_12").get(), first.get());
  // The cache holds no reference: the last user's release takes the font out.
  second = nullptr;
  EXPECT_FALSE(m.HasFont("DejaVu Sans_12_1"));
  EXPECT_EQ(m.FreeGdiFontName("DejaVu Sans", 12), "DejaVu Sans_12_1");
  // The default font is the first cached one and is kept by the manager.
  IFont* chosen = m.GetDefaultFont().get();
  EXPECT_EQ(chosen, first.get());
  first = nullptr;
  EXPECT_TRUE(m.HasFont("DejaVu Sans_12"));
  EXPECT_EQ(GuiDefaultFont().get(), chosen);
}

TEST(FontManager, WithoutFontsTheDefaultIsTheMainWindowFace) {
  TFontScene scene(1024, 768, 1024, 768);
  TRefPtr<IFont> font = scene.manager.GetDefaultFont();
  EXPECT_EQ(font->GetName(), "DejaVu Sans_8");
  EXPECT_GT(font->GetTextWidth("Hello", false), 0);
}

TEST(SystemFont, SizeFollowsTheScreenHeightOverTheDesignWidth) {
  EXPECT_EQ(SystemFontPointSize(16, 768, 1024), 12);
  EXPECT_EQ(SystemFontPointSize(16, 1024, 1024), 16);
  EXPECT_EQ(SystemFontPointSize(10, 600, 800), 8);  // 7.5 rounds to even
  EXPECT_EQ(SystemFontPointSize(10, 0, 0), 10);      // no design size: unscaled
  TFontScene scene(1024, 768, 1024, 768);
  TFontParameters p = Named("Scaled");
  p.FontName = "DejaVu Sans";
  p.Size = 16;
  p.Charset = "AV";
  TRefPtr<IFont> font = scene.manager.AddFont(p);
  auto* bitmap = dynamic_cast<TBitmapFont*>(font.get());
  EXPECT_EQ(bitmap->RasterPointSize(), 12);
  // 12 points at 96 dpi is 16 pixels per em: the cells are about that high.
  EXPECT_GE(bitmap->CellHeight(), 16);
  EXPECT_LE(bitmap->CellHeight(), 22);
}

TEST(SystemFont, StylesAndKerningOfARealFace) {
  TFontScene scene(800, 600, 800, 600);
  TFontParameters p = Named("Plain");
  p.FontName = "DejaVu Sans";
  p.Size = 16;
  p.Charset = "AV_";
  TRefPtr<IFont> plain = scene.manager.AddFont(p);
  p.Name = "Bold";
  p.Style = fsBold;
  TRefPtr<IFont> bold = scene.manager.AddFont(p);
  // Bold glyphs are wider.
  EXPECT_GT(bold->GetTextWidth("AV", false), plain->GetTextWidth("AV", false));
  // The face kerns A and V closer.
  auto* bitmap = dynamic_cast<TBitmapFont*>(plain.get());
  if (bitmap->HasKerning()) {
    EXPECT_LT(bitmap->KerningAmount('A', 'V'), 0);
    EXPECT_LT(plain->GetTextWidth("AV", true), plain->GetTextWidth("AV", false));
  }
}

TEST(SystemFont, RegisteredFilesAreSearchedFirstAndMustBeFonts) {
  const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  if (std::filesystem::exists(bold)) {
    // The registered file of the family wins even over fontconfig's better style match.
    EXPECT_EQ(FindFontFaceFile("DejaVu Sans", false, false, {bold}), bold);
    EXPECT_NE(FindFontFaceFile("DejaVu Sans", false, false, {}), bold);
  }
  const std::string folder = (std::filesystem::temp_directory_path() / "fonts-test-res-").string() +
                             std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "not-a-font.ttf") << "text";
  TTestEngineIni ini("[FontResources]\nx=not-a-font.ttf\n");
  TFontManager manager;
  try {
    manager.RegisterFontResources(*ini.Open(), folder);
    ADD_FAILURE();
  } catch (const EEngineError& e) {
    EXPECT_EQ(std::string(e.what()), "Can't add font resource " + folder + "not-a-font.ttf");
  }
  EXPECT_TRUE(manager.ResourceFiles().empty());
  if (std::filesystem::exists(bold)) {
    TTestEngineIni good("[FontResources]\nany=" + bold.substr(1) + "\n");
    manager.RegisterFontResources(*good.Open(), "/");
    EXPECT_EQ(manager.ResourceFiles(), std::vector<std::string>{bold});
    EXPECT_EQ(RegisteredFontFiles(), std::vector<std::string>{bold});
    manager.UnregisterFontResources();
    EXPECT_TRUE(manager.ResourceFiles().empty());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

TEST_F(FontFileTest, DamagedDescriptionsReadOrFailCleanly) {
  auto image = TwoCellAtlas(kPixelBGRA);
  const std::string tga = (dir_ / "atlas.tga").string();
  WriteTGA(tga, image->width, image->height, 32, image->pixels);
  // The unused keys and their long text give damage that still reads.
  const std::string good = Description(tga, "<Spacing>0</Spacing><LineSize>8</LineSize><Note>" +
                                                std::string(200, 'n') + "</Note>");
  std::vector<std::string> variants = TruncatedVariants(good, 7);
  for (std::string& v : CorruptedVariants(good, 60, 5, "<>\"&=/ x9-")) variants.push_back(std::move(v));
  ExpectReadOrCleanError(variants, [&](const std::string& v) {
    TFontRaster raster = LoadBitmapFontRaster(Write("damaged.xml", v));
    EXPECT_EQ(raster.widths.size(), raster.charSet.size());
  });
}

}  // namespace

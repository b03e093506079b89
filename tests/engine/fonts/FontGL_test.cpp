// Fonts drawn on a real GL context: the system face and the baked atlas font render readable
// text, and line windows outside the text draw nothing.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "core/FileServices.h"
#include "engine/gui/Gui.h"
#include "engine/resources/TextureManager.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"
#include "tests/support/TestEngineIni.h"

namespace {

bool Lit(const TSnapshotPixel& p) { return p.r > 128 && p.g > 128 && p.b > 128; }

class FontGLTest : public GLTest {
protected:
  void WindowSize(int& width, int& height) override { width = height = 320; }
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    glViewport(0, 0, 320, 320);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    textures_ = std::make_unique<TTextureManager>();
    textures_->Initialize(*ini_.Open());
    // The program folder the build assembles: the atlas font is found through its paths.
    files_ = std::make_unique<TFileServices>("FS.ini", TEST_DIST_DIR "/");
    files_->SetDefaultPaths();
    gui_ = std::make_unique<TGuiFramework>(320, 320);
    fonts_ = std::make_unique<TFontManager>();
  }
  void TearDown() override {
    fonts_.reset();
    gui_.reset();
    files_.reset();
    textures_.reset();
    GLTest::TearDown();
  }
  TTextSprite* Text(TRefPtr<IFont> font, float top, const std::vector<std::string>& lines) {
    auto* text = NewGuiComponent<TTextSprite>("", gui_->ActiveFrame());
    text->SetFont(std::move(font));
    text->SetAlphaTest(true);
    text->SetBlending(true);
    text->SetUseKerning(true);
    text->SetSize({300, 40});
    text->SetPosition({10, top});
    text->SetLines(lines);
    return text;
  }
  // Share of lit pixels in the band of window rows [top, bottom) counted from the top.
  static double BandCoverage(const TSnapshot& shot, int top, int bottom) {
    int lit = 0, all = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < shot.Width(); ++x, ++all)
        if (Lit(shot.At(x, shot.Height() - 1 - y))) ++lit;
    return all ? double(lit) / all : 0;
  }

  TTestEngineIni ini_;
  std::unique_ptr<TTextureManager> textures_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TGuiFramework> gui_;
  std::unique_ptr<TFontManager> fonts_;
};

TEST_F(FontGLTest, SystemAndAtlasFontsRenderText) {
  TFontParameters sans;
  sans.Name = "Sans";
  sans.FontName = "DejaVu Sans";
  sans.Size = 20;
  TRefPtr<IFont> system = fonts_->AddFont(sans);
  TFontParameters atlas;
  atlas.Name = "Atlas";
  atlas.XMLFilename = files_->FindFile("fonts/SansAtlas.xml");
  TRefPtr<IFont> baked = fonts_->AddFont(atlas);
  ASSERT_TRUE(dynamic_cast<TBitmapFont*>(baked.get())->Texture());

  Text(system, 20, {"Hello AV 0123"});
  Text(baked, 80, {"Hello AV 0123"});
  // A window past the three lines draws nothing.
  auto* hidden = Text(system, 160, {"one", "two", "three"});
  hidden->SetFirstVisibleLine(5);
  TFontParameters struck = sans;
  struck.Name = "Struck";
  struck.Style = fsUnderline | fsStrikeOut;
  Text(fonts_->AddFont(struck), 220, {"Under 0123"});
  gui_->Render();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(320, 320);
  shot.WritePng("fonts_hello_system_and_atlas");

  // Glyph strokes cover a fair share of each text's band, and nothing is drawn between them.
  const double systemText = BandCoverage(shot, 20, 50);
  const double atlasText = BandCoverage(shot, 80, 110);
  EXPECT_GT(systemText, 0.04);
  EXPECT_GT(atlasText, 0.04);
  EXPECT_EQ(BandCoverage(shot, 55, 75), 0);
  EXPECT_EQ(BandCoverage(shot, 115, 215), 0);
  // The text starts at the sprite's left edge and ends well before the right.
  EXPECT_EQ(BandCoverage(shot, 0, 18), 0);
  // The rules run unbroken under and through the text: some row is lit across the whole word.
  int longest = 0;
  for (int y = 220; y < 260; ++y) {
    int run = 0;
    for (int x = 10; x < 320; ++x) {
      run = Lit(shot.At(x, 319 - y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GT(longest, 60);
}

}  // namespace

// The GUI drawn on a real GL context: nested rotated sprites whose pixels agree with the hit
// test, the edit box's clipping and caret, and a snapshot of a small screen.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GuiTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"
#include "platform/Exception.h"

namespace {

bool Near(const TSnapshotPixel& p, uint8_t r, uint8_t g, uint8_t b, int tolerance = 3) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

class GuiGLTest : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    glViewport(0, 0, window_.Width(), window_.Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The pixel under window pixel (x, y), counted from the top as the mouse counts.
  static TSnapshotPixel AtWindow(const TSnapshot& s, int x, int y) { return s.At(x, s.Height() - 1 - y); }
};

TEST_F(GuiGLTest, NestedRotatedSpritesDrawWhereTheHitTestFindsThem) {
  TTestTextureLoader loader;
  loader.Add("red", SolidTexture(8, 8, Rgba(255, 0, 0)));
  loader.Add("green", SolidTexture(8, 8, Rgba(0, 255, 0)));
  // Two frames: yellow on the left, blue on the right; frame 1 is drawn.
  std::vector<uint32_t> atlas(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) atlas[size_t(y * 16 + x)] = x < 8 ? Rgba(255, 255, 0) : Rgba(0, 0, 255);
  loader.Add("atlas", TRefPtr<ITexture>(new TTestTexture(16, 8, atlas)));

  TGuiFramework gui(256, 256);
  auto* parent = NewGuiComponent<TSprite>("parent", gui.ActiveFrame());
  parent->SetImage("red");
  parent->SetSize({120, 80});
  parent->SetPivot({60, 40});
  parent->SetPosition({128, 128});
  parent->SetRotation(30);
  auto* child = NewGuiComponent<TSprite>("child", parent);
  child->SetImage("green");
  child->SetSize({40, 40});
  child->SetPivot({20, 20});
  child->SetPosition({100, 20});
  child->SetRotation(45);
  auto* box = NewGuiComponent<TGuiComponent>("box", child);
  auto* frame = NewGuiComponent<TFrameSprite>("frame", box);
  frame->SetFrameTexSizeX(8);
  frame->SetFrameTexSizeY(8);
  frame->SetImage("atlas");
  frame->SetActiveFrame(1);
  frame->SetSize({16, 16});
  frame->SetPosition({12, 12});

  gui.Render();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("gui_nested_sprites");

  int compared = 0;
  int seen[4] = {0, 0, 0, 0};
  for (int y = 4; y < 252; y += 3)
    for (int x = 4; x < 252; x += 3) {
      TGuiComponent* hit = gui.ControlAt(x, y);
      // Pixels next to an edge may go either way: only points whose neighbours agree count.
      bool inner = true;
      for (int d = -2; d <= 2 && inner; d += 4)
        inner = gui.ControlAt(x + d, y) == hit && gui.ControlAt(x, y + d) == hit;
      if (!inner) continue;
      const TSnapshotPixel p = AtWindow(shot, x, y);
      ++compared;
      if (hit == parent) {
        EXPECT_TRUE(Near(p, 255, 0, 0)) << x << ", " << y;
        ++seen[0];
      } else if (hit == child) {
        EXPECT_TRUE(Near(p, 0, 255, 0)) << x << ", " << y;
        ++seen[1];
      } else if (hit == frame) {
        EXPECT_TRUE(Near(p, 0, 0, 255)) << x << ", " << y;
        ++seen[2];
      } else {
        EXPECT_EQ(hit, nullptr);
        EXPECT_TRUE(Near(p, 0, 0, 0)) << x << ", " << y;
        ++seen[3];
      }
    }
  EXPECT_GT(compared, 5000);
  for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 5) << i;
}

TEST_F(GuiGLTest, EditBoxClipsItsTextAndDrawsTheCaret) {
  auto font = TFakeFont::Make(10, 20);
  static_cast<TFakeFont*>(font.get())->drawWithGL = true;
  auto tall = TFakeFont::Make(10, 40);
  static_cast<TFakeFont*>(tall.get())->drawWithGL = true;
  TDefaultFontScope defaultFont(font);
  TKeyboardFocus keyboard;
  SetGuiKeyboardFocus(&keyboard);
  TGuiFramework gui(256, 256);

  auto makeEdit = [&](float x, float y) {
    auto* edit = NewGuiComponent<TGuiEdit>("edit", gui.ActiveFrame());
    edit->SetPosition({x, y});
    edit->SetEnabled(true);
    edit->CaptionSprite()->SetColor({1, 0, 0, 1});
    return edit;
  };
  // Wider than the box: cut at the right edge (x = 120).
  TGuiEdit* wide = makeEdit(20, 20);
  wide->SetText("AAAAAAAAAAAAAA");
  // Taller than the box: cut at the bottom edge (y = 101).
  TGuiEdit* high = makeEdit(20, 80);
  high->CaptionSprite()->SetFont(tall);
  high->SetText("AA");
  ASSERT_TRUE(high->TooTall());
  // Focused: the caret after two characters, at x = 20 + 2 + 20.
  TGuiEdit* focused = makeEdit(20, 140);
  focused->SetText("AB");
  gui.MouseMove(0, 30, 150);
  gui.MouseDown(TMouseButton::mbLeft, 0, 30, 150);
  ASSERT_TRUE(focused->Focused());
  TGuiEdit* unfocused = makeEdit(140, 140);
  unfocused->SetText("AB");

  gui.Render();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("gui_edit_boxes");

  auto red = [&](int x, int y) { return Near(AtWindow(shot, x, y), 255, 0, 0); };
  auto white = [&](int x, int y) { return Near(AtWindow(shot, x, y), 255, 255, 255); };
  auto black = [&](int x, int y) { return Near(AtWindow(shot, x, y), 0, 0, 0); };
  // Glyph blocks: x from 22 + 10 k + 1 to 22 + 10 k + 9, y from the line's 10 % to 90 %.
  EXPECT_TRUE(red(115, 30));   // the tenth glyph, inside the box
  EXPECT_TRUE(black(123, 30)); // its rest beyond the right edge
  EXPECT_TRUE(black(135, 30)); // further glyphs
  EXPECT_TRUE(white(60, 21));  // between the box top and the glyphs
  EXPECT_TRUE(red(25, 95));    // the tall glyph inside
  EXPECT_TRUE(black(25, 105)); // and cut below the box
  EXPECT_TRUE(red(41, 150) || red(42, 150));  // the caret
  EXPECT_TRUE(white(45, 150));
  EXPECT_TRUE(white(161, 150) && white(162, 150));  // no caret without focus

  SetGuiKeyboardFocus(nullptr);
}

TEST_F(GuiGLTest, AFailingDrawLeavesTheGLStacksAsFound) {
  auto font = TFakeFont::Make();
  static_cast<TFakeFont*>(font.get())->throwOnDraw = true;
  TGuiFramework gui(256, 256);
  auto* panel = NewGuiComponent<TSprite>("panel", gui.ActiveFrame());
  auto* text = TTextSprite::CreateWithFont("text", panel, font);
  text->SetText("boom");
  text->SetDrawShadow(true);
  auto depths = [] {
    GLint d[3] = {0, 0, 0};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d[1]);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d[2]);
    return std::vector<GLint>(d, d + 3);
  };
  const std::vector<GLint> before = depths();
  EXPECT_THROW(gui.Render(), EEngineError);
  EXPECT_EQ(depths(), before);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GuiGLTest, ScreenSnapshot) {
  auto font = TFakeFont::Make(8, 16);
  static_cast<TFakeFont*>(font.get())->drawWithGL = true;
  TDefaultFontScope defaultFont(font);
  TTestTextureLoader loader;
  std::vector<uint32_t> states(96 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 96; ++x)
      states[size_t(y * 96 + x)] = x < 32 ? Rgba(60, 60, 160) : x < 64 ? Rgba(90, 160, 255) : Rgba(90, 90, 90);
  loader.Add("buttons", TRefPtr<ITexture>(new TTestTexture(96, 32, states)));
  loader.Add("panel", SolidTexture(4, 4, Rgba(30, 40, 60)));

  // Designed for 512 x 512, shown on the 256 x 256 window: everything at half size.
  TGuiFramework gui(512, 512);
  auto* panel = NewGuiComponent<TSprite>("panel", gui.ActiveFrame());
  panel->SetImage("panel");
  panel->SetPosition({32, 32});
  panel->SetSize({448, 448});
  auto* title = TTextSprite::CreateWithFont("title", panel, font);
  title->SetPosition({64, 64});
  title->SetSize({384, 40});
  title->SetTextAlign(taCenter);
  title->SetDrawShadow(true);
  title->SetShadowDistance(3);
  title->SetShadowAlpha(1);
  title->SetText("MAIN MENU");
  const char* captions[] = {"RIDE", "RACE", "QUIT"};
  TGuiButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    auto* b = NewGuiComponent<TGuiButton>(captions[i], panel);
    b->SetFrameTexSizeX(32);
    b->SetFrameTexSizeY(32);
    b->SetImage("buttons");
    b->SetNormalFrame(0);
    b->SetFocusedFrame(1);
    b->SetDisabledFrame(2);
    b->SetPosition({160, 160 + 80 * float(i)});
    b->SetSize({192, 56});
    b->SetCaption(captions[i]);
    b->SetCaptionColor(clWhite);
    buttons[i] = b;
  }
  buttons[2]->SetEnabled(false);
  auto* tilted = TTextSprite::CreateWithFont("tilted", panel, font);
  tilted->SetPosition({400, 420});
  tilted->SetRotation(-20);
  tilted->SetSize({100, 20});
  tilted->SetColor({1, 1, 0, 1});
  tilted->SetText("v1.0");
  gui.MouseMove(0, 144, 110);  // over the first button (design 288, 220)
  ASSERT_EQ(gui.FocusedControl(), buttons[0]);

  gui.Render();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("gui_menu_screen");
  EXPECT_TRUE(Near(AtWindow(shot, 104, 100), 90, 160, 255));  // hovered button: focused frame
  EXPECT_TRUE(Near(AtWindow(shot, 104, 140), 60, 60, 160));   // normal frame
  EXPECT_TRUE(Near(AtWindow(shot, 104, 180), 90, 90, 90));    // disabled frame
  EXPECT_TRUE(Near(AtWindow(shot, 20, 20), 30, 40, 60));     // panel
  EXPECT_TRUE(Near(AtWindow(shot, 5, 5), 0, 0, 0));          // outside
  // Caption glyphs in white on the buttons, centred.
  const double white = shot.Coverage([](const TSnapshotPixel& p) { return p.r > 250 && p.g > 250 && p.b > 250; });
  EXPECT_GT(white, 0.005);
}

}  // namespace

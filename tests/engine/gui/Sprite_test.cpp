// Sprites without GL: atlas layout and frame clamping, the blend decision, texture options,
// word wrap with a fixed-advance font, the visible-line window and the text draw matrix.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "GuiTestSupport.h"
#include "platform/Exception.h"

namespace {

// A 256 x 128 texture cut into 64 x 64 frames gives 4 columns and 2 rows, so 8 frames.
TEST(GuiFrameSprite, AtlasLayoutAndFrameClamping) {
  THeadlessFramework gui(100, 100, 100, 100);
  auto* sprite = NewGuiComponent<TFrameSprite>("atlas", gui.Frame());
  sprite->SetActiveFrame(3);
  // With no frames, the requested frame 3 reads back as -1.
  EXPECT_EQ(sprite->ActiveFrame(), -1);  // no frames yet
  sprite->SetTexture(SolidTexture(256, 128, Rgba(255, 0, 0)));
  EXPECT_EQ(sprite->FrameCount(), 0);  // zero frame size: no frames
  sprite->SetFrameTexSizeX(64);
  sprite->SetFrameTexSizeY(64);
  EXPECT_EQ(sprite->Columns(), 4);
  EXPECT_EQ(sprite->FrameCount(), 8);

  struct Case {
    int frame;
    TFrameTexRect rect;
  };
  // Rows count from the top of the image while t rises upward, so row 0 is t 0.5..1; frame 5 is
  // column 1 of row 1, s 0.25..0.5 and t 0..0.5. Any frame outside 0..7 falls back to frame 0's
  // rectangle.
  const Case cases[] = {
      {0, {0, 0.5f, 0.25f, 1}},     // top-left of the image: the texture's upper half
      {5, {0.25f, 0, 0.5f, 0.5f}},  // column 1 of the lower row
      {3, {0.75f, 0.5f, 1, 1}},
      {8, {0, 0.5f, 0.25f, 1}},   // one past the end draws frame 0
      {-1, {0, 0.5f, 0.25f, 1}},
  };
  for (const Case& c : cases) {
    const TFrameTexRect r = sprite->FrameTexRect(c.frame);
    EXPECT_FLOAT_EQ(r.s0, c.rect.s0) << c.frame;
    EXPECT_FLOAT_EQ(r.t0, c.rect.t0) << c.frame;
    EXPECT_FLOAT_EQ(r.s1, c.rect.s1) << c.frame;
    EXPECT_FLOAT_EQ(r.t1, c.rect.t1) << c.frame;
  }

  // The clamping setter keeps frames within 0..FrameCount-1 (9 becomes 7, -3 becomes 0); the
  // unclamped setter stores 12 as given.
  const int clamps[][2] = {{9, 7}, {-3, 0}, {5, 5}};
  for (const auto& c : clamps) {
    sprite->SetActiveFrame(c[0]);
    EXPECT_EQ(sprite->ActiveFrame(), c[1]);
  }
  sprite->SetActiveFrameUnclamped(12);
  EXPECT_EQ(sprite->ActiveFrame(), 12);
}

TEST(GuiSprite, ImagesLoadWithoutMipmapsOrResizingAndMissingFilesRaise) {
  THeadlessFramework gui(100, 100, 100, 100);
  TTestTextureLoader loader;
  loader.Add("a.png", SolidTexture(64, 32, Rgba(0, 0, 255)));
  auto* sprite = NewGuiComponent<TSprite>("s", gui.Frame());
  sprite->SetDisableCompression(false);
  sprite->SetImage("a.png");
  // Sprite images load with mipmaps off and noResize on, and the compression switch set just
  // before is passed through.
  ASSERT_EQ(loader.optionsSeen.size(), 1u);
  EXPECT_FALSE(loader.optionsSeen[0].mipmaps);
  EXPECT_FALSE(loader.optionsSeen[0].disableCompression);
  EXPECT_TRUE(loader.optionsSeen[0].noResize);
  EXPECT_EQ(sprite->Texture()->GetWidth(), 64);
  // An empty name drops the texture without asking the loader.
  sprite->SetImage("");
  EXPECT_EQ(sprite->Texture(), nullptr);
  EXPECT_THROW(sprite->SetImage("missing.png"), Exception);

  // 32 x 32 frames over the 64 x 32 image give 2 frames.
  auto* atlas = TFrameSprite::CreateWithImage("f", gui.Frame(), true, 32, 32, "a.png");
  EXPECT_EQ(atlas->FrameCount(), 2);
  EXPECT_EQ(atlas->TextureHeight(), 32);
  // A failed load leaves nothing half-made in the tree.
  const int before = gui.Frame()->GetChildCount();
  EXPECT_THROW(TFrameSprite::CreateWithImage("g", gui.Frame(), true, 32, 32, "missing.png"), Exception);
  EXPECT_EQ(gui.Frame()->GetChildCount(), before);
}

TEST(GuiSprite, BlendingFollowsTheSwitchOrATranslucentColour) {
  THeadlessFramework gui(100, 100, 100, 100);
  auto* sprite = NewGuiComponent<TSprite>("s", gui.Frame());
  // At full alpha with the switch off no blending is needed; an alpha below 1 or the switch alone
  // turns it on.
  EXPECT_FALSE(sprite->NeedsBlending());
  sprite->SetClrAlpha(0.5f);
  EXPECT_TRUE(sprite->NeedsBlending());
  sprite->SetClrAlpha(1);
  sprite->SetBlending(true);
  EXPECT_TRUE(sprite->NeedsBlending());
  // The integer colour keeps the alpha.
  sprite->SetClrAlpha(0.25f);
  sprite->SetClr(clRed);
  EXPECT_EQ(sprite->Color(), (TColorRGBA{1, 0, 0, 0.25f}));
  EXPECT_EQ(sprite->Clr(), clRed);

  auto* text = NewGuiComponent<TTextSprite>("t", gui.Frame());
  // Each Assign checks the source's class and raises EEngineError naming the target's class; a
  // TFrameSprite target rejects a plain TSprite source.
  ExpectAssignError(*sprite, *text, "TSprite.Assign: Source must be TSprite");
  ExpectAssignError(*text, *sprite, "TTextSprite.Assign: Source must be TTextSprite");
  auto* frames = NewGuiComponent<TFrameSprite>("f", gui.Frame());
  ExpectAssignError(*frames, *sprite, "TFrameSprite.Assign: Source must be TFrameSprite");
  ExpectAssignError(*NewGuiComponent<TAbstractSprite>("a", gui.Frame()), *NewGuiComponent<TGuiControl>("c", gui.Frame()),
                    "TAbstractSprite.Assign: Source must be TAbstractSprite");
}

TEST(GuiWordWrap, Table) {
  // Advance 10 per character, so a width of w fits w / 10 characters.
  auto measure = [](const std::string& s) { return 10.0f * float(s.size()); };
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    V lines;
    float limit;
    V wrapped;
  };
  // A limit of 45 fits four characters: "abc " fits but "abc def" (70) does not, so the line
  // breaks after "abc" and the space is dropped.
  const Case cases[] = {
      {"fits", {"abc def"}, 100, {"abc def"}},
      {"first word with its space fits, the line does not", {"abc def"}, 45, {"abc", "def"}},
      {"a word wider than the sprite stands alone, unsplit", {"abcdefgh"}, 30, {"abcdefgh"}},
      {"a too-wide word after words starts a line of its own", {"ab cdefghij"}, 30, {"ab", "cdefghij"}},
      {"words after a too-wide word go on", {"x cdefghij ab"}, 30, {"x", "cdefghij", "ab"}},
      {"blanks before a too-wide word stay with it", {"  cdefghij"}, 30, {"  cdefghij"}},
      {"empty entry gives one empty line", {"", "ab"}, 100, {"", "ab"}},
      {"break after a delimiter run", {"one, two; three"}, 100, {"one, two;", "three"}},
      {"a full stop is not a break point", {"a.b.c.d"}, 30, {"a.b.c.d"}},
      {"every entry wraps on its own", {"aa bb", "cc"}, 30, {"aa", "bb", "cc"}},
      {"a line break inside an entry", {"ab\ncd"}, 100, {"ab", "cd"}},
  };
  // Every entry is wrapped on its own, and the measure lambda stands in for the font, so no font
  // or GL is needed.
  for (const Case& c : cases) EXPECT_EQ(WrapTextLines(c.lines, c.limit, measure), c.wrapped) << c.what;
}

TEST(GuiWordWrap, ControlCodesTakeNoRoom) {
  // A font that gives every code its advance: the carriage return the wrap appends must not
  // push the last word over the limit.
  auto measure = [](const std::string& s) { return 10.0f * float(s.size()); };
  // Five characters measure exactly 50, the limit; counting an appended code would give 60 and
  // split the line.
  EXPECT_EQ(WrapTextLines({"ab cd"}, 50, measure), (std::vector<std::string>{"ab cd"}));
}

TEST(GuiTextSprite, WrapFollowsLinesAndSize) {
  THeadlessFramework gui(200, 200, 200, 200);
  auto* text = TTextSprite::CreateWithFont("t", gui.Frame(), TFakeFont::Make(10, 20));
  // Unwrapped, the text is two lines of 20, height 40; once wrapped at width 45, "abc def" splits,
  // giving three lines and height 60.
  text->SetWidth(45);
  text->SetText("abc def\r\nxy");
  EXPECT_EQ(text->WrappedLines(), nullptr);
  EXPECT_FLOAT_EQ(text->GetTextHeight(), 40);
  text->SetWordWrap(true);
  EXPECT_EQ(*text->WrappedLines(), (std::vector<std::string>{"abc", "def", "xy"}));
  EXPECT_FLOAT_EQ(text->GetTextHeight(), 60);
  // Widening to 100 rewraps at once, and "abc def" fits on one line again.
  text->SetWidth(100);
  EXPECT_EQ(text->WrappedLines()->size(), 2u);
  text->AddLine("more");
  EXPECT_EQ(text->WrappedLines()->back(), "more");
  // Height is lines times line size: the three lines at 5 give 15.
  text->SetLineSize(5);
  EXPECT_FLOAT_EQ(text->GetTextHeight(), 15);
  // AddLine appends the line followed by CR LF, so the text ends with a line break.
  EXPECT_EQ(text->Text(), "abc def\r\nxy\r\nmore\r\n");
  text->SetWordWrap(false);
  EXPECT_EQ(text->WrappedLines(), nullptr);

  auto* bare = NewGuiComponent<TTextSprite>("bare", gui.Frame());
  bare->SetText("no font");
  // Without a font, height and width measure 0 rather than failing.
  EXPECT_EQ(bare->GetTextHeight(), 0);
  EXPECT_EQ(bare->GetTextWidth("no font"), 0);
}

TEST(GuiTextSprite, VisibleLineWindow) {
  auto font = TFakeFont::Make();
  auto* fake = static_cast<TFakeFont*>(font.get());
  THeadlessFramework gui(200, 200, 200, 200);
  auto* text = TTextSprite::CreateWithFont("t", gui.Frame(), font);
  text->SetLines({"l0", "l1", "l2", "l3", "l4"});
  using V = std::vector<std::string>;
  struct Case {
    int first, count;
    V shown;
  };
  // The window runs from first for count lines before the font clamps it: first -1 with count 2
  // covers lines -1 and 0, so only l0 shows.
  const Case cases[] = {
      {-1, 2, {"l0"}},
      {1, 3, {"l1", "l2", "l3"}},
      {2, -1, {"l2", "l3", "l4"}},  // a negative count runs through the last line
      {-1, -1, {"l0", "l1", "l2", "l3", "l4"}},
      {3, 10, {"l3", "l4"}},
      // Scrolled far past the end: nothing, without the window's last line overflowing.
      {INT_MAX, 2, {}},
      {INT_MAX - 1, INT_MAX, {}},
      {INT_MIN, 1, {"l0", "l1", "l2", "l3", "l4"}},  // the last line computed is negative
  };
  for (const Case& c : cases) {
    text->SetFirstVisibleLine(c.first);
    text->SetCountVisibleLines(c.count);
    int first, last;
    text->VisibleLineRange(first, last);
    // Shown applies the font's own clamping to the range the sprite computed, so the test sees
    // what a draw would display without GL.
    EXPECT_EQ(TFakeFont::Shown({text->DrawnLines(), first, last, 0, 0, taLeft}), c.shown)
        << c.first << ", " << c.count;
  }
  EXPECT_TRUE(fake->calls.empty());  // nothing drawn without GL
}

TEST(GuiTextSprite, DrawMatrixTakesOutTheSizeAndSurvivesAZeroWidth) {
  THeadlessFramework gui(200, 200, 200, 200);
  auto* text = NewGuiComponent<TTextSprite>("t", gui.Frame());
  text->SetRotation(90);
  text->SetSize({50, 20});
  float width = 0;
  // For a sprite turned 90 degrees, the 50 x 20 size is taken out of the matrix, leaving a unit
  // rotation that maps x onto y, and comes back as width 50.
  TMat4 m = TextDrawMatrix(text->DrawMatrix(), text->Transform(), width);
  EXPECT_FLOAT_EQ(width, 50);
  EXPECT_NEAR(m[0][0], 0, 1e-6f);
  EXPECT_NEAR(m[0][1], 1, 1e-6f);
  EXPECT_NEAR(m[1][0], -1, 1e-6f);

  text->SetSize({0, 0});
  // A zero size must not divide into infinities: width comes back 0 and every entry stays finite.
  m = TextDrawMatrix(text->DrawMatrix(), text->Transform(), width);
  EXPECT_EQ(width, 0);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(m[r][k])) << r << ", " << k;
  EXPECT_NEAR(m[0][1], 1, 1e-6f);  // still turned with the sprite
  EXPECT_NEAR(m[1][0], -1, 1e-6f);
}

TEST(GuiTextSprite, PositionsSnapToWholePixels) {
  THeadlessFramework gui(800, 600, 1024, 768);
  auto* text = NewGuiComponent<TTextSprite>("t", gui.Frame());
  text->SetPosition({10.3f, 20.6f});
  // At scale 1.28, design x 10.3 would be 13.184 pixels; the draw translation times 1.28 must land
  // on a whole pixel.
  const float px = text->DrawMatrix()[3][0] * 1.28f, py = text->DrawMatrix()[3][1] * 1.28f;
  EXPECT_NEAR(px, std::round(px), 1e-3f);
  EXPECT_NEAR(py, std::round(py), 1e-3f);
  // The 2D transform keeps its translation in row 2 and the 4 x 4 draw matrix in row 3, and both
  // hold the same snapped x.
  EXPECT_EQ(text->Transform()[2][0], text->DrawMatrix()[3][0]);
}

}  // namespace

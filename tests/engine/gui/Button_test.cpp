// Buttons and text buttons without GL: frames by state, the caption, the icon and colours.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/Exception.h"

namespace {

struct TButtonFixture : testing::Test {
  // Glyphs from this font are 10 units wide and 20 tall, so a one-line caption is 20 units high.
  TDefaultFontScope font{TFakeFont::Make(10, 20)};
  TTestTextureLoader loader;
  THeadlessFramework gui{400, 300, 400, 300};
  TGuiButton* button = nullptr;
  void SetUp() override {
    // A 128 by 32 strip cut into 32 by 32 frames gives the four frames the assign test expects.
    loader.Add("buttons.png", SolidTexture(128, 32, Rgba(200, 200, 200)));
    loader.Add("icons.png", SolidTexture(64, 32, Rgba(0, 200, 0)));
    button = NewGuiComponent<TGuiButton>("button", gui.Frame());
    button->SetFrameTexSizeX(32);
    button->SetFrameTexSizeY(32);
    button->SetImage("buttons.png");
    button->SetNormalFrame(0);
    button->SetFocusedFrame(1);
    button->SetDisabledFrame(2);
    // The frames set above take effect here: the first test expects the normal frame, 0, before
    // any input.
    button->StateChanged();
    button->SetPosition({100, 100});
    // The button covers x 100 to 200 and y 100 to 140 of the frame.
    button->SetSize({100, 40});
  }
};

TEST_F(TButtonFixture, FramesFollowTheState) {
  TGuiFramework& fw = gui.framework;
  EXPECT_TRUE(button->Enabled());
  EXPECT_EQ(button->ActiveFrame(), 0);
  // (150, 120) lies inside the button, so hovering shows the focused frame.
  fw.MouseMove(0, 150, 120);
  EXPECT_EQ(button->ActiveFrame(), 1);
  fw.MouseMove(0, 10, 10);
  EXPECT_EQ(button->ActiveFrame(), 0);
  button->SetEnabled(false);
  EXPECT_EQ(button->ActiveFrame(), 2);
  // While disabled, neither hovering nor pressing moves it off the disabled frame.
  fw.MouseMove(0, 150, 120);
  fw.MouseDown(TMouseButton::mbLeft, 0, 150, 120);
  EXPECT_EQ(button->ActiveFrame(), 2);
}

TEST_F(TButtonFixture, OnePressOnTheCaptionClicksTheButtonOnce) {
  button->SetCaption("Play");
  int clicks = 0;
  button->OnClick = [&](TGuiControl& sender) {
    EXPECT_EQ(&sender, button);
    ++clicks;
  };
  // The caption is centred: 20 units of text in a 40-unit button start 10 units down.
  TTextSprite* caption = button->CaptionSprite();
  EXPECT_EQ(caption->Top(), 10);
  // The caption runs from 10 units down to the button's bottom edge, 40 - 10 = 30 units.
  EXPECT_EQ(caption->Height(), 30);
  EXPECT_EQ(caption->TextAlign(), taCenter);
  // In frame units the caption spans y 110 to 140, so (150, 125) is on it, and a press there
  // reaches the button's OnClick.
  EXPECT_TRUE(caption->HitTest({150, 125}));
  gui.framework.MouseDown(TMouseButton::mbLeft, 0, 150, 125);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(gui.framework.FocusedControl(), button);
  // The caption reads back with a line break appended.
  EXPECT_EQ(button->Caption(), "Play\r\n");
}

TEST_F(TButtonFixture, IconOverTheCaption) {
  // Both sizes stay at -1 until an icon list is set.
  EXPECT_EQ(button->IconListFrameTexSizeX(), -1);
  EXPECT_EQ(button->IconListFrameTexSizeY(), -1);
  button->SetIconListFrameTexSizeX(16);  // nothing without an icon
  button->SetIconIndex(1);
  button->SetIconList("icons.png");
  TFrameSprite* icon = button->IconSprite();
  ASSERT_NE(icon, nullptr);
  // Once the 64 by 32 icon list is loaded, frames are 32 wide, making two frames, so index 1 is
  // valid.
  EXPECT_EQ(button->IconListFrameTexSizeX(), 32);
  EXPECT_EQ(icon->FrameCount(), 2);
  EXPECT_EQ(icon->ActiveFrame(), 1);
  EXPECT_EQ(button->GetChild(button->GetChildCount() - 1), icon);  // drawn over the caption
  // The icon drawn on top does not take the hit away from the button.
  EXPECT_EQ(gui.framework.ControlAt(150, 120), button);
  button->SetSize({60, 30});
  // The icon stretches to the button's new width.
  EXPECT_EQ(icon->Width(), 60);
  // An empty name removes the icon sprite.
  button->SetIconList("");
  EXPECT_EQ(button->IconSprite(), nullptr);
  EXPECT_EQ(button->IconList(), "");
}

TEST_F(TButtonFixture, AssignCopiesFramesCaptionAndIcon) {
  button->SetCaption("Copy me");
  button->SetIconList("icons.png");
  auto* copy = NewGuiComponent<TGuiButton>("copy", gui.Frame());
  copy->Assign(*button);
  EXPECT_EQ(copy->Caption(), "Copy me\r\n");
  EXPECT_EQ(copy->FocusedFrame(), 1);
  EXPECT_EQ(copy->FrameCount(), 4);
  ASSERT_NE(copy->IconSprite(), nullptr);
  EXPECT_EQ(copy->IconList(), "icons.png");
  auto* text = NewGuiComponent<TGuiTextButton>("text", gui.Frame());
  // Assign in either direction between the two classes throws, naming the target class.
  ExpectAssignError(*copy, *text, "TGuiButton.Assign: Source must be TGuiButton");
  ExpectAssignError(*text, *copy, "TGuiTextButton.Assign: Source must be TGuiTextButton");
}

TEST_F(TButtonFixture, TextButtonColoursFollowTheState) {
  // Made with an empty font reference, the text button starts disabled.
  auto* text = TTextSprite::CreateWithFont<TGuiTextButton>("text", gui.Frame(), TRefPtr<IFont>());
  text->SetDisabledColor(clGray);
  text->SetFocusedColor(clYellow);
  text->SetFocusedShadowColor(clRed);
  text->SetNormalShadowColor(clBlue);
  text->SetNormalColor(clWhite);
  text->SetNormalA(1);
  text->SetFocusedA(1);
  text->SetDisabledA(0.5f);
  text->SetNormalShadowA(0.5f);
  EXPECT_FALSE(text->Enabled());
  // Disabled shows gray at the disabled alpha, 0.5, with the normal shadow colour.
  text->StateChanged();
  EXPECT_EQ(text->Clr(), clGray);
  EXPECT_EQ(text->ClrAlpha(), 0.5f);
  EXPECT_EQ(text->ShadowColor(), clBlue);
  text->SetEnabled(true);
  EXPECT_EQ(text->Clr(), clWhite);
  // The area at the origin makes the hover at (10, 10) land on it.
  text->SetPosition({0, 0});
  text->SetSize({50, 50});
  gui.framework.MouseMove(0, 10, 10);  // hovering focuses text buttons too
  EXPECT_TRUE(text->Focused());
  EXPECT_EQ(text->Clr(), clYellow);
  EXPECT_EQ(text->ShadowColor(), clRed);
  // Writing a colour keeps its alpha.
  text->SetFocusedColor(clLime);
  EXPECT_EQ(text->FocusedA(), 1);
}

}  // namespace

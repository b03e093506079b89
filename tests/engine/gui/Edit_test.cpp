// The edit box without GL: what it accepts, the keyboard focus, the caret and the clip planes.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "engine/input/InputManager.h"
#include "platform/KeyCodes.h"
#include "platform/Latin1.h"

#include <SDL_events.h>
#include <cstring>

namespace {

struct TEditFixture : testing::Test {
  TDefaultFontScope font{TFakeFont::Make(10, 20)};
  TKeyboardFocus keyboard;
  THeadlessFramework gui{400, 300, 400, 300};  // design size = viewport: margins of 2 units
  TGuiEdit* edit = nullptr;
  void SetUp() override {
    SetGuiKeyboardFocus(&keyboard);
    edit = NewGuiComponent<TGuiEdit>("edit", gui.Frame());
    edit->SetPosition({10, 10});
    edit->SetEnabled(true);
  }
  void TearDown() override { SetGuiKeyboardFocus(nullptr); }
  void Type(const std::string& text) { keyboard.Text(text); }
};

TEST_F(TEditFixture, StartsAs100By21WithTwoUnitMargins) {
  EXPECT_EQ(edit->Width(), 100);
  EXPECT_EQ(edit->Height(), 21);
  EXPECT_FLOAT_EQ(edit->MarginX(), 0.02f);
  EXPECT_FLOAT_EQ(edit->MarginY(), 2.0f / 21);
  EXPECT_EQ(edit->CaptionSprite()->Left(), 2);
  EXPECT_EQ(edit->GetChild(0), edit->BackgroundSprite());
  EXPECT_EQ(edit->GetChild(1), edit->CaptionSprite());
  EXPECT_EQ(edit->CaptionSprite()->Color(), (TColorRGBA{0, 0, 0, 1}));
  ExpectAssignError(*edit, *NewGuiComponent<TGuiControl>("plain", gui.Frame()),
                    "TGuiEdit.Assign: Source must be TGuiEdit");
}

TEST_F(TEditFixture, AcceptsTheNinthCharacterRefusesTheTenthAndAlwaysTakesBackspace) {
  gui.framework.MouseDown(TMouseButton::mbLeft, 0, 20, 20);
  ASSERT_EQ(keyboard.Focus(), &edit->Editor());
  Type("123456789");  // 9 x 10 + 4 < 100
  EXPECT_EQ(edit->Text(), "123456789");
  Type("0");  // 10 x 10 + 4 >= 100
  EXPECT_EQ(edit->Text(), "123456789");
  keyboard.KeyDown(VK_BACK);
  EXPECT_EQ(edit->Text(), "12345678");
  EXPECT_EQ(edit->CaptionSprite()->Lines(), (std::vector<std::string>{"12345678"}));
  Type("x");
  EXPECT_EQ(edit->Text(), "12345678x");

  // Backspace goes through even when the box is full.
  keyboard.KeyDown(VK_HOME);
  keyboard.KeyDown(VK_BACK);  // nothing before the caret
  keyboard.KeyDown(VK_END);
  for (int i = 0; i < 12; ++i) keyboard.KeyDown(VK_BACK);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(TEditFixture, TypedUtf8ArrivesAsLatin1) {
  edit->SetFocused(true);
  Type("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC!");  // "été €!": the euro sign has no Latin-1 code
  EXPECT_EQ(edit->Text(), "\xE9t\xE9 !");
  EXPECT_EQ(Utf8ToLatin1("a\xC0\x80" "b\xE2\x82"), "ab");  // an overlong NUL and a cut sequence
}

TEST_F(TEditFixture, KeyboardFocusFollowsTheControlFocus) {
  edit->SetText("abc");
  EXPECT_EQ(edit->Editor().SelStart(), 3);
  gui.framework.MouseMove(0, 20, 20);
  gui.framework.MouseDown(TMouseButton::mbLeft, 0, 20, 20);
  gui.framework.MouseMove(0, 25, 20);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(keyboard.Focus(), &edit->Editor());
  gui.framework.MouseMove(0, 300, 200);  // hovering anything else takes the focus away
  EXPECT_FALSE(edit->Focused());
  EXPECT_EQ(keyboard.Focus(), nullptr);
  Type("zzz");
  EXPECT_EQ(edit->Text(), "abc");

  // A disabled box still takes the keyboard on a press, but has no focus (and so no caret).
  edit->SetEnabled(false);
  gui.framework.MouseDown(TMouseButton::mbLeft, 0, 20, 20);
  EXPECT_FALSE(edit->Focused());
  EXPECT_EQ(keyboard.Focus(), &edit->Editor());

  DestroyGuiComponent(edit);
  EXPECT_EQ(keyboard.Focus(), nullptr);
}

TEST_F(TEditFixture, CaretMeasuresTheTextBeforeTheSelectionStart) {
  edit->SetText("abcd");
  edit->SetFocused(true);
  edit->UpdateCaret();
  EXPECT_EQ(edit->CaretX(), 40);
  keyboard.KeyDown(VK_LEFT);
  keyboard.KeyDown(VK_LEFT);
  EXPECT_TRUE(edit->Dirty());
  edit->UpdateCaret();
  EXPECT_EQ(edit->CaretX(), 20);
  Type("X");
  edit->UpdateCaret();
  EXPECT_EQ(edit->Text(), "abXcd");
  EXPECT_EQ(edit->CaretX(), 30);
}

TEST_F(TEditFixture, ClipPlanesFollowTheCornersAndFontSizeFitsTheHeight) {
  // Unrotated at (10, 10), 100 x 21: keep x <= 110 and y <= 31.
  const double* right = edit->ClipRight();
  const double* bottom = edit->ClipBottom();
  EXPECT_DOUBLE_EQ(right[0] * 110 + right[3], 0);
  EXPECT_GT(right[0] * 50 + right[1] * 20 + right[3], 0);
  EXPECT_LT(right[0] * 120 + right[1] * 20 + right[3], 0);
  EXPECT_DOUBLE_EQ(bottom[1] * 31 + bottom[3], 0);
  EXPECT_GT(bottom[1] * 20 + bottom[3], 0);

  edit->SetText("one");
  EXPECT_FALSE(edit->TooTall());  // 20 x 1 <= 21
  edit->SetFontSize(2);
  EXPECT_TRUE(edit->TooTall());
  // The height fits the font's line plus the margins above and below.
  EXPECT_FLOAT_EQ(edit->Height(), 24);
}

TEST(GuiKeyboard, InputManagerFeedsTheFocusedHolder) {
  TInputManager input;
  TTextInput holder;
  holder.TakeFocus(input.KeyboardFocus());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "hi");
  input.ProcessMessage(text);
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.keysym.sym = SDLK_BACKSPACE;
  back.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  input.ProcessMessage(back);
  EXPECT_EQ(holder.Text(), "h");
  holder.LeaveFocus(input.KeyboardFocus());
  input.ProcessMessage(text);
  EXPECT_EQ(holder.Text(), "h");
}

}  // namespace

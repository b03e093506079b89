// The "Gui" file: every class read from the fixture, creation order, visibility, text layout,
// errors that keep their cause, font lifetime after loading, and writing back.
#include <gtest/gtest.h>

#include "GuiFileTestSupport.h"
#include "platform/Exception.h"
#include "platform/Xml.h"

namespace {

// Searches frames in index order and returns the first component of that name; a component of
// another type gives nullptr, the same as no component.
template <class T>
T* Find(const TGuiFramework& gui, const std::string& name) {
  for (int i = 0; i < gui.GetFrameCount(); ++i)
    if (TGuiComponent* c = gui.GetFrame(i)->FindComponent(name)) return dynamic_cast<T*>(c);
  return nullptr;
}

// A frame holding the given component elements.
std::string OneFrame(const std::string& components, const std::string& fonts = {},
                     const std::string& activeFrame = "Main") {
  // The single frame is named "Main" and visible, and by default it is also the active frame; font
  // elements go before the frame so they exist when components name them.
  return "<Gui Width=\"800\" Height=\"600\" ActiveFrame=\"" + activeFrame + "\">" + fonts +
         "<Frame Name=\"Main\"><Visible>true</Visible>" + components + "</Frame></Gui>";
}

// Extra content lands inside the component after Visible, which is how the error tests nest a
// child one level down.
std::string Plain(const std::string& name, int order, const std::string& extra = {}) {
  return "<Component ClassName=\"TGuiComponent\" Name=\"" + name + "\" Order=\"" + std::to_string(order) +
         "\"><Visible>true</Visible>" + extra + "</Component>";
}

// The fixture holds two frames, "Menu" active and the second hidden.
TEST(GuiFile, FixtureReadsEveryClass) {
  TGuiFileScene scene;
  TGuiFramework& gui = scene.framework;
  gui.LoadFromFile(FixturePath());
  ASSERT_EQ(gui.GetFrameCount(), 2);
  EXPECT_EQ(gui.ActiveFrame()->Name(), "Menu");
  EXPECT_FALSE(gui.GetFrame(1)->Visible());

  auto* holder = Find<TTransformableGuiComponent>(gui, "Holder");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->Left(), 10);
  EXPECT_EQ(holder->Height(), 200);
  auto* shade = Find<TAbstractSprite>(gui, "Shade");
  EXPECT_FALSE(shade->ImplicitlyVisible());
  EXPECT_TRUE(shade->Blending());
  EXPECT_EQ(shade->Color().a, 0.5f);

  auto* panel = Find<TSprite>(gui, "Panel");
  EXPECT_EQ(panel->Image(), "panel.tga");
  EXPECT_EQ(panel->PivotLeft(), 100);
  EXPECT_EQ(panel->Rotation(), 12.5f);
  EXPECT_EQ(panel->BlendMode(), sbAdditive);
  EXPECT_TRUE(panel->AlphaTest());

  auto* lamp = Find<TFrameSprite>(gui, "Lamp");
  // Each texture the loader gives is 64 x 64, so 16 x 16 frames make 4 per side, 4 * 4 = 16.
  EXPECT_EQ(lamp->FrameCount(), 16);  // 64 x 64 atlas of 16 x 16 frames
  EXPECT_EQ(lamp->ActiveFrame(), 3);

  // RightMargin: the width, then the height of the three lines.
  auto* help = Find<TTextSprite>(gui, "Help");
  EXPECT_EQ(help->Width(), 200);
  // Height 60 spans all three lines, the empty middle one included.
  EXPECT_EQ(help->Height(), 60);
  EXPECT_EQ(help->Lines(), (std::vector<std::string>{"First line", "", "Third line"}));
  EXPECT_TRUE(help->Localize());
  EXPECT_EQ(help->TextAlign(), taCenter);
  EXPECT_EQ(help->Font()->GetName(), "Main");
  EXPECT_EQ(help->ShadowColorRGBA().b, 0.3f);

  auto* start = Find<TGuiButton>(gui, "Start");
  EXPECT_TRUE(start->Enabled());
  EXPECT_EQ(start->ActiveFrame(), 3);  // the normal frame after StateChanged
  // Text from the file is UTF-8; the fonts take Latin-1, one byte a glyph.
  EXPECT_EQ(start->CaptionSprite()->Lines(), std::vector<std::string>{"D\xE9part"});
  EXPECT_EQ(start->CaptionFont()->GetName(), "Title");
  EXPECT_EQ(start->IconListFrameTexSizeX(), 16);
  EXPECT_EQ(start->IconIndex(), 2);

  auto* quit = Find<TGuiTextButton>(gui, "Quit");
  // The reader leaves a text button as made (not enabled): its state shows the disabled colour.
  EXPECT_EQ(quit->Color(), (TColorRGBA{0.5f, 0.5f, 0.5f, 1}));

  auto* edit = Find<TGuiEdit>(gui, "PlayerName");
  EXPECT_EQ(edit->Text(), "Zo\xEB");
  EXPECT_EQ(edit->BackImage(), "edit.tga");
  EXPECT_EQ(edit->CaptionSprite()->Color().r, 0.2f);

  auto* map = Find<TMinimap>(gui, "Map");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->MapImage(), "map.tga");
  EXPECT_EQ(map->MapPivotX(), 256);
  EXPECT_EQ(map->MapRotation(), 30);
  EXPECT_EQ(map->IconTexSize(1), 16);
  EXPECT_EQ(map->MarginDist(), 6);
  EXPECT_TRUE(map->MaskTexture());
}

// File order is one(1), zero(0), a(2), b(2); sorting by Order ascending gives zero, one, and the
// tie between a and b comes out reversed as b, a.
TEST(GuiFile, SiblingsAreCreatedByOrderEqualOrdersReversed) {
  TGuiFileScene scene;
  TTempFolder dir;
  scene.framework.LoadFromFile(
      dir.Write("order.xml", OneFrame(Plain("one", 1) + Plain("zero", 0) + Plain("a", 2) + Plain("b", 2))));
  std::vector<std::string> names;
  TGuiFrame* frame = scene.framework.ActiveFrame();
  for (int i = 0; i < frame->GetChildCount(); ++i) names.push_back(frame->GetChild(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"zero", "one", "b", "a"}));
}

// An ActiveFrame name that matches no frame is not an error: the frame still loads and nothing is
// active.
TEST(GuiFile, MissingActiveFrameLeavesNoneActive) {
  TGuiFileScene scene;
  TTempFolder dir;
  scene.framework.LoadFromFile(dir.Write("g.xml", OneFrame(Plain("x", 0), {}, "Elsewhere")));
  EXPECT_EQ(scene.framework.ActiveFrame(), nullptr);
  EXPECT_EQ(scene.framework.GetFrameCount(), 1);
}

// The file sets Visible false but has no VisibleImplicit key, so the implicit flag defaults to
// true and restoring applies it.
TEST(GuiFile, ImplicitVisibilityDefaultsToTrue) {
  TGuiFileScene scene;
  TTempFolder dir;
  const std::string hidden = "<Component ClassName=\"TGuiComponent\" Name=\"h\"><Visible>false</Visible></Component>";
  scene.framework.LoadFromFile(dir.Write("g.xml", OneFrame(hidden)));
  TGuiComponent* h = scene.framework.ActiveFrame()->GetChild(0);
  EXPECT_FALSE(h->Visible());
  EXPECT_TRUE(h->ImplicitlyVisible());
  TGuiComponent::RestoreImplicitVisibility(*scene.framework.ActiveFrame());
  EXPECT_TRUE(h->Visible());
}

// Each nesting level adds a "TGuiComponent.ReadFromXml: <parent>> error read child <name>: "
// prefix and the inner cause ends the message, trailing space included where the cause has one.
TEST(GuiFile, ErrorsNameEveryLevelAndKeepTheCause) {
  struct {
    const char* what;
    std::string components;
    std::string message;
  } cases[] = {
      {"unknown class", Plain("Outer", 0, "<Component ClassName=\"TNope\" Name=\"In\"><Visible>true</Visible></Component>"),
       "TGuiComponent.ReadFromXml: Main> error read child Outer: TGuiComponent.ReadFromXml: unknown child class TNope! "},
      {"missing image",
       Plain("Outer", 0,
             "<Component ClassName=\"TSprite\" Name=\"Pic\"><Visible>true</Visible><Position X=\"0\" Y=\"0\"/>"
             "<Size X=\"1\" Y=\"1\"/><Image Filename=\"gone.tga\"/></Component>"),
       "TGuiComponent.ReadFromXml: Main> error read child Outer: TGuiComponent.ReadFromXml: Outer> error read child Pic: "
       "File not found: gone.tga"},
      {"unknown font",
       "<Component ClassName=\"TTextSprite\" Name=\"T\"><Visible>true</Visible><Position X=\"0\" Y=\"0\"/>"
       "<Size X=\"1\" Y=\"1\"/><FontName>Nope</FontName><DrawShadow>false</DrawShadow>"
       "<ShadowDistance>1</ShadowDistance><UseKerning>false</UseKerning></Component>",
       "TGuiComponent.ReadFromXml: Main> error read child T: TFontManager.GetFont: Nope not found. "},
  };
  for (const auto& c : cases) {
    TGuiFileScene scene;
    TTempFolder dir;
    const std::string file = dir.Write("bad.xml", OneFrame(c.components));
    try {
      scene.framework.LoadFromFile(file);
      ADD_FAILURE() << c.what;
    } catch (const EEngineError& e) {
      // Exact equality: the file path and ": " lead the whole chain.
      EXPECT_EQ(std::string(e.what()), file + ": " + c.message) << c.what;
    }
    // The frame being read stays, with the children made so far.
    ASSERT_EQ(scene.framework.GetFrameCount(), 1) << c.what;
    // In the font case the failing component T itself is that one child, so a component is kept
    // even when its own keys fail.
    EXPECT_EQ(scene.framework.GetFrame(0)->GetChildCount(), 1) << c.what;
  }
}

// The fonts hold Latin-1: a character beyond it has no glyph, and is refused with its place.
TEST(GuiFile, TextBeyondLatin1IsRefusedWhereItStands) {
  // The first line holds a two-byte character inside Latin-1, the second a three-byte one that the
  // expected message names U+20AC; FontName is empty here and replaced further down.
  const std::string textSprite =
      "<Component ClassName=\"TTextSprite\" Name=\"T\"><Visible>true</Visible><Position X=\"0\" Y=\"0\"/>"
      "<Size X=\"1\" Y=\"1\"/><FontName></FontName><DrawShadow>false</DrawShadow><ShadowDistance>1</ShadowDistance>"
      "<UseKerning>false</UseKerning><Lines><Line>caf\xC3\xA9</Line><Line>5 \xE2\x82\xAC</Line></Lines></Component>";
  // The character set holds the same two characters, so the set alone fails for the one outside
  // Latin-1.
  const std::string font = "<Font Name=\"F\"><FontName>DejaVu Sans</FontName><Size>12</Size>"
                           "<Charset>\xC3\xA9\xE2\x82\xAC</Charset></Font>";
  struct {
    const char* what;
    std::string document;
    std::string place;
  } cases[] = {
      {"a line", OneFrame(textSprite), "element \"Gui/Frame/Component/Lines/Line\": the character U+20AC"},
      {"a font's character set", OneFrame("", font), "element \"Gui/Font/Charset\": the character U+20AC"},
  };
  for (const auto& c : cases) {
    TGuiFileScene scene;
    TTempFolder dir;
    const std::string file = dir.Write("latin.xml", c.document);
    try {
      scene.framework.LoadFromFile(file);
      ADD_FAILURE() << c.what;
    } catch (const EEngineError& e) {
      EXPECT_NE(std::string(e.what()).find(file + ": " + c.place), std::string::npos) << e.what();
    }
  }
  // What Latin-1 holds reads as one byte a character, in a font's character set too: the
  // glyph of "\xE9" is there and takes room.
  TGuiFileScene scene;
  TTempFolder dir;
  std::string sprite = textSprite;
  // The sprite is reworked to use font F and lose the line outside Latin-1, leaving only text
  // every step can hold.
  const std::string noFont = "<FontName></FontName>", euroLine = "<Line>5 \xE2\x82\xAC</Line>";
  sprite.replace(sprite.find(noFont), noFont.size(), "<FontName>F</FontName>");
  sprite.replace(sprite.find(euroLine), euroLine.size(), "");
  scene.framework.LoadFromFile(dir.Write(
      "ok.xml", OneFrame(sprite, "<Font Name=\"F\"><FontName>DejaVu Sans</FontName><Size>12</Size>"
                                 "<Charset>caf\xC3\xA9</Charset></Font>")));
  auto* text = Find<TTextSprite>(scene.framework, "T");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Lines(), std::vector<std::string>{"caf\xE9"});
  EXPECT_EQ(text->Font()->GetCharSet(), "caf\xE9");
  // A positive width shows the charset's byte produced a real glyph, not just a stored byte.
  EXPECT_GT(text->GetTextWidth("\xE9"), 0);
}

TEST(GuiFile, BadFilesFailWithTheReadersErrors) {
  TGuiFileScene scene;
  TTempFolder dir;
  // A missing file and a malformed document fail with different exception types, each from the
  // reader that hit the problem.
  EXPECT_THROW(scene.framework.LoadFromFile(dir.Path("absent.xml")), Exception);
  EXPECT_THROW(scene.framework.LoadFromFile(dir.Write("broken.xml", "<Gui Width=\"1\"><Frame>")), EEngineError);
  // A required key missing: Position of a transformable component.
  try {
    scene.framework.LoadFromFile(dir.Write(
        "nopos.xml", OneFrame("<Component ClassName=\"TSprite\" Name=\"S\"><Visible>true</Visible></Component>")));
    ADD_FAILURE();
  } catch (const EEngineError& e) {
    // Only the key name is checked; the rest of the wording is left free.
    EXPECT_NE(std::string(e.what()).find("Position"), std::string::npos) << e.what();
  }
}

// Both fonts are declared, but only "Used" is taken by a component, so loading drops "Unused" from
// the manager.
TEST(GuiFile, FontsNoComponentTookAreGoneAfterLoading) {
  TGuiFileScene scene;
  TTempFolder dir;
  const std::string fonts =
      "<Font Name=\"Used\"><FontName>DejaVu Sans</FontName><Size>12</Size><Charset>abc</Charset></Font>"
      "<Font Name=\"Unused\"><FontName>DejaVu Sans</FontName><Size>12</Size><Charset>abc</Charset></Font>";
  const std::string text =
      "<Component ClassName=\"TTextSprite\" Name=\"T\"><Visible>true</Visible><Position X=\"0\" Y=\"0\"/>"
      "<Size X=\"1\" Y=\"1\"/><FontName>Used</FontName><DrawShadow>false</DrawShadow>"
      "<ShadowDistance>1</ShadowDistance><UseKerning>false</UseKerning></Component>";
  scene.framework.LoadFromFile(dir.Write("fonts.xml", OneFrame(text, fonts)));
  EXPECT_TRUE(scene.fonts.HasFont("Used"));
  EXPECT_FALSE(scene.fonts.HasFont("Unused"));
  EXPECT_THROW(scene.fonts.GetFont("Unused"), Exception);
}

// Loading a file again while its screens hold its fonts (and a button made one of them the
// default font) replaces the screens and their fonts.
TEST(GuiFile, LoadingAgainReplacesScreensAndFonts) {
  TGuiFileScene scene;
  scene.framework.LoadFromFile(FixturePath());
  // The pointer from before is only checked for presence: after the second load it is not
  // compared, since it may belong to the replaced fonts.
  IFont* before = Find<TTextSprite>(scene.framework, "Help")->Font();
  ASSERT_NE(before, nullptr);
  ASSERT_NE(scene.fonts.DefaultFontIfSet(), nullptr);
  const int frames = scene.framework.GetFrameCount();
  scene.framework.LoadFromFile(FixturePath());
  EXPECT_EQ(scene.framework.GetFrameCount(), frames);
  IFont* after = Find<TTextSprite>(scene.framework, "Help")->Font();
  ASSERT_NE(after, nullptr);
  // The sprite's font must be the manager's current font of that name, not one left over from the
  // first load.
  EXPECT_EQ(after, scene.fonts.GetFont(after->GetName()).get());
  EXPECT_EQ(Find<TGuiButton>(scene.framework, "Start")->CaptionFont(), scene.fonts.GetFont("Title").get());
  EXPECT_EQ(scene.fonts.DefaultFontIfSet(), scene.fonts.GetFont("Main").get());
}

TEST(GuiFile, WrittenScreensLoadBackTheSame) {
  const std::vector<TFontParameters> fonts = [] {
    TFontParameters main, title;
    main.Name = "Main";
    main.FontName = title.FontName = "DejaVu Sans";
    main.Size = 16;
    title.Name = "Title";
    title.Size = 24;
    title.Style = fsBold;
    return std::vector<TFontParameters>{main, title};
  }();
  TTempFolder dir;
  std::string first;
  {
    TGuiFileScene scene;
    scene.framework.LoadFromFile(FixturePath());
    first = WriteGuiDocument(scene.framework, "Menu", fonts);
  }
  TGuiFileScene scene;
  scene.framework.LoadFromFile(dir.Write("written.xml", first));
  // Equal text after a write, load and write shows the reader and writer agree on everything the
  // fixture holds.
  EXPECT_EQ(WriteGuiDocument(scene.framework, "Menu", fonts), first);
  // What the writer leaves out and what it always writes.
  EXPECT_EQ(first.find("RightMargin"), std::string::npos);
  // taCenter is written as its number, while the blend mode is written as a word.
  EXPECT_NE(first.find("<TextAlign>2</TextAlign>"), std::string::npos);
  EXPECT_NE(first.find("<VisibleImplicit>false</VisibleImplicit>"), std::string::npos);
  EXPECT_NE(first.find("<BlendMode>additive</BlendMode>"), std::string::npos);
  EXPECT_NE(first.find("<Rotation>12.5</Rotation>"), std::string::npos);
  EXPECT_NE(first.find("<Caption>D\xC3\xA9part"), std::string::npos);  // UTF-8 again
  EXPECT_NE(first.find("<Text>Zo\xC3\xAB</Text>"), std::string::npos);
  EXPECT_EQ(first.find("Pivot X=\"0\""), std::string::npos);
  auto* help = Find<TTextSprite>(scene.framework, "Help");
  EXPECT_EQ(help->Lines(), (std::vector<std::string>{"First line", "", "Third line"}));
}

TEST(GuiFile, WritingAnUnregisteredClassFails) {
  TGuiFileScene scene;
  // Components can be made directly without registration; only writing needs the class name looked
  // up.
  UnRegisterGuiComponentClass("TMinimap");
  auto* map = NewGuiComponent<TMinimap>("m", scene.framework.ActiveFrame());
  TXmlDocument doc;
  TXmlNode root = doc.Create("Frame");
  try {
    scene.framework.ActiveFrame()->WriteToXml(root);
    ADD_FAILURE();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGuiComponent.WriteToXml: unknown child class TMinimap! ");
  }
  // Registration is shared by every test in the process, so TMinimap is put back for the tests
  // that follow.
  RegisterGuiComponentClass("TMinimap", TMinimap::StaticClass());
  (void)map;
}

}  // namespace

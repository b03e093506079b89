// The lighting window's logic against a stand-in environment and a "Nature" file: scroll bars,
// panels, the colour dialog, Reset and Save.
#include <gtest/gtest.h>

#include "devel/DevelWindow.h"
#include "platform/Exception.h"
#include "tests/devel_tuning/TuningTestSupport.h"

using namespace tuning_test;

namespace {

class DevelWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    nature[TTunedColor::Ambient] = {0.2f, 0.3f, 0.4f, 1};
    nature[TTunedColor::Diffuse] = {1.0f, 0.9f, 0.8f, 1};
    nature[TTunedColor::Specular] = {0.1f, 0.1f, 0.1f, 1};
    nature[TTunedColor::Fog] = {0.6f, 0.7f, 0.75f, 1};
    nature.file = folder.Write("Nature.xml", FixtureText());
  }
  TTempFolder folder;
  TFakeNatureTuning nature;
};

TEST_F(DevelWindowTest, OpeningPlacesTheScrollBarsAndPanelsFromTheColours) {
  TDevelWindow window(nature);
  EXPECT_EQ(window.Title(), "Devel Win");
  EXPECT_EQ(TDevelWindow::Caption(TTunedColor::Ambient, 0), "Ambient R:");
  EXPECT_EQ(TDevelWindow::Caption(TTunedColor::Fog, 2), "Fog B:");
  // Rounded half to even: 0.3, 0.9, 0.1 and 0.7 times 255 are 76.5, 229.5, 25.5 and 178.5 in
  // single precision.
  EXPECT_EQ(window.Position(TTunedColor::Ambient, 0), 51);
  EXPECT_EQ(window.Position(TTunedColor::Ambient, 1), 76);
  EXPECT_EQ(window.Position(TTunedColor::Diffuse, 1), 230);
  EXPECT_EQ(window.Position(TTunedColor::Fog, 1), 178);
  EXPECT_EQ(window.Position(TTunedColor::Diffuse, 0), 255);
  EXPECT_EQ(window.Position(TTunedColor::Specular, 2), 26);
  EXPECT_EQ(window.Position(TTunedColor::Fog, 0), 153);
  // Each handler ran once: the colours now sit on the scroll bars' steps.
  EXPECT_EQ(nature.writes, 12);
  EXPECT_EQ(nature[TTunedColor::Ambient].r, 51 / 255.0f);
  EXPECT_EQ(nature[TTunedColor::Specular].b, 26 / 255.0f);
  EXPECT_EQ(window.Panel(TTunedColor::Fog)[0], 153);
}

TEST_F(DevelWindowTest, MovingAmbientRedTo128SetsTheChannelAndThePanel) {
  TDevelWindow window(nature);
  const TColorRGBA before = nature[TTunedColor::Ambient];
  window.SetPosition(TTunedColor::Ambient, 0, 128);
  const TColorRGBA after = nature[TTunedColor::Ambient];
  EXPECT_EQ(after.r, 128 / 255.0f);
  EXPECT_EQ(after.g, before.g);
  EXPECT_EQ(after.b, before.b);
  EXPECT_EQ(after.a, 1.0f);
  EXPECT_EQ(window.Panel(TTunedColor::Ambient)[0], 128);
  // The other colours are not touched; a position past the range stops at its end.
  const TColorRGBA fog = nature[TTunedColor::Fog];
  window.SetPosition(TTunedColor::Diffuse, 2, 300);
  EXPECT_EQ(window.Position(TTunedColor::Diffuse, 2), 255);
  EXPECT_EQ(nature[TTunedColor::Diffuse].b, 1.0f);
  EXPECT_EQ(nature[TTunedColor::Fog], fog);
}

TEST_F(DevelWindowTest, SaveRoundsEachChannelHalfToEven) {
  const struct {
    float channel;
    int saved;
  } cases[] = {{0.5f, 128}, {1 / 255.0f, 1}, {1.0f, 255}, {0.0f, 0}, {1.5f, 255}, {-0.25f, 0}};
  TDevelWindow window(nature);
  for (const auto& c : cases) {
    // Straight into the environment, as another tool might have left it.
    nature[TTunedColor::Specular] = {c.channel, c.channel, c.channel, 1};
    window.SaveClick();
    auto doc = LoadNatureDocument(nature.file);
    const NatureXml::TXMLRGBType specular = doc->Root().GetSun().GetSpecular();
    EXPECT_EQ(specular.GetR(), c.saved) << c.channel;
    EXPECT_EQ(specular.GetB(), c.saved) << c.channel;
  }
}

TEST_F(DevelWindowTest, SaveChangesOnlyTheTwelveChannelsAndResetGivesTheSameColours) {
  const std::string original = FixtureText();
  TDevelWindow window(nature);
  window.SetPosition(TTunedColor::Ambient, 0, 128);
  window.SetPosition(TTunedColor::Fog, 1, 7);
  window.ChooseColor(TTunedColor::Diffuse, {0.5f, 0.25f, 0.0f, 0.2f});
  window.SaveClick();
  const auto saved = nature.colors;

  // The file is the original but for the four colour elements' R, G and B.
  std::string expected = Replaced(original, RGBElement("Ambient", 51, 102, 153), RGBElement("Ambient", 128, 76, 102));
  expected = Replaced(expected, RGBElement("Diffuse", 255, 204, 0), RGBElement("Diffuse", 128, 64, 0));
  expected = Replaced(expected, RGBElement("Specular", 1, 2, 3), RGBElement("Specular", 26, 26, 26));
  expected = Replaced(expected, RGBElement("FogColor", 10, 20, 30), RGBElement("FogColor", 153, 7, 191));
  EXPECT_EQ(ReadFile(nature.file), expected);
  EXPECT_NE(ReadFile(nature.file), original);

  // More tuning, then Reset: the saved colours come back exactly.
  window.SetPosition(TTunedColor::Ambient, 1, 0);
  window.ChooseColor(TTunedColor::Fog, {1, 1, 1, 1});
  window.ResetClick();
  for (int i = 0; i < kTunedColorCount; ++i) EXPECT_EQ(nature.colors[i], saved[i]) << i;
  EXPECT_EQ(window.Position(TTunedColor::Fog, 1), 7);
}

TEST_F(DevelWindowTest, ResetAppliesTheFileAndTheColourDialogSetsAlphaOne) {
  TDevelWindow window(nature);
  window.ResetClick();
  EXPECT_EQ(nature[TTunedColor::Ambient], (TColorRGBA{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
  EXPECT_EQ(nature[TTunedColor::Fog], (TColorRGBA{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
  EXPECT_EQ(window.Position(TTunedColor::Diffuse, 1), 204);
  EXPECT_EQ(window.Panel(TTunedColor::Specular), (std::array<uint8_t, 3>{1, 2, 3}));

  window.ChooseColor(TTunedColor::Specular, {0.2f, 0.4f, 0.6f, 0.0f});
  EXPECT_EQ(nature[TTunedColor::Specular].a, 1.0f);
  EXPECT_EQ(window.Position(TTunedColor::Specular, 1), 102);
  EXPECT_EQ(window.Panel(TTunedColor::Specular), (std::array<uint8_t, 3>{51, 102, 153}));
}

TEST_F(DevelWindowTest, AMissingOrIncompleteFileRaisesAndChangesNothing) {
  TDevelWindow window(nature);
  const auto colours = nature.colors;

  nature.file = folder.File("missing.xml");
  EXPECT_THROW(window.ResetClick(), Exception);
  EXPECT_THROW(window.SaveClick(), Exception);
  EXPECT_FALSE(std::filesystem::exists(nature.file));

  // Without a Specular element Reset applies none of the colours, and Save leaves the file.
  const std::string broken = Replaced(FixtureText(), RGBElement("Specular", 1, 2, 3), "<!-- no specular -->");
  nature.file = folder.Write("Broken.xml", broken);
  EXPECT_THROW(window.ResetClick(), EEngineError);
  EXPECT_EQ(nature.colors, colours);
  EXPECT_THROW(window.SaveClick(), EEngineError);
  EXPECT_EQ(ReadFile(nature.file), broken);
}

}  // namespace

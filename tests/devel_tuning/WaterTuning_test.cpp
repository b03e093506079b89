// The water window's logic against a stand-in water and a "Nature" file: the scroll bars'
// mappings and labels, opening without writing, Reset and Save.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "devel/DevelWindow.h"
#include "devel/WaterTuning.h"
#include "platform/Exception.h"
#include "tests/devel_tuning/TuningTestSupport.h"

using namespace tuning_test;

namespace {

using V = TWaterValue;

// The fixture file's water values, in TWaterValue order.
const std::array<float, kWaterValueCount> kFileValues = {6,     12,    20, 0.01f,   0.05f, 0.125f, 0.35f,
                                                         0.02f, 0.03f, 2,  0.0016f, 3,     0.6f};

// Every test starts from the fixture file's values and a deep colour of bytes 20, 40, 60, with the
// fixture written to a temporary folder.
class WaterTuningTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These match the file, so later Reset and Save comparisons can use kFileValues.
    water.values = kFileValues;
    // The colour is held as 0..1 floats; the form's panel shows it as bytes 20, 40, 60.
    water.deepColor = {20 / 255.0f, 40 / 255.0f, 60 / 255.0f, 1};
    // The form's Reset and Save read and write the file this names.
    water.file = folder.Write("Nature.xml", FixtureText());
  }
  TTempFolder folder;
  TFakeWaterTuning water;
};

TEST_F(WaterTuningTest, MovingAScrollBarSetsItsValueAndLabel) {
  const struct {
    V value;
    int position;
    float expected;
    const char* label;
    // Out-of-range positions are clamped, so this can differ from position.
    int placed;  // where the scroll bar ends up
  } cases[] = {
      {V::WavesInvSize1, 2000, 0.5f, "2.000", 2000},
      {V::WavesInvSize2, 8000, 0.125f, "8.000", 8000},
      {V::DeepVisibility, 355, 35.5f, "35.5", 355},
      {V::BeachWavesInvSize, 100, 1.0f, "1.000", 100},
      {V::BeachWavesInvSize, 60000, 1 / 600.0f, "600.000", 60000},
      {V::Waves0AnimSpeed, 12000, 12.0f, "12.000", 12000},
      {V::WavesBaseAnimSpeed, 10, 0.01f, "0.010", 10},
      {V::WavesBlend, 350, 0.35f, "0.350", 350},
      {V::DisortionY, 30, 0.03f, "0.030", 30},
      {V::HeightMult, 1000, 1.0f, "1.000", 1000},
      {V::BeachSurgeHeight, 250, 2.5f, "2.5", 250},
      {V::BeachHeightWeight, 600, 0.6f, "0.600", 600},
      // Past the ends: the scroll bar stops there.
      {V::WavesInvSize1, 0, 1000.0f, "0.001", 1},
      {V::DeepVisibility, 2000, 100.0f, "100.0", 1000},
      {V::BeachSurgeHeight, -5, 0.0f, "0.0", 0},
  };
  // One form serves every case; each case moves only one scroll bar.
  TWaterTuningForm form(water);
  EXPECT_EQ(form.Title(), "WaterTuning");
  for (const auto& c : cases) {
    // Cleared so that each case sees exactly one write, named by the value's index as text.
    water.writes.clear();
    form.SetPosition(c.value, c.position);
    const int index = static_cast<int>(c.value);
    EXPECT_FLOAT_EQ(water[c.value], c.expected) << WaterSlider(c.value).name << " " << c.position;
    EXPECT_EQ(form.Label(c.value), c.label) << WaterSlider(c.value).name << " " << c.position;
    EXPECT_EQ(form.Position(c.value), c.placed) << WaterSlider(c.value).name;
    // A single write per move: the form does not also write neighbouring values.
    EXPECT_EQ(water.writes, std::vector<std::string>{std::to_string(index)});
  }
}

TEST_F(WaterTuningTest, OpeningPlacesTheScrollBarsFromTheValuesWithoutWriting) {
  const struct {
    V value;
    float v;
    int position;
    const char* label;
  } cases[] = {
      {V::WavesInvSize1, 0.25f, 4000, "4.000"},
      {V::WavesInvSize2, 0.125f, 8000, "8.000"},
      {V::DeepVisibility, 6, 60, "6.0"},
      {V::BeachWavesInvSize, 1 / 600.0f, 60000, "600.000"},
      {V::Waves1AnimSpeed, 20, 20000, "20.000"},
      {V::DisortionX, 0.02f, 20, "0.020"},
      {V::BeachSurgeHeight, 3, 300, "3.0"},
      {V::BeachHeightWeight, 0.6f, 600, "0.600"},
  };
  // Values are set before the form opens, so the form must place its bars from them.
  for (const auto& c : cases) water[c.value] = c.v;
  // This copy shows that opening writes nothing back and rounds nothing.
  const auto before = water.values;
  TWaterTuningForm form(water);
  for (const auto& c : cases) {
    EXPECT_EQ(form.Position(c.value), c.position) << WaterSlider(c.value).name;
    EXPECT_EQ(form.Label(c.value), c.label) << WaterSlider(c.value).name;
  }
  // The deep colour floats 20/255, 40/255, 60/255 come back as bytes 20, 40, 60.
  EXPECT_EQ(form.DeepColorPanel(), (std::array<uint8_t, 3>{20, 40, 60}));
  EXPECT_TRUE(water.writes.empty());
  EXPECT_EQ(water.values, before);
}

// When a value lies beyond its bar, the bar sits at the nearest end and the label shows the real
// value. Nothing is written. For example, a size of 1e9 puts the bar at 100000, and a size of 0
// gives "inf".
TEST_F(WaterTuningTest, OpeningWithValuesOutsideTheScrollBarsChangesNothing) {
  water[V::DeepVisibility] = 500;        // above 100
  water[V::HeightMult] = 2;              // above 1
  water[V::WavesBlend] = 0;              // below 0.001
  water[V::WavesInvSize1] = 0;           // no size at all
  water[V::WavesInvSize2] = 1e-9f;       // a size far past the end
  water[V::BeachWavesInvSize] = -1;      // a negative size
  water[V::Waves0AnimSpeed] = 1e30f;     // far past the end
  const auto before = water.values;
  TWaterTuningForm form(water);
  EXPECT_TRUE(water.writes.empty());
  EXPECT_EQ(water.values, before);
  // The scroll bars sit at the ends; the labels tell the real values.
  EXPECT_EQ(form.Position(V::DeepVisibility), 1000);
  EXPECT_EQ(form.Label(V::DeepVisibility), "500.0");
  EXPECT_EQ(form.Position(V::HeightMult), 1000);
  EXPECT_EQ(form.Label(V::HeightMult), "2.000");
  EXPECT_EQ(form.Position(V::WavesBlend), 1);
  // A value of 0 has no finite size; the bar stays at position 1.
  EXPECT_EQ(form.Position(V::WavesInvSize1), 1);  // left where it was
  EXPECT_EQ(form.Label(V::WavesInvSize1), "inf");
  EXPECT_EQ(form.Position(V::WavesInvSize2), 100000);
  EXPECT_EQ(form.Position(V::BeachWavesInvSize), 1);
  EXPECT_EQ(form.Position(V::Waves0AnimSpeed), 100000);

  // Saving at once keeps them, in the file as well.
  form.SaveClick();
  auto doc = LoadNatureDocument(water.file);
  const NatureXml::TXMLWaterType w = doc->Root().GetWater();
  EXPECT_EQ(w.GetDeepVisibility(), 500.0f);
  EXPECT_EQ(w.GetHeightMult(), 2.0f);
  EXPECT_EQ(w.GetWavesInvSize1(), 0.0f);
  EXPECT_EQ(w.GetWaves0AnimSpeed(), 1e30f);

  // A value that is not a number leaves its scroll bar alone too.
  TFakeWaterTuning odd;
  odd[V::WavesInvSize2] = std::numeric_limits<float>::quiet_NaN();
  TWaterTuningForm oddForm(odd);
  EXPECT_EQ(oddForm.Position(V::WavesInvSize2), 1);
  EXPECT_TRUE(odd.writes.empty());
}

TEST_F(WaterTuningTest, ResetAppliesTheFourteenFileValuesInTheBuildersOrder) {
  // Zeroed, so that every value and the colour must come back from the file.
  water.values = {};
  water.deepColor = {};
  TWaterTuningForm form(water);
  form.ResetClick();
  // Thirteen values plus DeepColor make fourteen writes: the colour follows index 0, and index 9
  // comes last, after 12.
  const std::vector<std::string> order = {"0", "DeepColor", "1", "2", "3", "4", "5",
                                          "6", "7", "8", "10", "11", "12", "9"};
  EXPECT_EQ(water.writes, order);
  EXPECT_EQ(water.values, kFileValues);
  EXPECT_EQ(water.deepColor, (TColorRGBA{20 / 255.0f, 40 / 255.0f, 60 / 255.0f, 1}));
  EXPECT_EQ(form.Position(V::WavesInvSize1), 20000);
  // The file's value of 2 lies beyond the bar's end of 1000.
  EXPECT_EQ(form.Position(V::HeightMult), 1000);  // 2 is past the end
  EXPECT_EQ(form.DeepColorPanel(), (std::array<uint8_t, 3>{20, 40, 60}));
}

TEST_F(WaterTuningTest, SaveThenResetGivesBackEveryValueAndLeavesTheRestOfTheFile) {
  const std::string original = FixtureText();
  TWaterTuningForm form(water);
  form.SetPosition(V::WavesInvSize1, 20000);
  form.SetPosition(V::DeepVisibility, 75);
  form.SetPosition(V::BeachWavesInvSize, 45000);
  form.SetPosition(V::Waves1AnimSpeed, 20500);
  form.SetPosition(V::HeightMult, 333);
  // The chosen alpha of 0.5 is not kept; the colour is stored with alpha 1.
  form.ChooseDeepColor({0.1f, 0.2f, 0.3f, 0.5f});
  EXPECT_EQ(water.deepColor.a, 1.0f);
  form.SaveClick();
  // The values and positions recorded right after Save are what Reset must bring back.
  const auto saved = water.values;
  std::array<int, kWaterValueCount> positions{};
  for (int i = 0; i < kWaterValueCount; ++i) positions[i] = form.Position(static_cast<V>(i));

  // Everything outside the Water element, and the Water values the window does not own, stay.
  const std::string text = ReadFile(water.file);
  // Only the text between <Water> and </Water> may change.
  const size_t begin = original.find("<Water>"), end = original.find("</Water>");
  EXPECT_EQ(text.substr(0, begin), original.substr(0, begin));
  EXPECT_EQ(text.substr(text.find("</Water>")), original.substr(end));
  // These elements lie inside Water but the form does not edit them, so their lines must survive
  // Save.
  for (const char* kept : {"\t\t<WaveRange>0.75</WaveRange>\n", "\t\t<WavesImageSize>128</WavesImageSize>\n",
                           "\t\t<WavesFile>waves.cache</WavesFile>\n", "\t\t<BeachMeshFile>beach.kvb</BeachMeshFile>\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;

  // Every bar is moved and the colour is set to white, so Reset has to undo each change from the
  // saved file.
  for (int i = 0; i < kWaterValueCount; ++i) form.SetPosition(static_cast<V>(i), 7);
  form.ChooseDeepColor({1, 1, 1, 1});
  form.ResetClick();
  for (int i = 0; i < kWaterValueCount; ++i) {
    EXPECT_EQ(water.values[i], saved[i]) << WaterSlider(static_cast<V>(i)).name;
    EXPECT_EQ(form.Position(static_cast<V>(i)), positions[i]) << WaterSlider(static_cast<V>(i)).name;
  }
  // The colour saved earlier comes back as bytes 26, 51, 76, not as the white chosen after saving.
  EXPECT_EQ(form.DeepColorPanel(), (std::array<uint8_t, 3>{26, 51, 76}));
}

// The shipped "Nature" files: saved as read, by both windows, they keep every byte; a value
// moved in the water window changes its line and no other.
TEST(ShippedNatureFiles, SaveKeepsWhatWasNotChanged) {
  // Each shipped daytime file is copied into its own temporary folder.
  for (const char* dayTime : {"morning", "noon", "evening"}) {
    SCOPED_TRACE(dayTime);
    TTempFolder folder;
    const std::string original =
        ReadFile((std::filesystem::path(TEST_DIST_DIR) / "data" / "daytimes" / dayTime / "Nature.xml").string());
    ASSERT_FALSE(original.empty());
    TFakeWaterTuning water;
    TFakeNatureTuning nature;
    // Both windows read and write the same copy.
    water.file = nature.file = folder.Write("Nature.xml", original);
    TWaterTuningForm waterForm(water);
    TDevelWindow lighting(nature);
    // Reset then Save in each window must give back the exact bytes, so reading and writing lose
    // nothing.
    waterForm.ResetClick();
    lighting.ResetClick();
    waterForm.SaveClick();
    EXPECT_EQ(ReadFile(water.file), original);
    lighting.SaveClick();
    EXPECT_EQ(ReadFile(water.file), original);

    // Position 333 is the value 0.333, the only text that should change.
    waterForm.SetPosition(V::HeightMult, 333);
    waterForm.SaveClick();
    std::vector<std::string> before, after;
    // Both texts are split into lines so the change can be found line by line.
    for (auto [text, lines] : {std::pair{original, &before}, std::pair{ReadFile(water.file), &after}}) {
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines->push_back(line);
    }
    // Equal line counts show the value was replaced in place, not moved or added.
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) changed.push_back(after[i]);
    EXPECT_EQ(changed, std::vector<std::string>{"\t\t<HeightMult>0.333</HeightMult>"});
  }
}

// Errors must leave the values, the writes and the files as they were.
TEST_F(WaterTuningTest, AMissingOrIncompleteFileRaisesAndChangesNothing) {
  TWaterTuningForm form(water);
  const auto before = water.values;
  water.file = folder.File("missing.xml");
  EXPECT_THROW(form.ResetClick(), Exception);
  // Save must not create a file that Reset could not read.
  EXPECT_THROW(form.SaveClick(), Exception);
  EXPECT_FALSE(std::filesystem::exists(water.file));

  // Removing the DeepColor element makes the file incomplete; Reset then raises EEngineError
  // before applying any value.
  const std::string broken = Replaced(FixtureText(), RGBElement("DeepColor", 20, 40, 60), "");
  water.file = folder.Write("Broken.xml", broken);
  EXPECT_THROW(form.ResetClick(), EEngineError);
  EXPECT_TRUE(water.writes.empty());
  EXPECT_EQ(water.values, before);
  EXPECT_THROW(form.SaveClick(), EEngineError);
  // Save fails on the incomplete file as well and leaves its text unchanged.
  EXPECT_EQ(ReadFile(water.file), broken);
}

}  // namespace

// The shipped "UI.xml" on the generated atlases and fonts: every component the menus and the
// in-game display look up exists with the class they use it as, the menu panels end their
// slide on screen, the frame numbers of the data fit the atlases, and the screens drawn by the
// GUI renderer alone look as a player expects.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Gui.h"
#include "game/race/Cup.h"
#include "platform/IniFile.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

enum class TKind { Component, Sprite, FrameSprite, Text, Button, TextButton };

const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::Component: return "transformable component";
    case TKind::Sprite: return "sprite";
    case TKind::FrameSprite: return "frame sprite";
    case TKind::Text: return "text sprite";
    case TKind::Button: return "button";
    case TKind::TextButton: return "text button";
  }
  return "";
}

bool IsKind(const TGuiComponent* c, TKind kind) {
  switch (kind) {
    case TKind::Component: return dynamic_cast<const TTransformableGuiComponent*>(c) != nullptr;
    case TKind::Sprite: return dynamic_cast<const TAbstractSprite*>(c) != nullptr;
    case TKind::FrameSprite: return dynamic_cast<const TFrameSprite*>(c) != nullptr;
    case TKind::Text: return dynamic_cast<const TTextSprite*>(c) != nullptr;
    case TKind::Button: return dynamic_cast<const TGuiButton*>(c) != nullptr;
    case TKind::TextButton: return dynamic_cast<const TGuiTextButton*>(c) != nullptr;
  }
  return false;
}

struct TLookup {
  std::string name;
  TKind kind;
};

std::vector<TLookup> Numbered(const std::string& prefix, int first, int last, TKind kind) {
  std::vector<TLookup> names;
  for (int i = first; i <= last; ++i) names.push_back({prefix + std::to_string(i), kind});
  return names;
}

void Append(std::vector<TLookup>& to, const std::vector<TLookup>& more) { to.insert(to.end(), more.begin(), more.end()); }

class UiDataTest : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void TearDown() override {
    gui_.reset();
    ProgramFolderTest::TearDown();
  }

  // The engine on a window and "UI.xml" loaded as the game loads it; false without a display.
  [[nodiscard]] bool Load() {
    // As the game's main does first: the font cache and the toolkit's classes.
    InitializeUnits();
    if (!Start()) return false;
    gui_ = std::make_unique<TGuiFramework>();
    gui_->LoadFromFile("UI.xml");
    return true;
  }

  TGuiFrame& Frame(const std::string& name) {
    TGuiFrame* frame = gui_->FindFrame(name);
    if (!frame) throw std::runtime_error("no frame " + name);
    return *frame;
  }
  template <class T>
  T& Get(const TGuiComponent& under, const std::string& name) {
    T* c = dynamic_cast<T*>(under.GetComponent(name));
    if (!c) throw std::runtime_error(name + " is not of the expected class");
    return *c;
  }

  // Draws the visible frames over a sea-coloured background, as the engine draws the GUI after
  // the scene, and reads the picture back.
  TSnapshot Draw() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.45f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gui_->Render();
    return TSnapshot::Read(kWidth, kHeight);
  }
  // The pixel at design point (x, y) (the window is the design size; snapshots are bottom-up).
  static TSnapshotPixel At(const TSnapshot& s, int x, int y) { return s.At(x, kHeight - 1 - y); }

  std::unique_ptr<TGuiFramework> gui_;
};

void ExpectFound(const TGuiComponent& under, const std::vector<TLookup>& names) {
  for (const TLookup& l : names) {
    const TGuiComponent* c = under.FindComponent(l.name);
    ASSERT_NE(c, nullptr) << l.name << " missing below " << under.Name();
    EXPECT_TRUE(IsKind(c, l.kind)) << l.name << " below " << under.Name() << " is not a " << KindName(l.kind);
  }
}

// Skin buttons are taken while they exist, race buttons too: the first missing number ends
// the row, so nothing past it counts.
int CountRow(const TGuiComponent& screen, const std::string& prefix) {
  int n = 0;
  while (n < 10 && dynamic_cast<TGuiControl*>(screen.FindComponent(prefix + std::to_string(n)))) ++n;
  return n;
}

TEST_F(UiDataTest, EveryLookedUpNameExistsWithItsClass) {
  if (!Load()) GTEST_SKIP() << error_;
  EXPECT_EQ(gui_->Width(), 800);
  EXPECT_EQ(gui_->Height(), 600);
  EXPECT_EQ(gui_->ActiveFrame(), gui_->FindFrame("Screens"));

  TGuiFrame& screens = Frame("Screens");
  ExpectFound(screens, {{"Main", TKind::Sprite}, {"Freeride", TKind::Sprite}, {"Race", TKind::Sprite},
                        {"mouse", TKind::Sprite}});
  // The cursor is a direct child of the frame, so moving it last draws it over everything.
  EXPECT_EQ(screens.FindComponent("mouse")->Parent(), &screens);

  const TGuiComponent& mainMenu = *screens.FindComponent("Main");
  ExpectFound(mainMenu, {{"freeride", TKind::Button}, {"race", TKind::Button}, {"yacht", TKind::Button},
                         {"exito", TKind::Button}, {"exit_yes", TKind::Button},
                         {"exit_no", TKind::Button}, {"yacht_caption", TKind::Text}, {"race_caption", TKind::Text},
                         {"Exit", TKind::Sprite}, {"ExitDialog", TKind::Sprite}});
  EXPECT_TRUE(mainMenu.FindComponent("Exit")->FindComponent("exito"));
  EXPECT_TRUE(mainMenu.FindComponent("ExitDialog")->FindComponent("exit_yes"));
  EXPECT_TRUE(mainMenu.FindComponent("ExitDialog")->FindComponent("exit_no"));
  // No records button: there is no records screen for it to lead to.
  EXPECT_EQ(mainMenu.FindComponent("achievements"), nullptr);
  // The main menu's controls are found from the frame too, before any sub-menu's.
  EXPECT_EQ(screens.FindComponent("race"), mainMenu.FindComponent("race"));

  const TGuiComponent& ride = *screens.FindComponent("Freeride");
  std::vector<TLookup> rideNames = {{"ride", TKind::Button},           {"skin_active", TKind::Sprite},
                                    {"weather_active", TKind::Sprite}, {"newpainting", TKind::Sprite}};
  Append(rideNames, Numbered("skin", 0, 5, TKind::Button));
  Append(rideNames, Numbered("weather_", 1, 3, TKind::Button));
  ExpectFound(ride, rideNames);
  EXPECT_EQ(CountRow(ride, "skin"), 6);

  const TGuiComponent& race = *screens.FindComponent("Race");
  std::vector<TLookup> raceNames = {{"race_active", TKind::Sprite}, {"skin_active", TKind::Sprite},
                                    {"track", TKind::FrameSprite},  {"info_race", TKind::Text},
                                    {"info_reward", TKind::Text},   {"go", TKind::Button}};
  Append(raceNames, Numbered("skin", 0, 5, TKind::Button));
  Append(raceNames, Numbered("race", 0, 5, TKind::TextButton));
  Append(raceNames, Numbered("race_lock", 0, 5, TKind::Sprite));
  Append(raceNames, Numbered("star", 0, 2, TKind::Sprite));
  Append(raceNames, Numbered("weather", 0, 2, TKind::Sprite));
  ExpectFound(race, raceNames);
  EXPECT_EQ(CountRow(race, "skin"), 6);
  // One race button per cup race.
  TCup cup;
  TCupBuilder(cup).Build();
  EXPECT_EQ(CountRow(race, "race"), cup.RaceCount());

  // Both panels ring the focused paint or weather.
  for (const TGuiComponent* panel : {&ride, &race}) ExpectFound(*panel, {{"focus_ring", TKind::Sprite}});

  TGuiFrame& waiting = Frame("Waiting");
  ExpectFound(waiting, {{"curtain", TKind::Sprite}, {"wait", TKind::Sprite}});
  // The curtain is drawn last, over the menus and the display alike.
  EXPECT_EQ(gui_->GetFrame(gui_->GetFrameCount() - 1), &waiting);

  TGuiFrame& hud = Frame("HUD");
  std::vector<TLookup> hudNames = {
      {"power", TKind::FrameSprite},    {"power_icon", TKind::Sprite},    {"handling", TKind::FrameSprite},
      {"handling_icon", TKind::Sprite}, {"pos", TKind::Text},             {"lap", TKind::Text},
      {"time", TKind::Text},            {"loss", TKind::Text},            {"race_pos", TKind::Component},
      {"race_lap", TKind::Component},   {"race_time", TKind::Component},  {"race_loss", TKind::Component},
      {"turbo_icon", TKind::Sprite},    {"turbo", TKind::FrameSprite},    {"countdown", TKind::Sprite},
      {"countdown_0", TKind::Sprite},   {"ResultsInfo", TKind::Component}, {"ContinueBG", TKind::Component},
      {"RaceResultsBG", TKind::Component}, {"PlayersListBG", TKind::Component}};
  Append(hudNames, Numbered("speed_d", 0, 2, TKind::Text));
  Append(hudNames, Numbered("turbo_d", 0, 2, TKind::Text));
  Append(hudNames, Numbered("countdown_", 1, 3, TKind::Sprite));
  ExpectFound(hud, hudNames);
  // The race readouts are found from "HUD" before the results list's "time" texts.
  EXPECT_EQ(hud.FindComponent("time")->Parent(), hud.FindComponent("race_time"));

  const TGuiComponent& info = *hud.FindComponent("ResultsInfo");
  std::vector<TLookup> infoNames = {{"race_name", TKind::Text}, {"best", TKind::Text}, {"target", TKind::Text}};
  Append(infoNames, Numbered("star", 0, 2, TKind::Sprite));
  ExpectFound(info, infoNames);
  const TGuiComponent& list = *hud.FindComponent("PlayersListBG");
  ExpectFound(list, Numbered("list_bg_", 0, 5, TKind::FrameSprite));
  for (int i = 0; i < 6; ++i) {
    const TGuiComponent& line = *list.FindComponent("list_bg_" + std::to_string(i));
    ExpectFound(line, {{"name", TKind::Text}, {"time", TKind::Text}});
    EXPECT_EQ(line.FindComponent("name")->Parent(), &line);
  }
}

// The menus, the waiting screen and the display show and hide these themselves; everything
// else follows them. Restoring the display's implicit visibility (when a display attaches or
// the results show) must hide what belongs to elements that are not there.
TEST_F(UiDataTest, DisplayPartsStartHiddenAndStayHiddenAfterRestoringVisibility) {
  if (!Load()) GTEST_SKIP() << error_;
  TGuiFrame& hud = Frame("HUD");
  TGuiComponent::RestoreImplicitVisibility(hud);
  for (const char* name : {"power", "handling", "turbo", "race_pos", "race_lap", "race_time", "race_loss", "countdown",
                           "countdown_0", "countdown_1", "countdown_2", "countdown_3", "ResultsInfo", "ContinueBG",
                           "RaceResultsBG", "PlayersListBG", "list_bg_0", "list_bg_5"})
    EXPECT_FALSE(hud.GetComponent(name)->Visible()) << name;
  // What an element's Show makes visible brings its readouts with it.
  for (const char* name : {"speed_d0", "speed_d1", "power_icon", "handling_icon", "turbo_d0", "turbo_icon", "pos",
                           "lap", "time", "loss", "race_name", "best", "target"})
    EXPECT_TRUE(hud.GetComponent(name)->Visible()) << name;
  const TGuiComponent& screens = Frame("Screens");
  EXPECT_FALSE(screens.GetComponent("ExitDialog")->Visible());
}

// A menu panel slides in until its Top is the design height: its pivot is its bottom edge (plus
// a margin), so there it stands on screen; moved down by the design height to start, and after
// a slide out, it is wholly below the screen.
TEST_F(UiDataTest, MenuPanelsEndTheirSlideOnScreen) {
  if (!Load()) GTEST_SKIP() << error_;
  const float designHeight = gui_->Height();
  for (const char* name : {"Freeride", "Race"}) {
    SCOPED_TRACE(name);
    auto& panel = Get<TTransformableGuiComponent>(Frame("Screens"), name);
    EXPECT_EQ(panel.Top(), designHeight);
    const float top = designHeight - panel.PivotTop();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + panel.Height(), designHeight);
    EXPECT_GE(panel.Left() - panel.PivotLeft(), 0);
    EXPECT_LE(panel.Left() - panel.PivotLeft() + panel.Width(), gui_->Width());
    // The slide starts one design height further down: wholly below the screen.
    EXPECT_GE(panel.Top() + designHeight - panel.PivotTop(), designHeight);
    // The panel stays clear of the main menu's buttons, which keep working beside it.
    auto& freeride = Get<TTransformableGuiComponent>(Frame("Screens"), "freeride");
    EXPECT_GT(panel.Left() - panel.PivotLeft(), freeride.Left() + freeride.Width());
  }
}

// Frame numbers named by the game's data and rules fit the atlases they are drawn from.
TEST_F(UiDataTest, DataFrameNumbersFitTheAtlases) {
  if (!Load()) GTEST_SKIP() << error_;
  TGuiFrame& screens = Frame("Screens");
  auto& rideSkin = Get<TGuiButton>(screens, "skin0");
  auto& track = Get<TFrameSprite>(screens, "track");
  EXPECT_GE(rideSkin.FrameCount(), 80);
  EXPECT_EQ(rideSkin.Image(), track.Image());
  EXPECT_GT(rideSkin.FrameCount(), 62);  // the disabled frame

  TIniFile game((folder_ / "data" / "Game.ini").string());
  for (const char* craft : {"PWC1", "PWC2"})
    for (int i = 1; i <= 10; ++i) {
      for (const char* key : {"SkinTh", "SkinThFoc"}) {
        const int frame = game.ReadInteger(craft, key + std::to_string(i), -1);
        if (frame < 0) continue;
        EXPECT_LT(frame, rideSkin.FrameCount()) << craft << " " << key << i;
      }
    }
  TCup cup;
  TCupBuilder(cup).Build();
  for (int i = 0; i < cup.RaceCount(); ++i) EXPECT_LT(cup.GetRace(i).frame, track.FrameCount()) << "race " << i + 1;

  TGuiFrame& hud = Frame("HUD");
  EXPECT_GE(Get<TFrameSprite>(hud, "power").FrameCount(), 12);
  EXPECT_GE(Get<TFrameSprite>(hud, "turbo").FrameCount(), 24);
  EXPECT_GE(Get<TFrameSprite>(hud, "handling").FrameCount(), 22);
  EXPECT_GE(Get<TFrameSprite>(hud, "list_bg_0").FrameCount(), 14);
}

TEST_F(UiDataTest, MainMenuSnapshot) {
  if (!Load()) GTEST_SKIP() << error_;
  gui_->SetFramesVisible(false);
  TGuiFrame& screens = Frame("Screens");
  screens.SetVisible(true);
  Get<TGuiButton>(screens, "yacht").SetEnabled(false);
  Get<TTextSprite>(screens, "yacht_caption").SetClrAlpha(0.3f);
  gui_->SetFocusedControl(&Get<TGuiButton>(screens, "race"));
  auto& mouse = Get<TSprite>(screens, "mouse");
  mouse.SetPosition({150, 240});
  const TSnapshot s = Draw();
  s.WritePng("uidata_main_menu");

  // The free-ride button is a blue plate, the focused race button a lighter one, the locked
  // yacht grey; right of the menu the sea shows through.
  const TSnapshotPixel normal = At(s, 60, 126), focused = At(s, 60, 218), locked = At(s, 60, 310);
  EXPECT_GT(normal.b, normal.r + 40);
  EXPECT_GT(int(focused.b), int(normal.b));
  EXPECT_LT(std::abs(int(locked.r) - int(locked.b)), 40);
  const TSnapshotPixel sea = At(s, 600, 300);
  EXPECT_NEAR(sea.r, 51, 2);
  EXPECT_NEAR(sea.b, 153, 2);
  // Captions are light text on the plates; the cursor is white with a dark rim.
  EXPECT_GT(s.Coverage([](const TSnapshotPixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; }), 0.002);
  const TSnapshotPixel cursor = At(s, 153, 250);
  EXPECT_GT(cursor.r, 230);
}

TEST_F(UiDataTest, RaceMenuSnapshot) {
  if (!Load()) GTEST_SKIP() << error_;
  gui_->SetFramesVisible(false);
  TGuiFrame& screens = Frame("Screens");
  screens.SetVisible(true);
  auto& race = Get<TSprite>(screens, "Race");
  race.SetVisible(true);
  // As the race menu leaves it: the first three races open, the rest locked; the second race
  // chosen with two stars; the third skin locked.
  for (int i = 0; i < 6; ++i) {
    Get<TGuiTextButton>(race, "race" + std::to_string(i)).SetEnabled(i < 3);
    Get<TFrameSprite>(race, "race_lock" + std::to_string(i)).SetVisible(i >= 3);
  }
  auto& chosen = Get<TGuiTextButton>(race, "race1");
  Get<TSprite>(race, "race_active").SetPosition({chosen.Left(), chosen.Top()});
  Get<TFrameSprite>(race, "track").SetActiveFrame(58);
  Get<TFrameSprite>(race, "star2").SetVisible(false);
  Get<TFrameSprite>(race, "weather0").SetClrAlpha(0.3f);
  Get<TFrameSprite>(race, "weather1").SetClrAlpha(0.3f);
  Get<TTextSprite>(race, "info_race").SetLines({"01:15:3", "2"});
  Get<TTextSprite>(race, "info_reward").SetLines({"Target time for next star: 01:10:0"});
  auto& skin = Get<TGuiButton>(race, "skin2");
  skin.SetEnabled(false);
  for (int i = 4; i < 6; ++i) Get<TGuiButton>(race, "skin" + std::to_string(i)).SetVisible(false);
  auto& skin1 = Get<TGuiButton>(race, "skin1");
  Get<TFrameSprite>(race, "skin_active").SetPosition({skin1.Left(), skin1.Top()});
  Get<TSprite>(screens, "mouse").SetVisible(false);
  const TSnapshot s = Draw();
  s.WritePng("uidata_race_menu");

  // The panel stands where the slide ends: its area is dark glass, the sea above it shows.
  const float top = race.Top() - race.PivotTop();
  const TSnapshotPixel glass = At(s, 330, int(top) + 120), above = At(s, 500, int(top) - 10);
  EXPECT_LT(glass.r, 40);
  EXPECT_NEAR(above.b, 153, 2);
  // The locked skin shows the grey disabled slot, the chosen track its picture.
  const TSnapshotPixel disabled = At(s, int(race.Left() + skin.Left() - 30), int(top + skin.Top() - 12));
  EXPECT_LT(std::abs(int(disabled.r) - int(disabled.b)), 40);
}

// Each cup race's map in the race panel shows the island whole beside the course: nothing of it
// reaches the picture's edge.
TEST_F(UiDataTest, TrackPicturesShowTheIslandWhole) {
  if (!Load()) GTEST_SKIP() << error_;
  gui_->SetFramesVisible(false);
  TGuiFrame& screens = Frame("Screens");
  screens.SetVisible(true);
  Get<TSprite>(screens, "mouse").SetVisible(false);
  auto& race = Get<TSprite>(screens, "Race");
  race.SetVisible(true);
  auto& track = Get<TFrameSprite>(race, "track");
  TVec2 c[4];
  track.GetCorners(c[0], c[1], c[2], c[3]);
  const int x0 = int(std::ceil(c[0].x)), y0 = int(std::ceil(c[0].y)), x1 = int(c[2].x), y1 = int(c[2].y);
  // Its beach and its green.
  const auto island = [](const TSnapshotPixel& p) {
    return (p.r > 200 && p.g > 170 && p.b > 100 && p.b < 190) || (p.g > 120 && p.r < 110 && p.b < 110);
  };
  TCup cup;
  TCupBuilder(cup).Build();
  for (int i = 0; i < cup.RaceCount(); ++i) {
    const int frame = cup.GetRace(i).frame;
    SCOPED_TRACE("race " + std::to_string(i + 1) + ", frame " + std::to_string(frame));
    track.SetActiveFrame(frame);
    const TSnapshot s = Draw();
    if (i == 0) s.WritePng("uidata_race_menu_first_track");
    // The island's extent: clear of the rim, and as wide as an island whole is (it is drawn
    // 1.6 times as wide as high; cut in half by an edge it would be twice that, or less than one).
    int inside = 0, left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!island(At(s, x, y))) continue;
        ++inside;
        left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
    ASSERT_GT(inside, 100);
    constexpr int kEdge = 4;  // design units: the rim and a little water
    EXPECT_GE(left, x0 + kEdge);
    EXPECT_LE(right, x1 - kEdge);
    EXPECT_GE(top, y0 + kEdge);
    EXPECT_LE(bottom, y1 - kEdge);
    EXPECT_NEAR(float(right - left) / float(bottom - top), 1.6f, 0.3f) << left << ".." << right << " x " << top << ".." << bottom;
  }
}

TEST_F(UiDataTest, RideMenuSnapshot) {
  if (!Load()) GTEST_SKIP() << error_;
  gui_->SetFramesVisible(false);
  TGuiFrame& screens = Frame("Screens");
  screens.SetVisible(true);
  auto& ride = Get<TSprite>(screens, "Freeride");
  ride.SetVisible(true);
  // Four skins, the second chosen; noon chosen.
  for (int i = 4; i < 6; ++i) Get<TGuiButton>(ride, "skin" + std::to_string(i)).SetVisible(false);
  auto& skin1 = Get<TGuiButton>(ride, "skin1");
  Get<TFrameSprite>(ride, "skin_active").SetPosition({skin1.Left(), skin1.Top()});
  auto& noon = Get<TGuiButton>(ride, "weather_2");
  Get<TFrameSprite>(ride, "weather_active").SetPosition({noon.Left(), noon.Top()});
  Get<TSprite>(screens, "mouse").SetVisible(false);
  const TSnapshot s = Draw();
  s.WritePng("uidata_ride_menu");
  // The noon button's sky is light blue; the marker round it gold.
  const float left = ride.Left() - ride.PivotLeft(), top = ride.Top() - ride.PivotTop();
  const TSnapshotPixel sky = At(s, int(left + noon.Left() - 30), int(top + noon.Top() - 12));
  EXPECT_GT(sky.b, 200);
  const TSnapshotPixel marker = At(s, int(left + noon.Left()), int(top + noon.Top() - 26));
  EXPECT_GT(marker.r, 200);
  EXPECT_GT(marker.g, 150);
}

TEST_F(UiDataTest, HudSnapshots) {
  if (!Load()) GTEST_SKIP() << error_;
  gui_->SetFramesVisible(false);
  TGuiFrame& hud = Frame("HUD");
  hud.SetVisible(true);
  TGuiComponent::RestoreImplicitVisibility(hud);
  // Mid-race: 123 km/h at power frame 8, turbo at 30 (frame 17), steering a little right, second
  // place with the last lap to go, three seconds behind the leader; the countdown shows "3" too.
  for (const char* name : {"power", "handling", "turbo", "race_pos", "race_lap", "race_time", "race_loss", "countdown",
                           "countdown_3"})
    hud.GetComponent(name)->SetVisible(true);
  Get<TFrameSprite>(hud, "power").SetActiveFrame(8);
  Get<TTextSprite>(hud, "speed_d2").SetText("1");
  Get<TTextSprite>(hud, "speed_d1").SetText("2");
  Get<TTextSprite>(hud, "speed_d0").SetText("3");
  Get<TFrameSprite>(hud, "turbo").SetActiveFrame(17);
  Get<TTextSprite>(hud, "turbo_d2").SetVisible(false);
  Get<TTextSprite>(hud, "turbo_d1").SetText("3");
  Get<TTextSprite>(hud, "turbo_d0").SetText("0");
  Get<TFrameSprite>(hud, "handling").SetActiveFrame(12);
  Get<TTextSprite>(hud, "pos").SetText("2");
  Get<TTextSprite>(hud, "lap").SetText("FIN");
  Get<TTextSprite>(hud, "time").SetText("01:15:3");
  Get<TTextSprite>(hud, "loss").SetText("00:03:2");
  const TSnapshot race = Draw();
  race.WritePng("uidata_hud_race");
  // The countdown's digit is gold in the middle of the screen; the gauges are lit.
  EXPECT_GT(race.Coverage([](const TSnapshotPixel& p) { return p.r > 200 && p.g > 170 && p.b < 120; }), 0.01);
  const TSnapshotPixel sea = At(race, 400, 120);
  EXPECT_NEAR(sea.b, 153, 2);

  // The results screen at rest, after its slides.
  TGuiComponent::RestoreImplicitVisibility(hud);
  for (const char* name : {"ResultsInfo", "ContinueBG", "RaceResultsBG", "PlayersListBG"}) hud.GetComponent(name)->SetVisible(true);
  const std::vector<std::pair<std::string, std::string>> finish = {
      {"Marlin", "02:41:7"}, {"Player", "02:44:0"}, {"Rocco", "02:50:2"}, {"Ines", "02:58:9"}, {"Tavi", "03:05:1"}, {"Brook", "03:12:4"}};
  const int frames[6] = {4, 6, 11, 13, 13, 13};  // the human second
  for (int i = 0; i < 6; ++i) {
    auto& line = Get<TFrameSprite>(hud, "list_bg_" + std::to_string(i));
    line.SetVisible(true);
    line.SetActiveFrame(frames[i]);
    Get<TTextSprite>(line, "name").SetText(finish[size_t(i)].first);
    Get<TTextSprite>(line, "time").SetText(finish[size_t(i)].second);
  }
  Get<TTextSprite>(hud, "race_name").SetText("SUNSET RIDE");
  Get<TFrameSprite>(hud, "star2").SetClrAlpha(0.25f);
  Get<TTextSprite>(hud, "best").SetText("02:44:0");
  Get<TTextSprite>(hud, "target").SetText("02:20:0");
  const TSnapshot results = Draw();
  results.WritePng("uidata_hud_results");
  // The human's line is teal, the others dark blue.
  const TSnapshotPixel human = At(results, 200, 100 + 14 + 44 + 30), other = At(results, 200, 100 + 14 + 30);
  EXPECT_GT(human.g, other.g + 30);
}

}  // namespace

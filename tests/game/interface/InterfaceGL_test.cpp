// The game's GUI drawn through the engine on the shipped "UI.xml": the main menu and its exit
// dialog worked with the mouse, the race menu, the ring on the focused paint, the countdown,
// the HUD in a race with its turbo number, the results and the curtain over all of it.
// Skipped without a GL display.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "engine/Engine.h"
#include "engine/physics/PowerBoat.h"
#include "game/interface/GameInterface.h"
#include "game/interface/MenuScreens.h"
#include "game/race/RaceEvents.h"
#include "tests/game/players/PlayersTestSupport.h"
#include "tests/game/interface/InterfaceTestSupport.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kHalfWidth = 400, kHalfHeight = 300;  // half the design size

class InterfaceGLTest : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kHalfWidth, height = kHalfHeight; }

  // The engine on the shipped data, the GUI on its "UI.xml".
  [[nodiscard]] bool StartGui() {
    if (!Start()) return false;
    InitializeUnits();  // as the program's start-up: the GUI classes and the font cache
    state_ = std::make_unique<TGameState>(nullptr, nullptr, ShippedGameIni());
    state_->ApplySkinUnlocks();
    gui_ = std::make_unique<TInterfaceManager>();
    gui_->GameStateSource = [this] { return state_.get(); };
    gui_->HomeSource = [] { return nullptr; };
    gui_->Terminate = [this] { ++terminations_; };
    gui_->Initialize("UI.xml");
    EXPECT_EQ(Engine()->GuiFramework(), gui_->Framework());
    return true;
  }
  void TearDown() override {
    gui_.reset();
    FreeFontManager();
    players_.clear();
    crafts_.reset();
    ProgramFolderTest::TearDown();
  }

  // Frames of the GUI alone, then one drawn and read back.
  TSnapshot Draw(int frames = 1, double dt = 0.016) {
    for (int i = 0; i < frames; ++i) gui_->Update(dt);
    glViewport(0, 0, kHalfWidth, kHalfHeight);
    gui_->Framework()->RefreshViewportScale();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gui_->Framework()->Render();
    return TSnapshot::Read(kHalfWidth, kHalfHeight);
  }
  // A pixel at a design point (y down).
  static TSnapshotPixel At(const TSnapshot& s, float x, float y) {
    return s.At(int(x * kHalfWidth / 800.0f), kHalfHeight - 1 - int(y * kHalfHeight / 600.0f));
  }
  // A click at a design point, through the framework as the game window sends it.
  void Click(float x, float y) {
    const int px = int(x * kHalfWidth / 800.0f), py = int(y * kHalfHeight / 600.0f);
    TGuiFramework& f = *gui_->Framework();
    f.MouseMove(0, px, py);
    f.MouseDown(TMouseButton::mbLeft, ssLeft, px, py);
    f.MouseUp(TMouseButton::mbLeft, 0, px, py);
  }
  // A human on the sample boat, for the race display.
  THumanPlayer* MakeHuman() {
    crafts_ = std::make_unique<TScene>("crafts");
    auto player = TPlayer::Create<THumanPlayer>(std::make_unique<TBoatCraft>(*crafts_, TVec3{}),
                                                TPlayerServices{nullptr, &events_});
    auto mode = std::make_unique<TTestMode>(*player);
    player->SetPlayerMode(std::move(mode));
    player->SetDriverClasses(DriverClass<THumanDriver>, DrivingClass<TPWCDriving>);
    players_.push_back(std::move(player));
    return players_.back().get();
  }
  // The race display on "HUD" over the fake race, shown by the manager.
  TRaceInterface& ShowRace() {
    auto display = std::make_unique<TRaceInterface>(nullptr);
    TRaceInterface& ref = *display;
    display->SetPlayer(MakeHuman());
    display->SetRaceView(&race_);
    display->SetEvents(&events_);
    display->Attach(*gui_->Framework()->FindFrame("HUD"));
    gui_->SetInterface(std::move(display));
    return ref;
  }
  // The main menu, "FREE RIDE" clicked: the ride menu once it has slid in, or null.
  TRideMenu* OpenRideMenu() {
    gui_->ShowMainMenu();
    Click(150, 139);
    Draw(200);
    return dynamic_cast<TRideMenu*>(gui_->CurrentScreen());
  }
  // The race display alone, the race running past its countdown; the human.
  THumanPlayer& ShowRacing() {
    gui_->HideScreens();
    ShowRace();
    race_.state = IRaceView::StateRacing;
    race_.countdown = 0;
    return *players_.back();
  }
  static bool Lit(const TSnapshotPixel& p) { return p.r + p.g + p.b > 60; }
  // Lit pixels and pixels that differ, over a design rectangle.
  template <class Pred>
  static int Count(const TSnapshot& s, float x0, float y0, float x1, float y1, Pred pred) {
    int n = 0;
    for (float y = y0; y < y1; y += 1.0f)
      for (float x = x0; x < x1; x += 1.0f) n += pred(At(s, x, y));
    return n;
  }
  static int CountLit(const TSnapshot& s, float x0, float y0, float x1, float y1) {
    return Count(s, x0, y0, x1, y1, Lit);
  }
  static int CountDifferent(const TSnapshot& a, const TSnapshot& b, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (float y = y0; y < y1; y += 1.0f)
      for (float x = x0; x < x1; x += 1.0f) {
        const TSnapshotPixel p = At(a, x, y), q = At(b, x, y);
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 12;
      }
    return n;
  }
  template <class T>
  T* FindIn(const std::string& frame, const std::string& name) {
    return dynamic_cast<T*>(gui_->Framework()->FindFrame(frame)->FindComponent(name));
  }

  std::unique_ptr<TGameState> state_;
  std::unique_ptr<TInterfaceManager> gui_;
  TEventManager events_;
  TFakeRaceView race_;
  std::unique_ptr<TScene> crafts_;
  std::vector<std::unique_ptr<THumanPlayer>> players_;
  int terminations_ = 0;
};

}  // namespace

TEST_F(InterfaceGLTest, MainMenuAndTheExitDialogWithTheMouse) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->ShowMainMenu();
  TSnapshot menu = Draw();
  menu.WritePng("interface_main_menu");
  EXPECT_GT(menu.Coverage(Lit), 0.2);  // the panel and its buttons
  // The yacht waits for the whole cup: its caption is dimmed.
  EXPECT_FLOAT_EQ(FindIn<TAbstractSprite>("Screens", "yacht_caption")->ClrAlpha(), 0.3f);
  TTransformableGuiComponent& main = gui_->MainMenu()->ScreenSprite();

  Click(150, 431);  // "exito"
  EXPECT_TRUE(gui_->MainMenu()->ExitDialog()->Visible());
  TSnapshot dialog = Draw();
  dialog.WritePng("interface_exit_dialog");
  EXPECT_NE(CountDifferent(menu, dialog, 30, 284, 270, 480), 0);
  EXPECT_EQ(CountDifferent(menu, dialog, 440, 0, 800, 600), 0);  // nothing else changed (the cursor moved)
  // The dialog covers what lies under it: drawn alone, its inside looks the same.
  std::vector<TAbstractSprite*> hidden;
  for (int i = 0; i < main.GetChildCount(); ++i) {
    auto* sprite = dynamic_cast<TAbstractSprite*>(main.GetChild(i));
    if (!sprite || sprite == gui_->MainMenu()->ExitDialog() || !sprite->Visible()) continue;
    sprite->SetVisible(false);
    hidden.push_back(sprite);
  }
  const TSnapshot alone = Draw();
  EXPECT_EQ(CountDifferent(dialog, alone, 40, 294, 260, 470), 0);
  for (TAbstractSprite* sprite : hidden) sprite->SetVisible(true);
  Click(202, 418);  // "exit_no"
  EXPECT_FALSE(gui_->MainMenu()->ExitDialog()->Visible());
  EXPECT_EQ(terminations_, 0);
  Click(150, 431);
  Click(98, 418);  // "exit_yes"
  EXPECT_EQ(terminations_, 1);

  // Every other button the menu shows and enables leads to a screen.
  for (int i = 0; i < main.GetChildCount(); ++i) {
    auto* button = dynamic_cast<TGuiControl*>(main.GetChild(i));
    if (!button || !button->Visible() || !button->Enabled()) continue;
    SCOPED_TRACE(button->Name());
    button->DoClick();
    EXPECT_NE(gui_->MainMenu()->PendingScreen(), 0);
    Draw(200);
  }
}

TEST_F(InterfaceGLTest, RaceMenuShowsLocksAndTheFirstRace) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->ShowMainMenu();
  Click(150, 231);  // "race"
  EXPECT_EQ(gui_->CurtainState(), IGameCurtain::Closing);
  TSnapshot s = Draw(200);  // behind the curtain, then the slide in
  auto* race = dynamic_cast<TRaceMenu*>(gui_->CurrentScreen());
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->SlideMode(), TMenuScreen::SlideNone);
  EXPECT_EQ(gui_->CurtainState(), IGameCurtain::Open);
  EXPECT_FALSE(gui_->Waiting()->Visible());
  s.WritePng("interface_race_menu");
  // The slide ends with the screen's pivot on the design height: its corner at (300, 40).
  EXPECT_FLOAT_EQ(race->ScreenSprite().Top(), 600);
  const auto& buttons = race->RaceButtons();
  ASSERT_EQ(buttons.size(), 6u);  // the shipped screen has a button for every race
  // Race 1's title is drawn in the enabled colour, the locked ones in the disabled one.
  EXPECT_EQ(buttons[0]->Color(), [&] {
    TColorRGBA c{};
    TColorToColorRGBA(buttons[0]->NormalColor(), c, buttons[0]->NormalA());
    return c;
  }());
  EXPECT_NE(buttons[1]->Color(), buttons[0]->Color());
  // The gold locks: on race 2's row, not on race 1's.
  const auto gold = [](const TSnapshotPixel& p) { return p.r > 170 && p.g > 120 && p.b < 90; };
  EXPECT_GT(Count(s, 564, 249, 576, 273, gold), 5);
  EXPECT_EQ(Count(s, 564, 213, 576, 237, gold), 0);
  // Four skins of the race craft: four buttons, the others hidden; only the first unlocked.
  const auto& skins = race->SkinButtons();
  const int skinCount = state_->RaceCraft().SkinCount();
  for (int i = 0; i < int(skins.size()); ++i) EXPECT_EQ(skins[size_t(i)]->Visible(), i < skinCount) << i;
  EXPECT_TRUE(skins[0]->Enabled());
  EXPECT_FALSE(skins[1]->Enabled());
  EXPECT_EQ(skins[1]->ActiveFrame(), TMenuScreen::kDisabledFrame);
}

TEST_F(InterfaceGLTest, LockedPaintTellsHowToUnlockItOnHover) {
  if (!StartGui()) GTEST_SKIP() << error_;
  TRideMenu* ride = OpenRideMenu();
  ASSERT_NE(ride, nullptr);
  ASSERT_FALSE(ride->SkinButtons().at(1)->Enabled());
  auto* label = FindIn<TTextSprite>("Screens", "paint_label");
  const std::string plain = label->Lines().at(0);
  TGuiFramework& f = *gui_->Framework();
  const auto hover = [&](float x, float y) { f.MouseMove(0, int(x * kHalfWidth / 800.0f), int(y * kHalfHeight / 600.0f)); };
  hover(432, 350);  // the second paint, locked until the cup's first race is qualified
  const TSnapshot s = Draw();
  s.WritePng("interface_locked_paint_hint");
  EXPECT_EQ(label->Lines().at(0), "Qualify in " + state_->Cup().GetRace(0).title + " to unlock");
  hover(356, 350);  // the first paint, which is open
  Draw();
  EXPECT_EQ(label->Lines().at(0), plain);
}

TEST_F(InterfaceGLTest, CountdownShowsThree) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->HideScreens();
  ShowRace();
  race_.countdown = 3.0;  // one second in: "3" at its brightest
  events_.CountdownStarted();
  TSnapshot s = Draw();
  s.WritePng("interface_countdown_3");
  auto* hud = gui_->Framework()->FindFrame("HUD");
  EXPECT_TRUE(hud->FindComponent("countdown")->Visible());
  EXPECT_TRUE(hud->FindComponent("countdown_3")->Visible());
  EXPECT_FALSE(hud->FindComponent("countdown_2")->Visible());
  EXPECT_FALSE(hud->FindComponent("countdown_0")->Visible());
  EXPECT_GT(CountLit(s, 300, 190, 500, 350), 100);  // the big digit in the middle
  // "GO!" alone: no digit fading out behind it.
  race_.countdown = 0.5;
  const TSnapshot go = Draw();
  go.WritePng("interface_countdown_go");
  EXPECT_TRUE(hud->FindComponent("countdown_0")->Visible());
  for (const char* digit : {"countdown_3", "countdown_2", "countdown_1"})
    EXPECT_FALSE(hud->FindComponent(digit)->Visible()) << digit;
  race_.state = IRaceView::StateRacing;
  race_.countdown = 0.0;
  Draw();
  EXPECT_FALSE(hud->FindComponent("countdown")->Visible());
  EXPECT_EQ(gui_->Display()->EffectCount(), 3);  // the race and turbo elements' pulses stay
}

TEST_F(InterfaceGLTest, HudInTheRace) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->HideScreens();
  TRaceInterface& display = ShowRace();
  THumanPlayer& human = *players_.back();
  race_.state = IRaceView::StateRacing;
  race_.countdown = 0;
  race_.time = 83.4;
  race_.place = 2;
  race_.laps = 1;
  race_.loss = -1.5f;
  human.AddTurbo(60);
  human.Craft().PowerBoat().SetVelocity(TVec3{0, 20, 0});
  events_.CheckpointPassed(3, true);
  events_.Notice(kNoticeLapCompleted);
  TSnapshot s = Draw(600);
  s.WritePng("interface_hud_race");
  auto* hud = gui_->Framework()->FindFrame("HUD");
  const auto text = [&](const char* name) { return dynamic_cast<TTextSprite*>(hud->FindComponent(name))->Lines().at(0); };
  EXPECT_EQ(text("time"), FormatRaceTime(83.4));
  EXPECT_EQ(text("pos"), "2");
  EXPECT_EQ(text("lap"), "2");
  EXPECT_EQ(text("loss"), FormatRaceTime(1.5));
  EXPECT_TRUE(hud->FindComponent("race_loss")->Visible());
  EXPECT_EQ(dynamic_cast<TFrameSprite*>(hud->FindComponent("turbo"))->ActiveFrame(), TurboFrame(60));
  EXPECT_NE(display.RaceElement(), nullptr);
  // The speed settles towards 20 units per second (72 km/h) a hundredth per frame.
  EXPECT_EQ(text("speed_d1"), "7");
  EXPECT_EQ(text("speed_d0"), "2");
  EXPECT_FALSE(hud->FindComponent("speed_d2")->Visible());
  EXPECT_GT(CountLit(s, 610, 22, 780, 70), 20);   // the time
  EXPECT_GT(CountLit(s, 610, 96, 780, 130), 20);  // the loss
  EXPECT_GT(CountLit(s, 660, 470, 780, 560), 20); // the speedometer
  EXPECT_EQ(CountLit(s, 300, 150, 500, 450), 0);  // nothing over the middle of the view
}

TEST_F(InterfaceGLTest, TurboAskedForWithoutEnergyFlashesTheGaugeRed) {
  if (!StartGui()) GTEST_SKIP() << error_;
  THumanPlayer& human = ShowRacing();
  const auto red = [](const TSnapshotPixel& p) { return p.r > p.g + 60 && p.r > p.b + 60; };
  const TSnapshot idle = Draw(5);
  ASSERT_FALSE(human.CanFireTurbo());
  human.FireTurbo();  // no energy: "not ready"
  const TSnapshot flash = Draw(7);  // halfway through the pulse
  flash.WritePng("interface_turbo_not_ready");
  // The gauge in the bottom-left corner.
  EXPECT_EQ(Count(idle, 10, 460, 140, 590, red), 0);
  EXPECT_GT(Count(flash, 10, 460, 140, 590, red), 200);
  Draw(30);  // and back
  EXPECT_EQ(Count(Draw(), 10, 460, 140, 590, red), 0);
}

TEST_F(InterfaceGLTest, ResultsSlideIn) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->HideScreens();
  TRaceInterface& display = ShowRace();
  const char* names[6] = {"AVA", "YOU", "BO", "CY", "DI", "ED"};
  for (int i = 0; i < 6; ++i) race_.results.AddFinalist(names[i], i == 1, 100.0f + float(i) * 3.5f);
  race_.race.bestTime = 103.5f;
  race_.race.bestPlace = 1;
  TResultsElement& results = display.ShowResults();
  results.SetRace(race_.race);
  results.Present();
  TSnapshot mid = Draw(10);
  TSnapshot s = Draw(70);
  s.WritePng("interface_results");
  EXPECT_EQ(display.EffectCount(), 0);  // the slides ended and left
  for (const char* name : {"ResultsInfo", "ContinueBG", "RaceResultsBG", "PlayersListBG"}) {
    auto* panel = FindIn<TTransformableGuiComponent>("HUD", name);
    EXPECT_FLOAT_EQ(panel->Left(), 0) << name;
    EXPECT_TRUE(panel->Visible()) << name;
  }
  EXPECT_EQ(results.Lines()[1].Background()->ActiveFrame(), ResultLineFrame(1, true));
  EXPECT_EQ(results.Lines()[0].Background()->ActiveFrame(), ResultLineFrame(0, false));
  EXPECT_TRUE(results.Lines()[5].Background()->Visible());
  // 103.5 s over three laps beats 40 and 35 s a lap: two stars, the third at 90 s.
  EXPECT_EQ(FindIn<TTextSprite>("HUD", "target")->Lines().at(0), FormatRaceTime(90.0));
  EXPECT_FLOAT_EQ(FindIn<TAbstractSprite>("HUD", "star1")->ClrAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(FindIn<TAbstractSprite>("HUD", "star2")->ClrAlpha(), 0.25f);
  EXPECT_NE(CountDifferent(mid, s, 0, 100, 800, 400), 0);  // it moved
  EXPECT_GT(CountLit(s, 30, 114, 450, 370), 1000);  // the list
  EXPECT_GT(CountLit(s, 480, 100, 780, 390), 1000); // the race's record
}

namespace {

// Pixels of a design rectangle that pred holds for, and the middle of their extent in x (design
// units; -1 without any).
template <class Pred>
std::pair<int, float> Where(const TSnapshot& s, float x0, float y0, float x1, float y1, Pred pred) {
  int n = 0;
  float lo = 1e9f, hi = -1e9f;
  for (int py = int(y0 * kHalfHeight / 600.0f); py < int(y1 * kHalfHeight / 600.0f); ++py)
    for (int px = int(x0 * kHalfWidth / 800.0f); px < int(x1 * kHalfWidth / 800.0f); ++px)
      if (pred(s.At(px, kHalfHeight - 1 - py))) {
        ++n;
        lo = std::min(lo, float(px) * 800.0f / kHalfWidth);
        hi = std::max(hi, float(px + 1) * 800.0f / kHalfWidth);
      }
  return {n, n ? (lo + hi) / 2 : -1.0f};
}

bool White(const TSnapshotPixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

}  // namespace

// The gauge's number stands in the middle of the gauge with one, two or three digits.
TEST_F(InterfaceGLTest, TurboNumberIsCentredInItsGauge) {
  if (!StartGui()) GTEST_SKIP() << error_;
  THumanPlayer& human = ShowRacing();
  auto* gauge = FindIn<TTransformableGuiComponent>("HUD", "turbo");
  const float centre = gauge->RealLeft() + gauge->Width() / 2;
  // The dark middle of the gauge, where only the number is white.
  const float x0 = gauge->RealLeft() + 24, x1 = gauge->RealLeft() + gauge->Width() - 24;
  const float y0 = gauge->RealTop() + 34, y1 = gauge->RealTop() + 68;
  for (const int amount : {0, 60, 40}) {  // 0, then 60, then 100
    human.AddTurbo(amount);
    const TSnapshot s = Draw();
    const int g = human.TurboGauge();
    SCOPED_TRACE(g);
    s.WritePng("interface_turbo_number_" + std::to_string(g));
    const auto [pixels, x] = Where(s, x0, y0, x1, y1, White);
    EXPECT_GT(pixels, 4);
    EXPECT_NEAR(x, centre, 3.0f);
  }
}

// The speed stands in the middle of its gauge with two digits or three.
TEST_F(InterfaceGLTest, SpeedIsCentredInItsGauge) {
  if (!StartGui()) GTEST_SKIP() << error_;
  THumanPlayer& human = ShowRacing();
  auto* gauge = FindIn<TTransformableGuiComponent>("HUD", "power");
  const float centre = gauge->RealLeft() + gauge->Width() / 2;
  // The digits' row, above the unit.
  const float x0 = gauge->RealLeft() + 20, x1 = gauge->RealLeft() + gauge->Width() - 20;
  const float y0 = gauge->RealTop() + 42, y1 = gauge->RealTop() + 80;
  for (const int kmh : {0, 72, 120}) {
    SCOPED_TRACE(kmh);
    human.Craft().PowerBoat().Speed = float(kmh) / 3.6f;
    for (int i = 0; i < 2000; ++i) gui_->Update(0.016);  // the readout follows the speed slowly
    const TSnapshot s = Draw();
    s.WritePng("interface_speed_number_" + std::to_string(kmh));
    const auto [pixels, x] = Where(s, x0, y0, x1, y1, White);
    EXPECT_GT(pixels, 4);
    EXPECT_NEAR(x, centre, 3.0f);
  }
}

// Session after session (ride, race, ride, race, ride), through the manager as the game shows
// them, the speed and the turbo number stand in the middle of their gauges as in the first.
TEST_F(InterfaceGLTest, GaugeNumbersStayCentredSessionAfterSession) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->HideScreens();
  THumanPlayer& human = *MakeHuman();
  human.AddTurbo(60);                               // two digits of three
  human.Craft().PowerBoat().Speed = 72.0f / 3.6f;  // two as well
  auto* speed = FindIn<TTransformableGuiComponent>("HUD", "power");
  auto* turbo = FindIn<TTransformableGuiComponent>("HUD", "turbo");
  const float speedCentre = speed->RealLeft() + speed->Width() / 2;
  const float turboCentre = turbo->RealLeft() + turbo->Width() / 2;
  for (int session = 1; session <= 5; ++session) {
    SCOPED_TRACE(session);
    const bool race = session % 2 == 0;
    if (race)
      gui_->ShowRaceInterface(&human);
    else
      gui_->ShowRideInterface(&human);
    for (int i = 0; i < 2000; ++i) gui_->Update(0.016);  // the readout follows the speed slowly
    const TSnapshot s = Draw();
    s.WritePng("interface_gauges_session" + std::to_string(session));
    const auto [speedPixels, speedX] = Where(s, speed->RealLeft() + 20, speed->RealTop() + 42,
                                             speed->RealLeft() + speed->Width() - 20, speed->RealTop() + 80, White);
    EXPECT_GT(speedPixels, 4);
    EXPECT_NEAR(speedX, speedCentre, 3.0f);
    if (!race) continue;
    const auto [turboPixels, turboX] = Where(s, turbo->RealLeft() + 24, turbo->RealTop() + 34,
                                             turbo->RealLeft() + turbo->Width() - 24, turbo->RealTop() + 68, White);
    EXPECT_GT(turboPixels, 4);
    EXPECT_NEAR(turboX, turboCentre, 3.0f);
  }
}

// The curtain hides the menus and the display alike, and its words are on the black screen
// only: while it fades over a panel, the panel's text is not mixed with them.
TEST_F(InterfaceGLTest, CurtainCoversEverythingAndItsWordsShowOnlyWhenClosed) {
  if (!StartGui()) GTEST_SKIP() << error_;
  gui_->ShowMainMenu();
  Click(150, 231);  // "race"
  Draw(200);
  ASSERT_NE(dynamic_cast<TRaceMenu*>(gui_->CurrentScreen()), nullptr);
  ASSERT_EQ(gui_->CurtainState(), IGameCurtain::Open);
  auto* words = gui_->WaitSprite();
  const float wx0 = words->RealLeft(), wy0 = words->RealTop();
  const float wx1 = wx0 + words->Width(), wy1 = wy0 + words->Height();

  gui_->CloseCurtain(false);  // a switch (GO!)
  const TSnapshot fading = Draw(6, 0.04);
  fading.WritePng("interface_curtain_closing_over_race_menu");
  ASSERT_EQ(gui_->CurtainState(), IGameCurtain::Closing);
  words->SetVisible(false);
  const TSnapshot without = Draw(0);
  words->SetVisible(true);
  EXPECT_EQ(CountDifferent(fading, without, wx0, wy0, wx1, wy1), 0);
  EXPECT_NE(CountLit(fading, 320, 60, 780, 560), 0);  // the panel shows through

  const TSnapshot closed = Draw(10, 0.04);
  closed.WritePng("interface_curtain_closed");
  ASSERT_EQ(gui_->CurtainState(), IGameCurtain::Closed);
  EXPECT_GT(Where(closed, wx0, wy0, wx1, wy1, White).first, 20);
  EXPECT_EQ(CountLit(closed, 0, 0, 800, wy0 - 4), 0);  // black above the words

  // Loaded: the curtain opens without the words.
  gui_->OpenCurtain();
  const TSnapshot opening = Draw(1, 0.04);
  EXPECT_EQ(Where(opening, wx0, wy0, wx1, wy1, White).first, 0);

  // Over a race's display too.
  ShowRacing();
  gui_->CloseCurtain(false);
  const TSnapshot hud = Draw(20, 0.04);
  hud.WritePng("interface_curtain_closed_over_hud");
  ASSERT_EQ(gui_->CurtainState(), IGameCurtain::Closed);
  EXPECT_EQ(CountLit(hud, 0, 0, 800, wy0 - 4), 0);
  EXPECT_EQ(CountLit(hud, 0, wy1 + 4, 800, 600), 0);  // the gauges are under it
}

// The keys' place is a ring of its own on the paints and the weather, apart from the chosen
// one's marker; on a locked paint it brings the hint how to unlock it.
TEST_F(InterfaceGLTest, FocusedPaintWearsARingApartFromTheChosenOnesMarker) {
  if (!StartGui()) GTEST_SKIP() << error_;
  TRideMenu* ride = OpenRideMenu();
  ASSERT_NE(ride, nullptr);
  auto* chosen = ride->SkinButtons().at(0);
  ASSERT_EQ(gui_->Framework()->FocusedControl(), chosen);  // the keys start on the chosen paint
  // The edge round the chosen paint, inside the gold marker.
  TVec2 c[4];
  chosen->GetCorners(c[0], c[1], c[2], c[3]);
  const auto cool = [](const TSnapshotPixel& p) { return p.b > 215 && p.g > 200 && p.b > p.r + 12; };
  const auto edge = [&](const TSnapshot& s) {
    return Count(s, c[0].x - 4, c[0].y - 4, c[2].x + 4, c[0].y + 2, cool) +
           Count(s, c[0].x - 4, c[2].y - 2, c[2].x + 4, c[2].y + 4, cool);
  };
  const TSnapshot focused = Draw();
  focused.WritePng("interface_ride_menu_keys_on_chosen_paint");
  EXPECT_GT(edge(focused), 20);

  auto* label = FindIn<TTextSprite>("Screens", "paint_label");
  const std::string plain = label->Lines().at(0);
  ride->OnInputEvent(GameInput::kMenuRight);  // the locked second paint
  const TSnapshot locked = Draw();
  locked.WritePng("interface_ride_menu_keys_on_locked_paint");
  EXPECT_EQ(edge(locked), 0);  // the chosen paint keeps only its marker
  EXPECT_EQ(label->Lines().at(0), "Qualify in " + state_->Cup().GetRace(0).title + " to unlock");
  ride->OnInputEvent(GameInput::kMenuLeft);
  Draw();
  EXPECT_EQ(label->Lines().at(0), plain);
}

namespace {

// The race display at the sizes a window of the game may have, in a window large enough for all.
class RaceDisplaySizesGLTest : public InterfaceGLTest {
protected:
  static constexpr int kWindowWidth = 1280, kWindowHeight = 768;
  void WindowSize(int& width, int& height) override { width = kWindowWidth, height = kWindowHeight; }

  // The GUI drawn as a window of width x height draws it: the framework's scale, and the text
  // snapped to that size's pixels (as the game's GUI, loaded in its window, is).
  TSnapshot DrawAt(int width, int height) {
    glViewport(0, 0, width, height);
    gui_->Framework()->RefreshViewportScale();
    gui_->Framework()->FindFrame("HUD")->UpdateDescendantTransforms();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gui_->Framework()->Render();
    return TSnapshot::Read(width, height);
  }
};

// Where a panel's text lies against the panel's border: pixel columns of the picture.
struct TPanelFit {
  int borderLeft = -1, borderRight = -1;  // the border's inner columns
  int inkLeft = -1, inkRight = -1;        // the text's outermost columns (shadow included)
};

}  // namespace

// The texts of the race's panels (their labels and the widest readouts: the last lap's "FIN",
// a long time behind the leader) stand inside their panels with a margin on both sides, at
// 1280 x 720 and at the other sizes the game runs at: the display is drawn on its 800 x 600
// design stretched to the window, so every size must keep the text off the border.
TEST_F(RaceDisplaySizesGLTest, PanelTextsStayInsideTheirPanelsWithAMargin) {
  if (!StartGui()) GTEST_SKIP() << error_;
  ShowRacing();
  race_.time = 3599.9;  // "59:59:9"
  race_.place = 6;
  race_.laps = 2;       // of three: "FIN"
  race_.loss = -3599.9f;
  events_.CheckpointPassed(3, true);  // the loss panel shows
  for (int i = 0; i < 60; ++i) gui_->Update(0.016);  // the loss's pulse over
  auto* hud = gui_->Framework()->FindFrame("HUD");
  const auto text = [&](const char* name) { return FindIn<TTextSprite>("HUD", name); };
  ASSERT_EQ(text("lap")->Lines().at(0), "FIN");
  ASSERT_TRUE(hud->FindComponent("race_loss")->Visible());

  // Margin between a text's ink and the border's inner edge, design units: the texts stand 10
  // from their panel's edge, which leaves some 6 to 9 inside its border.
  constexpr float kMargin = 5.0f;
  const struct {
    const char* panel;
    const char* texts[2];
  } panels[] = {{"race_pos", {"race_pos_label", "pos"}},
                {"race_lap", {"race_lap_label", "lap"}},
                {"race_time", {"race_time_label", "time"}},
                {"race_loss", {"race_loss_label", "loss"}}};
  const struct {
    int width, height;
  } sizes[] = {{1280, 720}, {1024, 768}, {800, 600}, {960, 720}, {640, 480}, {1280, 768}};
  for (const auto& size : sizes) {
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(tag);
    const float sx = float(size.width) / 800.0f, sy = float(size.height) / 600.0f;
    const TSnapshot full = DrawAt(size.width, size.height);
    full.WritePng("interface_race_panel_" + tag);
    for (const auto& p : panels)
      for (const char* name : p.texts) text(name)->SetVisible(false);
    const TSnapshot bare = DrawAt(size.width, size.height);
    for (const auto& p : panels)
      for (const char* name : p.texts) text(name)->SetVisible(true);

    for (const auto& p : panels) {
      SCOPED_TRACE(p.panel);
      auto* panel = FindIn<TTransformableGuiComponent>("HUD", p.panel);
      // Pixel columns and rows of the panel; the search reaches a little past its sides, so a
      // text running over the border is seen there too.
      const auto px = [](float design, float scale) { return int(std::lround(design * scale)); };
      const int x0 = px(panel->RealLeft(), sx), x1 = px(panel->RealLeft() + panel->Width(), sx);
      const int y0 = px(panel->RealTop(), sy), y1 = px(panel->RealTop() + panel->Height(), sy);
      const int reach = int(std::lround(4 * sx));
      const auto at = [&](const TSnapshot& s, int x, int y) { return s.At(x, size.height - 1 - y); };
      // The border: the bright outline of the bare panel, found from outside in along its
      // middle row; its inner column is the last bright one.
      const auto border = [&](int from, int step) {
        const int row = (y0 + y1) / 2;
        int x = from, inner = -1;
        for (; x != from + step * 3 * reach && at(bare, x, row).b <= 90; x += step) {}
        for (; x != from + step * 3 * reach && at(bare, x, row).b > 90; x += step) inner = x;
        return inner;
      };
      TPanelFit fit;
      fit.borderLeft = border(x0 - reach, 1);
      fit.borderRight = border(x1 + reach, -1);
      ASSERT_GT(fit.borderLeft, 0);
      ASSERT_GT(fit.borderRight, fit.borderLeft);
      // The text's ink: every pixel the texts change.
      for (int y = y0 - reach; y < y1 + reach; ++y)
        for (int x = x0 - reach; x < x1 + reach; ++x) {
          const TSnapshotPixel a = at(full, x, y), b = at(bare, x, y);
          if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24) continue;
          if (fit.inkLeft < 0 || x < fit.inkLeft) fit.inkLeft = x;
          fit.inkRight = std::max(fit.inkRight, x);
        }
      ASSERT_GE(fit.inkLeft, 0) << "no text drawn";
      const float leftGap = float(fit.inkLeft - fit.borderLeft - 1) / sx;
      const float rightGap = float(fit.borderRight - fit.inkRight - 1) / sx;
      RecordProperty(std::string(p.panel) + "_" + tag, std::to_string(leftGap) + " " + std::to_string(rightGap));
      EXPECT_GE(leftGap, kMargin) << "ink from column " << fit.inkLeft << ", border's inside at " << fit.borderLeft;
      EXPECT_GE(rightGap, kMargin) << "ink to column " << fit.inkRight << ", border's inside at " << fit.borderRight;
    }
  }
}

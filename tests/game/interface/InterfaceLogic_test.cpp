// The display's tables, the curtain, the effects and the menus' logic, without GL.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/PowerBoat.h"
#include "game/GameSession.h"
#include "game/interface/GameInterface.h"
#include "game/interface/MenuScreens.h"
#include "platform/Exception.h"
#include "tests/game/players/PlayersTestSupport.h"
#include "tests/game/interface/InterfaceTestSupport.h"

// ---- Tables ----------------------------------------------------------------------------------

TEST(InterfaceTables, SpeedometerDigits) {
  const struct {
    float speed;
    int kmh;
    const char* text;
  } cases[] = {{0.0f, 0, "00"}, {2.7f, 10, "10"}, {27.7f, 100, "100"}, {-2.7f, 10, "10"}, {1.0f, 4, "04"},
               {NAN, 0, "00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedKmh(c.speed), c.kmh) << c.speed;
    EXPECT_EQ(TachoDigits(SpeedKmh(c.speed)).Text(), c.text) << c.speed;
  }
}

TEST(InterfaceTables, TurboGaugeDigitsAndFrames) {
  const struct {
    int gauge;
    const char* text;
    int frame;
  } cases[] = {{0, "0", 14}, {5, "5", 13}, {30, "30", 17}, {50, "50", 20}, {99, "99", 21}, {100, "100", 21}};
  for (const auto& c : cases) {
    EXPECT_EQ(TurboDigits(c.gauge).Text(), c.text) << c.gauge;
    EXPECT_EQ(TurboFrame(c.gauge), c.frame) << c.gauge;
  }
}

TEST(InterfaceTables, HandlingFramesAndRudderlessCraft) {
  const struct {
    float share;
    int frame;
  } cases[] = {{0.0f, 21}, {0.1f, 20}, {-0.1f, 21}, {0.15f, 14}, {1.0f, 0}, {-1.0f, 1}, {0.5f, 8}, {-0.5f, 9}};
  for (const auto& c : cases) EXPECT_EQ(HandlingFrame(c.share), c.frame) << c.share;
  // No rudder: no maximum angle to divide by.
  EXPECT_EQ(SteeringShare(0.3f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(SteeringShare(0.25f, 0.5f), 0.5f);
}

TEST(InterfaceTables, PowerLapAndResultLines) {
  EXPECT_EQ(PowerFrame(0.0f), 0);
  EXPECT_EQ(PowerFrame(1.0f), 11);
  EXPECT_EQ(PowerFrame(0.5f), 6);  // 5.5 rounds half to even
  EXPECT_EQ(TRaceElement::LapText(3, 0), "3");
  EXPECT_EQ(TRaceElement::LapText(3, 1), "2");
  EXPECT_EQ(TRaceElement::LapText(3, 2), "FIN");
  EXPECT_EQ(TRaceElement::LapText(3, 3), "FIN");
  const int human[6] = {2, 6, 7, 12, 12, 12}, computer[6] = {4, 10, 11, 13, 13, 13};
  for (int place = 0; place < 6; ++place) {
    EXPECT_EQ(ResultLineFrame(place, true), human[place]);
    EXPECT_EQ(ResultLineFrame(place, false), computer[place]);
  }
}

TEST(InterfaceTables, FarGateIsTheFirstBeyondThirtyUnitsOrTheNextOne) {
  const auto run = [](std::vector<TVec3> gates, int target) {
    const int n = int(gates.size());
    return FarGateIndex([&](int i) { return gates[size_t(i)]; }, [n](int i) { return (i + 1) % n; }, n, target);
  };
  // Along a line: 10 units apart, so the fourth gate after is the first beyond 30.
  EXPECT_EQ(run({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}}, 0), 4);
  // Round the course from the last gate; heights do not count.
  EXPECT_EQ(run({{0, 0, 0}, {5, 0, 99}, {100, 0, 0}}, 2), 0);
  // All gates close together: one round, then the gate after the target.
  EXPECT_EQ(run({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 1), 2);
  EXPECT_EQ(run({{0, 0, 0}}, 0), 0);
}

// ---- Curtain ---------------------------------------------------------------------------------

TEST(InterfaceCurtain, FrameTimeIsClamped) {
  const struct {
    double dt, used;
  } cases[] = {{0.1, 0.04}, {0.0, 0.001}, {0.02, 0.02}, {-1.0, 0.001}, {NAN, 0.001}, {INFINITY, 0.001}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TInterfaceManager::ClampFrameTime(c.dt), c.used) << c.dt;
}

TEST(InterfaceCurtain, ClosesInTenFramesAndHidesWaitingWhenOpen) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Open);
  EXPECT_FALSE(gui.Waiting()->Visible());
  gui.CloseCurtain(true);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Closing);
  EXPECT_TRUE(gui.Waiting()->Visible());
  EXPECT_FALSE(gui.WaitSprite()->Visible());
  EXPECT_EQ(rig.RunCurtainTo(IGameCurtain::Closed, 0.04), 10);
  EXPECT_GT(gui.CurtainSprite()->ClrAlpha(), 0.99f);
  gui.OpenCurtain();
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Opening);
  EXPECT_FLOAT_EQ(gui.CurtainSprite()->ClrAlpha(), 1.0f);
  EXPECT_EQ(rig.RunCurtainTo(IGameCurtain::Open, 0.04), 14);  // 1.8 per second
  EXPECT_FALSE(gui.Waiting()->Visible());

  // A long frame counts as 0.04 s, an empty one as 0.001 s.
  gui.CloseCurtain(false);
  EXPECT_EQ(rig.RunCurtainTo(IGameCurtain::Closed, 0.1), 10);
  EXPECT_TRUE(gui.WaitSprite()->Visible());
  gui.OpenCurtain();
  rig.RunCurtainTo(IGameCurtain::Open);
  gui.CloseCurtain(true);
  gui.Update(0.0);
  EXPECT_NEAR(gui.CurtainSprite()->ClrAlpha(), 0.0025f, 1e-6f);
}

// The words are for the black screen of a switch: while the curtain fades in or out, a menu
// panel or the display under it would show through them.
TEST(InterfaceCurtain, WaitingWordsShowOnlyOnTheClosedCurtain) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.CloseCurtain(false);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(gui.WaitSprite()->Visible()) << "curtain at " << gui.CurtainSprite()->ClrAlpha();
    gui.Update(0.04);
    ASSERT_EQ(gui.CurtainState(), IGameCurtain::Closing) << i;
  }
  gui.Update(0.04);
  ASSERT_EQ(gui.CurtainState(), IGameCurtain::Closed);
  EXPECT_TRUE(gui.WaitSprite()->Visible());
  EXPECT_FLOAT_EQ(gui.WaitSprite()->ClrAlpha(), 1.0f);
  gui.OpenCurtain();
  EXPECT_FLOAT_EQ(gui.CurtainSprite()->ClrAlpha(), 1.0f);
  EXPECT_FALSE(gui.WaitSprite()->Visible());
  // A menu's curtain has no words at all.
  rig.RunCurtainTo(IGameCurtain::Open);
  gui.CloseCurtain(true);
  rig.RunCurtainTo(IGameCurtain::Closed);
  EXPECT_FALSE(gui.WaitSprite()->Visible());
}

// A menu's close and a switch's close of the same curtain (a paint chosen, then RIDE): the
// second goes on from where the curtain stands, so the picture does not flash back, and the
// switch's words stay whoever closes last.
TEST(InterfaceCurtain, ASecondCloseGoesOnFromWhereTheCurtainStands) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.CloseCurtain(true);
  for (int i = 0; i < 5; ++i) gui.Update(0.04);
  const float half = gui.CurtainSprite()->ClrAlpha();
  ASSERT_NEAR(half, 0.5f, 1e-5f);
  gui.CloseCurtain(false);
  EXPECT_FLOAT_EQ(gui.CurtainSprite()->ClrAlpha(), half);
  EXPECT_EQ(rig.RunCurtainTo(IGameCurtain::Closed, 0.04), 5);
  EXPECT_TRUE(gui.WaitSprite()->Visible());
  gui.CloseCurtain(true);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Closed);
  EXPECT_TRUE(gui.WaitSprite()->Visible());
  EXPECT_FLOAT_EQ(gui.WaitSprite()->ClrAlpha(), 1.0f);
  // Half open, closed again: from there too.
  gui.OpenCurtain();
  for (int i = 0; i < 5; ++i) gui.Update(0.04);
  const float opened = gui.CurtainSprite()->ClrAlpha();
  gui.CloseCurtain(true);
  EXPECT_FLOAT_EQ(gui.CurtainSprite()->ClrAlpha(), opened);
}

TEST(InterfaceCurtain, SecondInitializeIsAnAssertion) {
  TInterfaceRig rig;
  EXPECT_THROW(rig.gui.Initialize(FixtureUI()), EAssertionFailed);
}

TEST(InterfaceCurtain, MissingFrameIsNamed) {
  RegisterGuiToolkitClasses();
  TFontManager fonts;
  const std::string file = testing::TempDir() + "NoScreens-" + std::to_string(getpid()) + ".xml";
  std::ofstream(file) << "<Gui Width=\"800\" Height=\"600\"><Frame Name=\"HUD\" Order=\"0\">"
                         "<Visible>true</Visible></Frame></Gui>";
  TInterfaceManager gui;
  try {
    gui.Initialize(file);
    ADD_FAILURE() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TInterfaceManager: frame Screens not found");
  }
  std::remove(file.c_str());
  EXPECT_FALSE(gui.Initialized());
}

// ---- Effects ---------------------------------------------------------------------------------

namespace {
// Ends after `frames` animations; counts them.
class TCountingEffect : public TInterfaceEffect {
public:
  using TInterfaceEffect::TInterfaceEffect;
  int frames = 1;
  int animations = 0, stops = 0;

protected:
  void OnStart() override {}
  void OnStop() override { ++stops; }
  bool Animate(double) override { return ++animations < frames; }
};
}  // namespace

TEST(InterfaceEffects, AnEffectThatEndsDoesNotSkipTheNext) {
  TGameInterface display(nullptr);
  auto& first = display.AddEffect<TCountingEffect>();
  auto& second = display.AddEffect<TCountingEffect>();
  auto& third = display.AddEffect<TCountingEffect>();
  second.frames = 3;
  third.frames = 3;
  first.Start();
  second.Start();
  third.Start();
  display.Update(0.01);
  // The first stopped and left; the second took its place and was still animated.
  ASSERT_EQ(display.EffectCount(), 2);
  EXPECT_EQ(&display.Effect(0), &second);
  EXPECT_EQ(second.animations, 1);
  EXPECT_EQ(third.animations, 1);
  display.Update(0.01);
  display.Update(0.01);
  EXPECT_EQ(display.EffectCount(), 0);

  // Not auto-removed: it stays, stopped, and is not animated again.
  auto& kept = display.AddEffect<TCountingEffect>();
  kept.SetAutoRemove(false);
  kept.Start();
  display.Update(0.01);
  display.Update(0.01);
  EXPECT_EQ(display.EffectCount(), 1);
  EXPECT_EQ(kept.animations, 1);
  EXPECT_EQ(kept.stops, 1);
  EXPECT_NEAR(kept.Time(), 0.02, 1e-12);
}

TEST(InterfaceEffects, HighlightGoesToTheColourAndBack) {
  const TColorRGBA saved{0, 0, 0, 1}, red{0.9f, 0.1f, 0.1f, 1};
  const struct {
    double t;
    TColorRGBA expected;
  } cases[] = {{0.0, saved}, {0.25, {0.45f, 0.05f, 0.05f, 1}}, {0.5, red}, {0.75, {0.45f, 0.05f, 0.05f, 1}},
               {1.0, saved}, {5.0, saved}, {-1.0, saved}};
  for (const auto& c : cases) {
    const TColorRGBA got = THighlightEffect::ColorAt(saved, red, c.t, 1.0);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.t;
    EXPECT_NEAR(got.g, c.expected.g, 1e-6f) << c.t;
  }

  TGameInterface display(nullptr);
  auto sprite = NewDetachedGuiComponent<TAbstractSprite>("pos");
  sprite->SetColor(saved);
  auto& pulse = display.AddEffect<THighlightEffect>();
  pulse.SetSprite(sprite.get());
  pulse.SetColor(red);
  pulse.SetDuration(0.75f);
  pulse.Start();
  display.Update(0.375);
  EXPECT_NEAR(sprite->Color().r, 0.9f, 1e-5f);
  display.Update(0.5);
  EXPECT_EQ(sprite->Color(), saved);  // restored when it stops
  EXPECT_EQ(display.EffectCount(), 0);

  auto& unbound = display.AddEffect<THighlightEffect>();
  EXPECT_THROW(unbound.Start(), EAssertionFailed);
}

TEST(InterfaceEffects, SlideWaitsEasesAndEndsAtItsEnd) {
  TGameInterface display(nullptr);
  auto panel = NewDetachedGuiComponent<TTransformableGuiComponent>("panel");
  panel->SetTop(40);
  auto& slide = display.AddEffect<TSlideEffect>();
  slide.SetComponent(panel.get());
  slide.SetEasing<TFinishFunc1D>();
  slide.StartPos = {800, 40};
  slide.EndPos = {0, 40};
  slide.Delay = 0.4;
  slide.Duration = 0.5;
  slide.Start();
  EXPECT_FLOAT_EQ(panel->Left(), 800);
  display.Update(0.3);
  EXPECT_FLOAT_EQ(panel->Left(), 800);  // still waiting
  display.Update(0.35);                 // half-way: x*x eases to a quarter
  EXPECT_NEAR(panel->Left(), 600, 1e-3);
  for (int i = 0; i < 20; ++i) display.Update(0.04);
  EXPECT_FLOAT_EQ(panel->Left(), 0);
  EXPECT_FLOAT_EQ(panel->Top(), 40);
  EXPECT_EQ(display.EffectCount(), 0);

  EXPECT_DOUBLE_EQ(TLinearFunc1D().Value(0.3), 0.3);
  EXPECT_DOUBLE_EQ(TFinishFunc1D().Value(0.5), 0.25);
}

TEST(InterfaceEffects, CountdownDigitWindows) {
  // e = 4 - countdown left: "3" from 0.5 to 1.5 s, "2" from 1.4 to 2.6 s, "1" from 2.4 to 3.6 s.
  EXPECT_LT(TCountdownEffect::DigitAlpha(0, 0.4), 0);
  EXPECT_NEAR(TCountdownEffect::DigitAlpha(0, 1.0), 1.0, 1e-5);
  EXPECT_LT(TCountdownEffect::DigitAlpha(0, 1.6), 0);
  EXPECT_NEAR(TCountdownEffect::DigitAlpha(1, 2.0), 1.0, 1e-5);
  EXPECT_NEAR(TCountdownEffect::DigitAlpha(2, 3.0), 1.0, 1e-5);
  EXPECT_GE(TCountdownEffect::DigitAlpha(0, 1.45), 0);  // windows overlap
  EXPECT_GE(TCountdownEffect::DigitAlpha(1, 1.45), 0);
  EXPECT_LT(TCountdownEffect::GoAlpha(0.75), 0);
  EXPECT_NEAR(TCountdownEffect::GoAlpha(0.375), 1.0, 1e-5);
}

// ---- Race display ----------------------------------------------------------------------------

TEST(InterfaceDisplay, NeedsItsPlayerBeforeAttaching) {
  TInterfaceRig rig;
  TGuiFrame* hud = rig.gui.Framework()->FindFrame("HUD");
  for (auto make : {+[]() -> std::unique_ptr<TGameInterface> { return std::make_unique<TRaceInterface>(nullptr); },
                    +[]() -> std::unique_ptr<TGameInterface> { return std::make_unique<TRideInterface>(nullptr); },
                    +[]() -> std::unique_ptr<TGameInterface> { return std::make_unique<TTrialInterface>(nullptr); }}) {
    auto display = make();
    EXPECT_THROW(display->Attach(*hud), EAssertionFailed);
    EXPECT_THROW(display->SetPlayer(nullptr), EAssertionFailed);
  }
}

TEST(InterfaceDisplay, ADroppedDisplayTakesItsFrameAlong) {
  TInterfaceRig rig;
  TScene scene("crafts");
  auto human = TPlayer::Create<THumanPlayer>(std::make_unique<TBoatCraft>(scene, TVec3{}), TPlayerServices{});
  human->SetPlayerMode(std::make_unique<TTestMode>(*human));
  TGuiFrame* hud = rig.gui.Framework()->FindFrame("HUD");
  rig.gui.ShowRideInterface(human.get());
  ASSERT_NE(rig.gui.Display(), nullptr);
  EXPECT_TRUE(hud->Visible());
  EXPECT_EQ(rig.gui.Display()->ElementCount(), 3);  // the notice line, speedometer and steering
  rig.gui.Update(0.02);
  rig.gui.ShowMainMenu();
  EXPECT_EQ(rig.gui.Display(), nullptr);
  EXPECT_FALSE(hud->Visible());
  EXPECT_TRUE(rig.gui.Screens()->Visible());
}

// Session after session (ride, race, ride, race, ride) the gauges' numbers stand where the
// first one put them: a new display takes the digits' places as the file has them, not where
// the last session's centring left them.
TEST(InterfaceDisplay, GaugeDigitsStayPutSessionAfterSession) {
  TInterfaceRig rig;
  TScene scene("crafts");
  auto human = TPlayer::Create<THumanPlayer>(std::make_unique<TBoatCraft>(scene, TVec3{}), TPlayerServices{});
  human->SetPlayerMode(std::make_unique<TTestMode>(*human));
  human->AddTurbo(60);                               // two digits of three: shifted half a place
  human->Craft().PowerBoat().Speed = 72.0f / 3.6f;  // so is 72 km/h
  TGuiFrame* hud = rig.gui.Framework()->FindFrame("HUD");
  const auto lefts = [hud](const char* prefix) {
    std::array<float, 3> left{};
    for (size_t i = 0; i < 3; ++i)
      left[i] = dynamic_cast<TTransformableGuiComponent*>(hud->FindComponent(prefix + std::to_string(i)))->Left();
    return left;
  };
  const std::array<float, 3> speedFile = lefts("speed_d"), turboFile = lefts("turbo_d");
  std::array<float, 3> speedFirst{}, turboFirst{};
  for (int session = 1; session <= 5; ++session) {
    SCOPED_TRACE(session);
    const bool race = session % 2 == 0;
    if (race)
      rig.gui.ShowRaceInterface(human.get());
    else
      rig.gui.ShowRideInterface(human.get());
    for (int i = 0; i < 2000; ++i) rig.gui.Update(0.016);  // the readout follows the speed slowly
    ASSERT_EQ(dynamic_cast<TTextSprite*>(hud->FindComponent("speed_d1"))->Lines().at(0), "7");
    ASSERT_FALSE(hud->FindComponent("speed_d2")->Visible());
    if (session == 1) speedFirst = lefts("speed_d");
    EXPECT_EQ(lefts("speed_d"), speedFirst);
    if (race) {
      ASSERT_FALSE(hud->FindComponent("turbo_d2")->Visible());
      if (session == 2) turboFirst = lefts("turbo_d");
      EXPECT_EQ(lefts("turbo_d"), turboFirst);
    }
  }
  // Half a place to the left of the file's places, as centring two digits of three asks.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(speedFirst[i], speedFile[i] + CentringShift(TachoDigits(72), speedFile[0] - speedFile[1]));
    EXPECT_FLOAT_EQ(turboFirst[i], turboFile[i] + CentringShift(TurboDigits(60), turboFile[0] - turboFile[1]));
  }
}

// A pulse cut short by the end of its session: the turbo fired, a lap, a place or the loss
// behind the leader flashing when the player leaves (to a ride, to the menus, or the race
// ending on its results). The display's sprites outlive it in the GUI: the next session finds
// them in their own colours (as the file gives them), and a pulse there goes back to those, not
// to the tint the last session left.
TEST(InterfaceDisplay, APulseCutShortLeavesNoTintForTheNextSession) {
  // Declared before the rig: a display left by a failed check still hears these at its end.
  TScene scene("crafts");
  TEventManager events;
  TFakeRaceView view;
  view.state = IRaceView::StateRacing;
  view.countdown = 0;
  view.loss = -1.5f;
  std::vector<std::unique_ptr<THumanPlayer>> humans;
  TInterfaceRig rig;
  // A human for each session, with turbo to fire, speaking through the race's events.
  const auto human = [&] {
    humans.push_back(TPlayer::Create<THumanPlayer>(std::make_unique<TBoatCraft>(scene, TVec3{}),
                                                   TPlayerServices{nullptr, &events}));
    humans.back()->SetPlayerMode(std::make_unique<TTestMode>(*humans.back()));
    humans.back()->AddTurbo(60);  // a push of 3 s: its pulse lasts as long
    return humans.back().get();
  };
  // A race display as the manager shows one (the last display dropped first), on these events.
  const auto race = [&] {
    rig.gui.DropDisplay();
    auto display = std::make_unique<TRaceInterface>(nullptr);
    display->SetPlayer(human());
    display->SetRaceView(&view);
    display->SetEvents(&events);
    display->Attach(*rig.gui.Framework()->FindFrame("HUD"));
    rig.gui.SetInterface(std::move(display));
  };
  TGuiFrame* hud = rig.gui.Framework()->FindFrame("HUD");
  const auto sprite = [hud](const char* name) { return dynamic_cast<TAbstractSprite*>(hud->FindComponent(name)); };
  const struct {
    const char* name;
    const char* sprite;
    std::function<void()> fire;
  } pulses[] = {
      {"turbo fired", "turbo", [&] { humans.back()->FireTurbo(); }},
      {"lap", "lap", [&] { events.Notice(kNoticeLapCompleted); }},
      {"place lost", "pos", [&] { events.Notice(kNoticePlaceLost); }},
      {"place gained", "pos", [&] { events.Notice(kNoticePlaceGained); }},
      {"behind the leader", "loss", [&] { events.CheckpointPassed(3, true); }},
  };
  const struct {
    const char* name;
    std::function<void()> leave;
  } leaves[] = {
      {"to a ride", [&] { rig.gui.ShowRideInterface(human()); }},
      {"to the menus", [&] { rig.gui.ShowMainMenu(); }},
      {"on the results", [&] { rig.gui.Display()->ShowResults(); }},
  };
  for (const auto& pulse : pulses) {
    TAbstractSprite* target = sprite(pulse.sprite);
    ASSERT_NE(target, nullptr) << pulse.sprite;
    const TColorRGBA own = target->Color();
    for (const auto& leave : leaves) {
      SCOPED_TRACE(std::string(pulse.name) + ", leaving " + leave.name);
      race();
      pulse.fire();
      for (int i = 0; i < 10; ++i) rig.gui.Update(0.02);  // a fifth of a second in
      ASSERT_NE(target->Color(), own) << "the pulse runs";
      leave.leave();
      race();  // the next session
      EXPECT_EQ(target->Color(), own);
      pulse.fire();
      for (int i = 0; i < 250; ++i) rig.gui.Update(0.02);  // past the longest pulse
      EXPECT_EQ(target->Color(), own);
    }
  }
  rig.gui.DropDisplay();
}

// ---- Menus -----------------------------------------------------------------------------------

// The rig's screen slot shown: the menu there as a T, or null.
template <class T>
T* ShowMenu(TInterfaceRig& rig, int slot) {
  rig.gui.ShowScreen(slot);
  return dynamic_cast<T*>(rig.gui.CurrentScreen());
}

TEST(InterfaceMenus, ExitDialogAndEmptySlots) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.ShowMainMenu();
  TMainMenu& main = *gui.MainMenu();
  ASSERT_EQ(gui.CurrentScreen(), &main);
  auto* dialog = main.ExitDialog();
  EXPECT_FALSE(dialog->Visible());
  rig.Find<TGuiControl>("Screens", "exito")->DoClick();
  EXPECT_TRUE(dialog->Visible());
  rig.Find<TGuiControl>("Screens", "exit_no")->DoClick();
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(rig.terminations, 0);
  rig.Find<TGuiControl>("Screens", "exit_yes")->DoClick();
  EXPECT_EQ(rig.terminations, 1);

  // The achievements screen has no slot: nothing changes, nothing waits.
  rig.Find<TGuiControl>("Screens", "achievements")->DoClick();
  EXPECT_EQ(main.PendingScreen(), 0);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Open);
  gui.ShowScreen(4);
  gui.ShowScreen(7);
  EXPECT_EQ(gui.CurrentScreen(), &main);
  // The cursor follows the mouse in design units, and stays put while the window has no size.
  gui.Framework()->SetViewportSource([] { return TGuiViewport{400, 300}; });
  gui.Framework()->RefreshViewportScale();
  gui.Framework()->MouseMove(0, 100, 150);
  gui.Update(0.02);
  EXPECT_FLOAT_EQ(gui.Cursor()->Left(), 200);
  EXPECT_FLOAT_EQ(gui.Cursor()->Top(), 300);
  gui.Framework()->SetViewportSource([] { return TGuiViewport{0, 0}; });
  gui.Framework()->RefreshViewportScale();
  gui.Framework()->MouseMove(0, 10, 10);
  gui.Update(0.02);
  EXPECT_FLOAT_EQ(gui.Cursor()->Left(), 200);
  // The yacht waits for every race to be qualified.
  EXPECT_FALSE(rig.Find<TGuiControl>("Screens", "yacht")->Enabled());
  EXPECT_FLOAT_EQ(rig.Find<TAbstractSprite>("Screens", "yacht_caption")->ClrAlpha(), 0.3f);
}

TEST(InterfaceMenus, RideMenuComesBehindTheCurtainAndSlidesExactlyIn) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.ShowMainMenu();
  rig.Find<TGuiControl>("Screens", "freeride")->DoClick();
  EXPECT_EQ(gui.MainMenu()->PendingScreen(), TInterfaceManager::kRideMenu);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Closing);
  EXPECT_FALSE(gui.WaitSprite()->Visible());
  rig.RunCurtainTo(IGameCurtain::Opening);
  auto* ride = dynamic_cast<TRideMenu*>(gui.CurrentScreen());
  ASSERT_NE(ride, nullptr);
  EXPECT_TRUE(gui.MainMenu()->ScreenSprite().Visible());  // stays under it
  EXPECT_EQ(ride->SlideMode(), TMenuScreen::SlideIn);
  EXPECT_GT(ride->ScreenSprite().Top(), 1100);  // a design height below, one step in
  for (int i = 0; i < 400 && ride->SlideMode() != TMenuScreen::SlideNone; ++i) gui.Update(0.016);
  EXPECT_EQ(ride->SlideMode(), TMenuScreen::SlideNone);
  EXPECT_FLOAT_EQ(ride->ScreenSprite().Top(), 600);  // the design height, not past it

  // The achievements screen has no slot: the ride menu does not leave for it.
  rig.Find<TGuiControl>("Screens", "achievements")->DoClick();
  EXPECT_EQ(ride->SlideMode(), TMenuScreen::SlideNone);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Open);
  EXPECT_EQ(gui.CurrentScreen(), ride);

  // Four skins: four visible buttons, the fifth hidden; only the first skin is unlocked.
  const auto& skins = ride->SkinButtons();
  ASSERT_EQ(skins.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(skins[size_t(i)]->Visible()) << i;
  EXPECT_FALSE(skins[4]->Visible());
  EXPECT_EQ(skins[4]->NormalFrame(), TMenuScreen::kDisabledFrame);
  EXPECT_TRUE(skins[0]->Enabled());
  EXPECT_FALSE(skins[1]->Enabled());
  EXPECT_EQ(skins[1]->DisabledFrame(), TMenuScreen::kDisabledFrame);
  EXPECT_EQ(skins[1]->ActiveFrame(), skins[1]->DisabledFrame());

  // The current skin again: no curtain. Another unlocked one: the change waits for it.
  ASSERT_EQ(gui.CurtainState(), IGameCurtain::Open);
  skins[0]->DoClick();
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Open);
  TCraftSkin& second = rig.state.GetCraft(0).GetSkin(1);
  second.unlocked = true;
  skins[1]->SetEnabled(true);
  skins[1]->DoClick();
  EXPECT_EQ(ride->PendingSkin(), &second);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Closing);
  rig.RunCurtainTo(IGameCurtain::Opening);
  EXPECT_EQ(&rig.state.GetCraft(0).CurrentSkin(), &second);
  EXPECT_EQ(ride->PendingSkin(), nullptr);
}

TEST(InterfaceMenus, SlideStepIsBounded) {
  EXPECT_DOUBLE_EQ(TMenuScreen::SlideStep(1e9, 1.0), 100.0);
  EXPECT_DOUBLE_EQ(TMenuScreen::SlideStep(0.0, 0.04), 0.1);
  EXPECT_NEAR(TMenuScreen::SlideStep(600, 0.016), (std::log10(600 * 200.0) + 1) * 0.016 * 133, 1e-9);
}

TEST(InterfaceMenus, RaceMenuLocksAndRewards) {
  TInterfaceRig rig;
  auto* race = ShowMenu<TRaceMenu>(rig, TInterfaceManager::kRaceMenu);
  ASSERT_NE(race, nullptr);
  const auto& buttons = race->RaceButtons();
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_TRUE(buttons[0]->Enabled());
  EXPECT_FALSE(race->RaceLocks()[0]->Visible());
  for (size_t i = 1; i < 6; ++i) {
    EXPECT_FALSE(buttons[i]->Enabled()) << i;
    EXPECT_TRUE(race->RaceLocks()[i]->Visible()) << i;
  }
  EXPECT_EQ(buttons[0]->Lines().at(0), "NEWBIE RACE");
  // The first race is selected on the first visit; its reward says what qualifies it: a
  // place in the first three; the second race asks for a win.
  EXPECT_EQ(race->SelectedRace(), &rig.state.Cup().GetRace(0));
  auto* reward = rig.Find<TTextSprite>("Screens", "info_reward");
  EXPECT_EQ(reward->Lines().at(0), "Finish in the top 3 to unlock next race!");
  EXPECT_EQ(TRaceMenu::RewardText(rig.state.Cup().GetRace(1)), "Win to unlock next race!");
  auto* info = rig.Find<TTextSprite>("Screens", "info_race");
  EXPECT_EQ(info->Lines(), (std::vector<std::string>{"N/A", "2"}));

  // Qualified with a time: the next star's target, then ownage.
  TRace& first = rig.state.Cup().GetRace(0);
  first.bestPlace = 0;
  first.bestTime = 75.0f;  // 2 laps: below the first threshold only
  race->Refresh();
  EXPECT_EQ(reward->Lines().at(0), "Target time for next star: " + FormatRaceTime(first.TargetTime(first.Stars())));
  first.bestTime = 50.0f;
  race->Refresh();
  EXPECT_EQ(reward->Lines().at(0), "Track ownage!");
  EXPECT_EQ(info->Lines().at(0), FormatRaceTime(50.0));
}

TEST(InterfaceMenus, KeyboardNavigationFollowsLinksAndWrapsRoundPastHiddenButtons) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  rig.state.GetCraft(0).GetSkin(2).unlocked = true;  // skins 0 and 2 open, 1 and 3 locked, no fifth
  auto* ride = ShowMenu<TRideMenu>(rig, TInterfaceManager::kRideMenu);
  ASSERT_NE(ride, nullptr);
  const auto& controls = ride->Controls();
  ASSERT_EQ(controls.size(), 9u);  // five skins, three weathers, ride
  const auto focused = [&] { return gui.Framework()->FocusedControl(); };
  EXPECT_EQ(focused(), controls.front());  // the keys start on the chosen paint
  ride->OnInputEvent(GameInput::kMenuUp);  // round to the last
  EXPECT_EQ(focused(), controls.back());
  ride->OnInputEvent(GameInput::kMenuRight);  // no link: on along the list, round it
  EXPECT_EQ(focused(), controls.front());
  ride->OnInputEvent(GameInput::kMenuRight);  // a locked paint takes the focus, without its look
  EXPECT_EQ(focused(), controls[1]);
  EXPECT_FALSE(controls[1]->Focused());
  ride->OnInputEvent(GameInput::kEnter);  // and chooses nothing
  EXPECT_EQ(ride->PendingSkin(), nullptr);
  EXPECT_EQ(gui.CurtainState(), IGameCurtain::Open);
  ride->OnInputEvent(GameInput::kMenuRight);  // linked along the skin row
  EXPECT_EQ(focused(), controls[2]);
  EXPECT_TRUE(controls[2]->Focused());
  ride->OnInputEvent(GameInput::kMenuRight);
  ride->OnInputEvent(GameInput::kMenuRight);  // round the row, past the hidden fifth
  EXPECT_EQ(focused(), controls[0]);
  ride->OnInputEvent(GameInput::kMenuLeft);
  EXPECT_EQ(focused(), controls[3]);
  ride->OnInputEvent(GameInput::kMenuLeft);
  ride->OnInputEvent(GameInput::kEnter);  // chooses that paint
  EXPECT_EQ(focused(), controls[2]);
  EXPECT_EQ(ride->PendingSkin(), &rig.state.GetCraft(0).GetSkin(2));

  // The mouse took the focus away: Enter does nothing, an arrow shows the chosen paint.
  gui.Framework()->SetFocusedControl(nullptr);
  auto* weather = rig.Find<TGuiControl>("Screens", "weather_3");
  weather->SetFocused(false);
  ride->OnInputEvent(GameInput::kEnter);
  EXPECT_EQ(focused(), nullptr);
  ride->OnInputEvent(GameInput::kMenuDown);
  EXPECT_EQ(focused(), controls[2]);

  // Weather: the marker and the chosen day time both follow (there is no home session here).
  auto* marker = rig.Find<TTransformableGuiComponent>("Screens", "weather_active");
  weather->DoClick();
  EXPECT_FLOAT_EQ(marker->Left(), dynamic_cast<TTransformableGuiComponent*>(weather)->Left());
  EXPECT_EQ(marker->GetZOrder() + 1, weather->GetZOrder());
}

// The focused paint or weather wears a ring of its own, so the keys' place never looks like
// the chosen one's marker; a locked paint with the focus tells how to unlock it.
TEST(InterfaceMenus, FocusRingFollowsTheFocusedPaintOrWeather) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  auto* ride = ShowMenu<TRideMenu>(rig, TInterfaceManager::kRideMenu);
  ASSERT_NE(ride, nullptr);
  auto* ring = ride->FocusRing();
  ASSERT_NE(ring, nullptr);
  const auto& controls = ride->Controls();
  struct {
    int key;
    size_t control;  // the focused control after the key, or past the end: no ring
  } const cases[] = {{0, 0},
                     {GameInput::kMenuRight, 1},  // the locked second paint
                     {GameInput::kMenuDown, 6},   // the weather under it
                     {GameInput::kMenuLeft, 5},
                     {GameInput::kMenuDown, 8},   // RIDE: no ring
                     {GameInput::kMenuUp, 7}};    // the weather nearest above RIDE
  for (const auto& c : cases) {
    if (c.key) ride->OnInputEvent(c.key);
    gui.Update(0.016);
    SCOPED_TRACE(controls[c.control]->Name());
    const bool ringed = controls[c.control]->Name() != "ride";
    EXPECT_EQ(ring->Visible(), ringed);
    if (!ringed) continue;
    auto* target = dynamic_cast<TTransformableGuiComponent*>(controls[c.control]);
    EXPECT_FLOAT_EQ(ring->RealLeft(), target->RealLeft());
    EXPECT_FLOAT_EQ(ring->RealTop(), target->RealTop());
    EXPECT_GT(ring->Width(), target->Width());
    EXPECT_GT(ring->Height(), target->Height());
    // Round the control: its corners inside the ring's.
    TVec2 r[4], t[4];
    ring->GetCorners(r[0], r[1], r[2], r[3]);
    target->GetCorners(t[0], t[1], t[2], t[3]);
    EXPECT_LT(r[0].x, t[0].x);
    EXPECT_LT(r[0].y, t[0].y);
    EXPECT_GT(r[2].x, t[2].x);
    EXPECT_GT(r[2].y, t[2].y);
  }
  // The ring lies over the paints: the mouse still finds the paint under it.
  EXPECT_FALSE(ring->HitTest(ring->GetRealPosition()));
}

TEST(InterfaceMenus, RaceMenuIsWorkedFromTheKeyboardInTheScreensOrder) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  auto* race = ShowMenu<TRaceMenu>(rig, TInterfaceManager::kRaceMenu);
  ASSERT_NE(race, nullptr);
  // The paints (above), then the races, then go.
  const auto& controls = race->Controls();
  const size_t skins = race->SkinButtons().size();
  ASSERT_EQ(controls.size(), skins + race->RaceButtons().size() + 1);
  EXPECT_EQ(controls.front(), race->SkinButtons().front());
  EXPECT_EQ(controls[skins], race->RaceButtons().front());
  EXPECT_EQ(controls.back()->Name(), "go");
  const auto focused = [&] { return gui.Framework()->FocusedControl(); };
  EXPECT_EQ(focused(), race->SkinButtons().front());  // the chosen paint
  for (size_t i = 1; i < 4; ++i) {
    race->OnInputEvent(GameInput::kMenuRight);  // along the row, the locked paints too
    EXPECT_EQ(focused(), race->SkinButtons()[i]);
  }
  race->OnInputEvent(GameInput::kMenuRight);  // round the row, past the hidden fifth paint
  EXPECT_EQ(focused(), race->SkinButtons().front());
  race->OnInputEvent(GameInput::kMenuDown);  // under the paints: the open race
  EXPECT_EQ(focused(), race->RaceButtons().front());
  race->OnInputEvent(GameInput::kMenuDown);  // past the five locked races to go
  EXPECT_EQ(focused(), controls.back());
  race->OnInputEvent(GameInput::kMenuUp);  // back to the race list, not over it to the paints
  EXPECT_EQ(focused(), race->RaceButtons().front());
  race->OnInputEvent(GameInput::kEnter);
  EXPECT_EQ(race->SelectedRace(), &rig.state.Cup().GetRace(0));
  race->OnInputEvent(GameInput::kMenuUp);  // the paint nearest above the race
  const TGuiControl* above = focused();
  EXPECT_NE(std::find(race->SkinButtons().begin(), race->SkinButtons().end(), above), race->SkinButtons().end());
  race->OnInputEvent(GameInput::kMenuDown);
  race->OnInputEvent(GameInput::kMenuDown);
  race->OnInputEvent(GameInput::kMenuDown);  // nothing under go: on round the list to the first paint
  EXPECT_EQ(focused(), race->SkinButtons().front());
}

// With the keys down a column and along rows: up and down go to the nearest row that way,
// left and right to the nearest control beside; at an edge they go on round the list.
TEST(InterfaceMenus, ArrowsGoToTheNearestControlThatWayOnTheScreen) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  auto* ride = ShowMenu<TRideMenu>(rig, TInterfaceManager::kRideMenu);
  ASSERT_NE(ride, nullptr);
  const auto name = [&] { return FocusedName(*gui.Framework()); };
  ASSERT_EQ(name(), "skin0");
  const struct {
    int key;
    const char* name;
  } steps[] = {{GameInput::kMenuDown, "weather_1"}, {GameInput::kMenuRight, "weather_2"},
               {GameInput::kMenuUp, "skin1"},       {GameInput::kMenuDown, "weather_2"},
               {GameInput::kMenuDown, "ride"},      {GameInput::kMenuUp, "weather_3"},
               {GameInput::kMenuDown, "ride"},      {GameInput::kMenuDown, "skin0"},
               {GameInput::kMenuUp, "ride"}};
  for (const auto& step : steps) {
    ride->OnInputEvent(step.key);
    EXPECT_EQ(name(), step.name) << step.key;
  }
}

// The main menu is worked from the keyboard at once: FREE RIDE has the focus, the arrows go
// down the column past the locked yacht to EXIT, and the exit question starts on NO.
TEST(InterfaceMenus, MainMenuFromTheKeyboardToExitAndTheQuestionStartsOnNo) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.ShowMainMenu();
  TMainMenu& main = *gui.MainMenu();
  const auto focused = [&] { return FocusedName(*gui.Framework()); };
  EXPECT_EQ(focused(), "freeride");
  EXPECT_TRUE(gui.Framework()->FocusedControl()->Focused());
  const struct {
    int key;
    const char* name;
  } steps[] = {{GameInput::kMenuDown, "race"},      {GameInput::kMenuDown, "achievements"},
               {GameInput::kMenuDown, "exito"},     {GameInput::kMenuDown, "freeride"},
               {GameInput::kMenuUp, "exito"},       {GameInput::kMenuRight, "freeride"},
               {GameInput::kMenuLeft, "exito"}};
  for (const auto& step : steps) {
    main.OnInputEvent(step.key);
    EXPECT_EQ(focused(), step.name) << step.key;
  }
  main.OnInputEvent(GameInput::kEnter);
  ASSERT_TRUE(main.ExitDialog()->Visible());
  EXPECT_EQ(focused(), "exit_no");
  main.OnInputEvent(GameInput::kEnter);  // NO: the question goes, the keys are back on EXIT
  EXPECT_FALSE(main.ExitDialog()->Visible());
  EXPECT_EQ(focused(), "exito");
  EXPECT_EQ(rig.terminations, 0);
}

TEST(InterfaceMenus, EscClosesTheMenuShownAndAtTheMainMenuAsksBeforeLeaving) {
  TInterfaceRig rig;
  TInterfaceManager& gui = rig.gui;
  gui.ShowMainMenu();
  TMainMenu& main = *gui.MainMenu();
  main.OnInputEvent(GameInput::kEscape);
  ASSERT_TRUE(main.ExitDialog()->Visible());
  EXPECT_EQ(rig.terminations, 0);
  // Esc, Enter keeps the game: the question starts on NO.
  EXPECT_EQ(FocusedName(*gui.Framework()), "exit_no");
  main.OnInputEvent(GameInput::kEnter);
  EXPECT_FALSE(main.ExitDialog()->Visible());
  EXPECT_EQ(rig.terminations, 0);
  main.OnInputEvent(GameInput::kEscape);
  main.OnInputEvent(GameInput::kEscape);  // asked again: the question goes away
  EXPECT_FALSE(main.ExitDialog()->Visible());
  // The keys move between the two answers: YES, Enter ends the game.
  main.OnInputEvent(GameInput::kEscape);
  main.OnInputEvent(GameInput::kMenuLeft);
  EXPECT_EQ(FocusedName(*gui.Framework()), "exit_yes");
  main.OnInputEvent(GameInput::kEnter);
  EXPECT_EQ(rig.terminations, 1);

  // From the ride and the race menus, Esc goes back to the main menu behind the curtain.
  main.DropExitQuestion();
  for (int screen : {TInterfaceManager::kRideMenu, TInterfaceManager::kRaceMenu}) {
    gui.ShowScreen(screen);
    TMenuScreen* menu = gui.CurrentScreen();
    for (int i = 0; i < 400 && menu->SlideMode() != TMenuScreen::SlideNone; ++i) gui.Update(0.016);
    menu->OnInputEvent(GameInput::kEscape);
    EXPECT_EQ(menu->SlideMode(), TMenuScreen::SlideOut) << screen;
    EXPECT_EQ(main.PendingScreen(), TInterfaceManager::kMainMenu) << screen;
    rig.RunCurtainTo(IGameCurtain::Open);
    EXPECT_EQ(gui.CurrentScreen(), &main) << screen;
    EXPECT_FALSE(menu->ScreenSprite().Visible()) << screen;
    EXPECT_FALSE(main.ExitDialog()->Visible()) << screen;
  }
  EXPECT_EQ(rig.terminations, 1);
}
// ---- Menus and the session switch ------------------------------------------------------------

namespace {

// A session that only tells a ride from the dock.
class TKindSession : public TGameSession {
public:
  TKindSession(TGameManager& manager, bool ride) : TGameSession(manager), ride(ride) {}
  void Start() override {}
  bool ride;
};

// The game manager with the GUI on the fixture as its curtain, the dock running and the ride
// menu slid in, its second paint open; the test drives the frames and the logic steps.
struct TSwitchRig {
  TSwitchRig() {
    RegisterGuiToolkitClasses();
    TGameManager::THooks hooks;
    hooks.startLoading = [this] { ++loadRequests; };
    hooks.createSession = [](TGameManager& m, std::unique_ptr<TGameSessionParams> params) -> std::unique_ptr<TGameSession> {
      return std::make_unique<TKindSession>(m, dynamic_cast<TRideSessionParams*>(params.get()) != nullptr);
    };
    manager = std::make_unique<TGameManager>(hooks, std::make_unique<TGameState>(nullptr, nullptr, ShippedGameIni()));
    auto owned = std::make_unique<TInterfaceManager>();
    gui = owned.get();
    gui->Initialize(FixtureUI());
    manager->SetCurtain(std::move(owned));
    manager->Initialize();
    manager->Load();  // the dock
    Craft().GetSkin(1).unlocked = true;
    gui->ShowScreen(TInterfaceManager::kRideMenu);
    ride = static_cast<TRideMenu*>(gui->CurrentScreen());
    Frames(300);
  }
  // Drawn frames of 10 ms with no logic step between them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateInterface(0.01);
  }
  TCraftProxy& Craft() const { return manager->GameState()->GetCraft(0); }
  bool Riding() const { return manager->Session() && static_cast<TKindSession*>(manager->Session())->ride; }

  TAtlasLoader loader;
  TFontManager fonts;
  std::unique_ptr<TGameManager> manager;
  TInterfaceManager* gui = nullptr;
  TRideMenu* ride = nullptr;
  int loadRequests = 0;
};

}  // namespace

// Another paint and RIDE within the curtain's 0.4 s: the menu must not reopen the curtain the
// switch waits for (the manager looks only at its logic steps), and the ride takes the paint,
// whether the menu or the switch sees the closed curtain first.
TEST(InterfaceSwitch, APaintChosenJustBeforeRideGoesWithTheRide) {
  for (const bool menuFirst : {true, false}) {
    SCOPED_TRACE(menuFirst ? "frames after the curtain closed" : "the switch on the frame it closed");
    TSwitchRig rig;
    ASSERT_EQ(rig.ride->SlideMode(), TMenuScreen::SlideNone);
    ASSERT_EQ(rig.gui->CurtainState(), IGameCurtain::Open);
    TCraftSkin& chosen = rig.Craft().GetSkin(1);
    rig.ride->SkinButtons()[1]->DoClick();
    ASSERT_EQ(rig.ride->PendingSkin(), &chosen);
    rig.Frames(10);
    rig.manager->RequestRide(Mat4Identity, 1);  // RIDE, 0.1 s later
    const int asked = rig.loadRequests;
    if (menuFirst) {
      rig.Frames(60);
    } else {
      for (int i = 0; i < 100 && rig.gui->CurtainState() != IGameCurtain::Closed; ++i) rig.Frames(1);
      EXPECT_EQ(rig.ride->PendingSkin(), &chosen);  // the menu has not had a frame with it closed
    }
    EXPECT_EQ(rig.gui->CurtainState(), IGameCurtain::Closed);
    rig.manager->Update(0.025);
    EXPECT_EQ(rig.loadRequests, asked + 1);
    rig.manager->Load();
    EXPECT_TRUE(rig.Riding());
    EXPECT_EQ(&rig.Craft().CurrentSkin(), &chosen);
  }
}

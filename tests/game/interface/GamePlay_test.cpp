// The game played from the menus on the shipped data, as a person would with the mouse: main
// menu -> race menu -> race 1 -> go -> a three-lap race (the human's craft driven by the computer
// racers' driver) -> results -> Enter back to the race menu -> exit by the main menu's dialog.
// The clicks go through the game window's event handling; the frame time is fixed. Skipped
// without a GL display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/MainForm.h"
#include "engine/scene/Camera.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/Sprite.h"
#include "engine/input/InputManager.h"
#include "game/interface/GameInterface.h"
#include "game/race/AIRacer.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameScene.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/interface/InterfaceManager.h"
#include "game/interface/MenuScreens.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "tests/game/interface/InterfaceTestSupport.h"
#include "tests/support/GameProgramTest.h"
#include "tests/support/Snapshot.h"


namespace {

constexpr int kWidth = 400, kHeight = 300;

class GamePlayTest : public GameProgramTest {
protected:
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void SetUp() override {
    GameProgramTest::SetUp();
    AddOvalTrack("PlayTrack");
  }
  void TearDown() override {
    unsetenv("BRISALUNE_TEST_SELF_RACE");
    GameProgramTest::TearDown();
  }
  // Pending window events (the clicks), then frames, not drawn. Without the pointer, the real
  // pointer's events are dropped first: the display is shared with other tests' windows, whose
  // coming and going sends the game's window the pointer's position over one of its buttons.
  void EventFrames(int count) {
    for (int i = 0; i < count; ++i) {
      if (withoutPointer_) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
      }
      Application().ProcessMessages();
      Steps(1);
    }
  }
  template <class Pred>
  bool FramesUntil(int limit, Pred pred) {
    for (int i = 0; i < limit && !pred(); ++i) EventFrames(1);
    return pred();
  }
  // A left click at a design point, as SDL events of the game window.
  void Click(float x, float y) {
    const int px = int(x * kWidth / 800.0f), py = int(y * kHeight / 600.0f);
    const Uint32 window = root_->MainForm()->WindowID();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = px, e.motion.y = py;
    SDL_PushEvent(&e);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      e = SDL_Event{};
      e.type = type;
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = px, e.button.y = py;
      SDL_PushEvent(&e);
    }
    EventFrames(1);
  }
  void Key(int key) {
    for (bool down : {true, false}) {
      TInputMessage message;
      message.kind = down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
      message.code = key;
      root_->InputManager().ProcessInput(message);
    }
  }
  TInterfaceManager& Gui() { return *manager_->Interface(); }
  std::string ReadProfile() const {
    std::ifstream in(folder_ / "user" / "profiles.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool CurtainOpen() { return Gui().CurtainState() == IGameCurtain::Open; }
  bool withoutPointer_ = false;
};

}  // namespace

TEST_F(GamePlayTest, FromTheMainMenuThroughARaceAndOut) {
  // The program's test switch: one lap, the human's craft driving itself.
  setenv("BRISALUNE_TEST_SELF_RACE", "1", 1);
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(manager_->Interface(), nullptr);
  ASSERT_TRUE(FramesUntil(100, [&] { return CurtainOpen(); }));
  ASSERT_NE(dynamic_cast<THomeSession*>(manager_->Session()), nullptr);
  EXPECT_EQ(Gui().CurrentScreen(), Gui().MainMenu());
  // Race 1 on the small oval against two computer racers.
  TRace& first = manager_->GameState()->Cup().GetRace(0);
  first.track = "PlayTrack";
  first.opponents = 2;
  const int cupLaps = first.laps;
  RandSeed = 20261213;
  const std::string profileBefore = ReadProfile();

  // The ride menu's weather: the marker and the day time the ride will have.
  Click(150, 139);  // "FREE RIDE"
  ASSERT_TRUE(FramesUntil(200, [&] {
    auto* menu = dynamic_cast<TRideMenu*>(Gui().CurrentScreen());
    return menu && menu->SlideMode() == TMenuScreen::SlideNone && CurtainOpen();
  }));
  Click(592, 446);  // the third weather
  EXPECT_EQ(static_cast<THomeSession*>(manager_->Session())->chosenDayTime, 3);

  Click(150, 231);  // "CUP RACE"
  ASSERT_TRUE(FramesUntil(200, [&] {
    auto* menu = dynamic_cast<TRaceMenu*>(Gui().CurrentScreen());
    return menu && menu->SlideMode() == TMenuScreen::SlideNone && CurtainOpen();
  }));
  auto* raceMenu = static_cast<TRaceMenu*>(Gui().CurrentScreen());
  EXPECT_EQ(raceMenu->SelectedRace(), &first);
  Click(695, 537);  // "GO!"
  ASSERT_TRUE(FramesUntil(200, [&] { return dynamic_cast<TRaceSession*>(manager_->Session()) != nullptr; }));
  auto* race = static_cast<TRaceSession*>(manager_->Session());
  ASSERT_NE(dynamic_cast<TRaceInterface*>(Gui().Display()), nullptr);
  // The switch races its own laps and leaves the cup's race as it is.
  EXPECT_EQ(race->Laps(), 1);
  EXPECT_EQ(first.laps, cupLaps);
  EXPECT_NE(dynamic_cast<TAIRacer*>(race->Human()->Driver()), nullptr);
  // The gate arrows and the arrow over the craft are the display's, in the game scene.
  const auto arrows = [&](const std::string& name) {
    int n = 0;
    for (int i = 0; i < manager_->GameScene()->ObjectCount(); ++i) n += manager_->GameScene()->GetObject(i)->GetName() == name;
    return n;
  };
  EXPECT_EQ(arrows("env_arrow"), 2);
  EXPECT_EQ(arrows("env_arrow_turbo"), 2);
  EXPECT_EQ(arrows("nav_arrow"), 1);
  ASSERT_TRUE(FramesUntil(400, [&] { return race->RaceState() == IRaceView::StateRacing; }));
  // Racing until the human has passed a gate: the arrow over the craft points the way, 4 units
  // ahead of the camera and 1.75 above its axis.
  auto* display = static_cast<TRaceInterface*>(Gui().Display());
  ASSERT_TRUE(FramesUntil(600, [&] { return display->CheckpointElement()->Target() >= 0; }));
  EventFrames(2);
  TGameObject* navArrow = nullptr;
  for (int i = 0; i < manager_->GameScene()->ObjectCount(); ++i)
    if (manager_->GameScene()->GetObject(i)->GetName() == "nav_arrow") navArrow = manager_->GameScene()->GetObject(i);
  ASSERT_NE(navArrow, nullptr);
  const TMat4& cam = Engine()->Camera()->GetWorldMatrixRef();
  const TVec3 offset = navArrow->GetWorldPosition() - cam.Translation();
  EXPECT_NEAR(Vec3Dot(offset, cam.Row(1)), 4.0f, 0.01f);
  EXPECT_NEAR(Vec3Dot(offset, cam.Row(2)), 1.75f, 0.01f);
  Frames(1);
  TSnapshot::Read(kWidth, kHeight).WritePng("game_play_racing");

  ASSERT_TRUE(FramesUntil(2000, [&] { return race->RaceState() == IRaceView::StateFinished; }))
      << "laps " << race->HumanLaps();
  EventFrames(40);  // the results slide in
  EXPECT_EQ(race->HumanLaps(), 1);
  EXPECT_EQ(first.laps, cupLaps);
  Frames(1);
  TSnapshot results = TSnapshot::Read(kWidth, kHeight);
  results.WritePng("game_play_results");
  TGuiFrame* hud = Gui().Framework()->FindFrame("HUD");
  for (const char* panel : {"ResultsInfo", "ContinueBG", "RaceResultsBG", "PlayersListBG"})
    EXPECT_TRUE(hud->FindComponent(panel)->Visible()) << panel;
  ASSERT_GE(race->Results().HumanIndex(), 0);
  // A race of the test switch is not the player's: the cup and the profile stay as they were.
  EXPECT_EQ(first.bestPlace, TRace::kNoPlace);
  EXPECT_LT(first.bestTime, 0.0f);
  EXPECT_EQ(ReadProfile(), profileBefore);

  Key(VK_RETURN);  // continue: home, with the race menu
  ASSERT_TRUE(FramesUntil(200, [&] { return dynamic_cast<THomeSession*>(manager_->Session()) != nullptr; }));
  ASSERT_TRUE(FramesUntil(200, [&] {
    return dynamic_cast<TRaceMenu*>(Gui().CurrentScreen()) && CurtainOpen();
  }));
  EXPECT_EQ(Gui().Display(), nullptr);
  EXPECT_FALSE(hud->Visible());
  EXPECT_EQ(arrows("env_arrow") + arrows("env_arrow_turbo") + arrows("nav_arrow"), 0);

  Click(150, 431);  // "EXIT"
  EXPECT_TRUE(Gui().MainMenu()->ExitDialog()->Visible());
  EXPECT_FALSE(Application().Terminated());
  Click(98, 418);  // "YES"
  EXPECT_TRUE(Application().Terminated());
}

// The menus without a mouse: the arrows move, Enter chooses, Esc goes back, and at the main
// menu Esc asks before the game ends.
TEST_F(GamePlayTest, TheMenusAreWorkedFromTheKeyboard) {
  if (!Start("0.1")) GTEST_SKIP() << "no GL display: " << error_;
  withoutPointer_ = true;
  ASSERT_TRUE(FramesUntil(100, [&] { return CurtainOpen(); }));
  auto* home = dynamic_cast<THomeSession*>(manager_->Session());
  ASSERT_NE(home, nullptr);
  TMainMenu& main = *Gui().MainMenu();
  const auto menuUp = [&](auto* screen) {
    return FramesUntil(200, [&] {
      return Gui().CurrentScreen() == screen && screen->SlideMode() == TMenuScreen::SlideNone && CurtainOpen();
    });
  };

  // At the start the keys are on "FREE RIDE". Esc at the dock asks, on NO: Enter right after
  // keeps the game; asked again, Esc takes the question back.
  EXPECT_EQ(FocusedName(*Gui().Framework()), "freeride");
  Key(VK_ESCAPE);
  EXPECT_TRUE(main.ExitDialog()->Visible());
  Key(VK_RETURN);
  EXPECT_FALSE(main.ExitDialog()->Visible());
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_FALSE(main.ExitDialog()->Visible());
  EventFrames(2);
  EXPECT_FALSE(home->Stopped());
  EXPECT_FALSE(Application().Terminated());

  // The keys are back on "EXIT": up past the locked yacht to "CUP RACE", Enter: the race
  // menu; Esc: back to the main menu, on "CUP RACE" again.
  EXPECT_EQ(FocusedName(*Gui().Framework()), "exito");
  Key(VK_UP);
  Key(VK_RETURN);
  auto* raceMenu = static_cast<TRaceMenu*>(Gui().Screen(TInterfaceManager::kRaceMenu));
  ASSERT_TRUE(menuUp(raceMenu));
  Frames(1);
  TSnapshot::Read(kWidth, kHeight).WritePng("game_play_race_menu_keys");
  Key(VK_ESCAPE);
  ASSERT_TRUE(menuUp(&main));
  EXPECT_FALSE(main.ExitDialog()->Visible());
  EXPECT_EQ(manager_->Session(), home);
  EXPECT_EQ(FocusedName(*Gui().Framework()), "race");

  // Again: the keys start on the chosen paint, up goes round to "GO!", Enter starts the
  // selected race.
  Key(VK_RETURN);
  ASSERT_TRUE(menuUp(raceMenu));
  EXPECT_EQ(Gui().Framework()->FocusedControl(), raceMenu->SkinButtons().front());
  Key(VK_UP);
  EXPECT_EQ(FocusedName(*Gui().Framework()), "go");
  Key(VK_RETURN);
  ASSERT_TRUE(FramesUntil(200, [&] { return dynamic_cast<TRaceSession*>(manager_->Session()) != nullptr; }));
  EXPECT_EQ(&static_cast<TRaceSession*>(manager_->Session())->Race(), &manager_->GameState()->Cup().GetRace(0));

  // Esc leaves the race for the race menu; Esc, Esc: the question at the main menu, on NO.
  Key(VK_ESCAPE);
  ASSERT_TRUE(FramesUntil(200, [&] { return dynamic_cast<THomeSession*>(manager_->Session()) != nullptr; }));
  ASSERT_TRUE(menuUp(raceMenu));
  Key(VK_ESCAPE);
  ASSERT_TRUE(menuUp(&main));
  Key(VK_ESCAPE);
  ASSERT_TRUE(main.ExitDialog()->Visible());
  EXPECT_EQ(FocusedName(*Gui().Framework()), "exit_no");
  Frames(1);
  TSnapshot::Read(kWidth, kHeight).WritePng("game_play_exit_question_keys");
  // Left to "YES", Right back to "NO", Left again, Enter: the game ends.
  Key(VK_LEFT);
  EXPECT_EQ(FocusedName(*Gui().Framework()), "exit_yes");
  Key(VK_RIGHT);
  EXPECT_EQ(FocusedName(*Gui().Framework()), "exit_no");
  Key(VK_LEFT);
  EXPECT_FALSE(Application().Terminated());
  Key(VK_RETURN);
  EXPECT_TRUE(Application().Terminated());
}

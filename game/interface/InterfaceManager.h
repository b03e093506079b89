#pragma once
// The game's GUI: one sprite-GUI framework loaded from "UI.xml", installed as the engine's. It
// switches between the menu screens (frame "Screens", with the cursor on top), the in-game
// display of the running session (frame "HUD") and the fade curtain (frame "Waiting") that hides
// session switches. The game manager owns it and uses it as its curtain.
//
// Curtain: 0 open -> 1 closing (CloseCurtain) -> 2 closed (alpha above 0.99) -> 3 opening
// (OpenCurtain, any state) -> 0 (alpha below 0.01, "Waiting" hidden). Every Update works with
// the frame time clamped to [0.001, 0.04] s, so a long frame does not skip the fade. A close
// goes on from the opacity the curtain has, so a second close (a menu's, then a switch's) does
// not flash the picture. The waiting text (asked for by CloseCurtain with hideWait false)
// shows only on the closed curtain: while it fades, what lies under it (a menu panel, the
// display) would show through the words and their shadow.
//
// The menus and the game manager share the curtain: a menu reopens it (ReopenCurtain) only
// while no session switch waits for it to stay closed.
//
// Screen slots 1-3 hold the main, ride and race menus; 4-6 stay empty (showing an empty slot
// does nothing). Main thread only; Update runs once per rendered frame.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/GameManager.h"

class TAbstractSprite;
class TGameInterface;
class TGameState;
class TGuiFrame;
class TGuiFramework;
class THomeSession;
class THumanPlayer;
class TMenuScreen;
class TMainMenu;
class TRace;
class TRaceResults;

class TInterfaceManager : public IGameCurtain {
public:
  static constexpr int kScreenSlots = 6;
  static constexpr int kMainMenu = 1, kRideMenu = 2, kRaceMenu = 3;

  TInterfaceManager();
  ~TInterfaceManager() override;
  TInterfaceManager(const TInterfaceManager&) = delete;
  TInterfaceManager& operator=(const TInterfaceManager&) = delete;

  // Loads the GUI file found through the search paths, builds the menus and installs the
  // framework in the engine (when there is one). A second call is an assertion failure.
  void Initialize(const std::string& fileName = "UI.xml");
  bool Initialized() const { return initialized_; }

  // "Screens" visible; the current screen hidden, slot index shown. An empty or unknown slot
  // changes nothing.
  void ShowScreen(int index);
  void HideScreens();
  // Frees the display when there is one, else hides the screens.
  void DropDisplay();
  void ShowMainMenu();
  void ShowRaceInterface(THumanPlayer* player);
  void ShowRideInterface(THumanPlayer* player);
  void ShowTrialInterface(THumanPlayer* player);
  // The race display switched to the results of a finished race, which slide in; nothing
  // without a display.
  void ShowRaceResults(const TRace& race, const TRaceResults& results);
  // DropDisplay, then this display (taken over) shown.
  void SetInterface(std::unique_ptr<TGameInterface> display);

  // IGameCurtain.
  void CloseCurtain(bool hideWait) override;
  void OpenCurtain() override;
  int CurtainState() const override { return curtainState_; }
  void Update(double dt) override;
  // The menus' way to open the curtain after a change of theirs: nothing while a session
  // switch is pending, which starts behind the closed curtain and opens it itself.
  void ReopenCurtain();

  TGuiFramework* Framework() const { return framework_.get(); }
  TGameInterface* Display() const { return display_.get(); }
  TMenuScreen* Screen(int index) const;
  TMenuScreen* CurrentScreen() const { return current_; }
  TMainMenu* MainMenu() const;
  TGuiFrame* Screens() const { return screens_; }
  TGuiFrame* Waiting() const { return waiting_; }
  TAbstractSprite* Cursor() const { return cursor_; }
  TAbstractSprite* CurtainSprite() const { return curtain_; }
  TAbstractSprite* WaitSprite() const { return wait_; }
  double FrameTime() const { return frameTime_; }
  // The frame time Update works with for a given dt.
  static double ClampFrameTime(double dt);

  // What the menus reach outside the GUI; by default the game manager's state, session and
  // pending request and the game manager's EndGame (the root's Terminate without one). Tests
  // set their own.
  std::function<TGameState*()> GameStateSource;
  std::function<THomeSession*()> HomeSource;
  std::function<bool()> SwitchPendingSource;
  std::function<void()> Terminate;
  TGameState* GameState() const { return GameStateSource ? GameStateSource() : nullptr; }
  THomeSession* Home() const { return HomeSource ? HomeSource() : nullptr; }
  bool SwitchPending() const { return SwitchPendingSource && SwitchPendingSource(); }

private:
  template <class T>
  void ShowDisplay(THumanPlayer* player);
  TGuiFrame* RequireFrame(const std::string& name) const;
  void MouseMoved(int x, int y);

  std::unique_ptr<TGuiFramework> framework_;
  std::array<std::unique_ptr<TMenuScreen>, kScreenSlots> screens_slots_;
  TMenuScreen* current_ = nullptr;
  std::unique_ptr<TGameInterface> display_;
  TGuiFrame* screens_ = nullptr;
  TGuiFrame* waiting_ = nullptr;
  TAbstractSprite* cursor_ = nullptr;
  TAbstractSprite* curtain_ = nullptr;
  TAbstractSprite* wait_ = nullptr;
  double frameTime_ = 0.0;
  int curtainState_ = Open;
  bool waitWords_ = false;  // the closing curtain is a switch's: its words show once it is closed
  bool initialized_ = false;
  bool mouseKnown_ = false;
  int mouseX_ = 0, mouseY_ = 0;
};

// The interface manager of the running game, or null (no GUI: headless runs and tests).
TInterfaceManager* InterfaceManager();

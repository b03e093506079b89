#pragma once
// The menu screens of the home dock, on the GUI frame "Screens": the main menu, the free-ride
// menu (skin of the ride craft, weather, ride) and the race menu (skin of the race craft, cup
// race, go). The ride and race menus slide in over the main menu, which stays and keeps working
// under them. Skin and screen changes wait behind the closed curtain and open it once applied.
//
// Controls are found by name below the screen sprite when the menu is made: the screen sprites
// and markers must be there (the toolkit's "not found" error), the buttons may be missing.
// A control's object tag is the skin or race it stands for, its integer tag its index or
// weather number. Main thread only.
#include <string>
#include <vector>

#include "engine/input/InputListeners.h"

class TAbstractSprite;
class TCraftProxy;
class TCraftSkin;
class TFrameSprite;
class TGuiButton;
class TGuiComponent;
class TGuiControl;
class TGuiTextButton;
class TInterfaceManager;
class TPersonalWaterCraft;
class TRace;
class TTextSprite;
class TTransformableGuiComponent;

class TMenuScreen : public IInputListener {
public:
  enum : int { SlideNone = 0, SlideIn = 1, SlideOut = 2 };
  static constexpr int kDisabledFrame = 62;

  // The screen sprite spriteName below screens, hidden.
  TMenuScreen(TInterfaceManager& manager, TGuiComponent& screens, const std::string& spriteName);
  virtual ~TMenuScreen();
  TMenuScreen(const TMenuScreen&) = delete;
  TMenuScreen& operator=(const TMenuScreen&) = delete;

  virtual void OnShow() {}
  virtual void OnHide() {}
  // Leaving for another screen; the base stops sliding.
  virtual void Leave() { slideMode_ = SlideNone; }
  virtual void Update() {}
  virtual void KeyEvent(int eventId) { (void)eventId; }

  void AddControl(TGuiControl* control);
  // No slide, OnShow, every navigation control unfocused, then the keyboard's focus on the
  // screen's first choice (DefaultFocus): the screen shows at once where the keys act.
  void Show();
  // Unbound from every input event, OnHide.
  void Hide();
  void StartSlide(int mode);
  // The slide by one frame, then Update.
  void Animate();
  // The slide step for the distance left with the frame time (before it is cut to what is left).
  static double SlideStep(double remaining, double frameTime);

  void InputEvent(TInputEvent& event) override;
  // Keyboard navigation of the list, in the screen's reading order. An arrow follows the
  // focused control's link for it, else goes to the nearest control that lies its way on the
  // screen (NextOnScreen), else Up and Left go to the previous control and Down and Right to
  // the next, round the list; controls the keyboard cannot reach are passed over.
  // While nothing in the list has the focus (the mouse took it away), an arrow only puts it on
  // the screen's first choice, and Enter does nothing. Enter clicks the focused control when it
  // is enabled. Then KeyEvent. The shown screen is bound to Esc, Enter and the four arrows
  // (Show binds, Hide unbinds).
  void OnInputEvent(int eventId);
  // Visible and enabled.
  static bool Usable(const TGuiControl* control);
  // A control the keyboard may focus: a usable one (screens may add more, such as locked
  // paints, which tell how to unlock them).
  virtual bool Reachable(const TGuiControl* control) const { return Usable(control); }
  // The reachable control of `list` nearest to `from` the way of an arrow event; none when
  // nothing lies that way.
  TGuiControl* NextOnScreen(const std::vector<TGuiControl*>& list, const TGuiControl& from, int eventId) const;
  // Where the keyboard starts: the first reachable control of Navigation, or null.
  virtual TGuiControl* DefaultFocus() const;
  // The framework's focus on control (a disabled one holds it without its focused look).
  void Focus(TGuiControl* control);
  // The framework's focused control, or null.
  TGuiControl* FocusedControl() const;

  // The controls the keyboard moves through now: the navigation list unless a screen has
  // another set up (a dialog).
  virtual const std::vector<TGuiControl*>& Navigation() const { return controls_; }

  TTransformableGuiComponent& ScreenSprite() const { return *screen_; }
  int SlideMode() const { return slideMode_; }
  float SlideProgress() const { return slideProgress_; }
  float SlideDistance() const { return slideDistance_; }
  const std::vector<TGuiControl*>& Controls() const { return controls_; }
  TInterfaceManager& Manager() const { return manager_; }

protected:
  // A control below the screen sprite, or null.
  template <class T>
  T* FindControl(const std::string& name) const;
  // A component below the screen sprite that must be there.
  template <class T>
  T* Require(const std::string& name) const;
  // Moves marker onto control and just below it in z order.
  static void MoveMarker(TTransformableGuiComponent* marker, TTransformableGuiComponent* control);

  TInterfaceManager& manager_;
  TTransformableGuiComponent* screen_ = nullptr;

private:
  std::vector<TGuiControl*> controls_;
  int slideMode_ = SlideNone;
  float slideProgress_ = 0.0f;
  float slideDistance_ = 0.0f;
};

class TMainMenu : public TMenuScreen {
public:
  TMainMenu(TInterfaceManager& manager, TGuiComponent& screens);
  void OnShow() override;
  void Update() override;
  void Click(TGuiControl& control);
  // Pending := screen; the current screen leaves; the curtain closes for the ride and race
  // menus. A screen without a slot is not gone to.
  void GoToScreen(int screen);
  int PendingScreen() const { return pending_; }
  TAbstractSprite* ExitDialog() const { return exitDialog_; }
  // While the exit question is up, the keyboard moves between its two answers.
  const std::vector<TGuiControl*>& Navigation() const override;
  // Esc opens the exit question, and closes it again.
  void KeyEvent(int eventId) override;
  // The question, with the keyboard on NO: Enter right after it keeps the game.
  void AskExit();
  // The question away, the keyboard back on EXIT.
  void DropExitQuestion();
  // On the question NO, else the button that opened the menu shown last, else the first.
  TGuiControl* DefaultFocus() const override;

private:
  std::vector<TGuiControl*> dialogControls_;
  TGuiControl* exitButton_ = nullptr;
  TGuiControl* exitNo_ = nullptr;
  TGuiControl* lastChosen_ = nullptr;
  TGuiControl* yacht_ = nullptr;
  TAbstractSprite* yachtCaption_ = nullptr;
  TAbstractSprite* raceCaption_ = nullptr;
  TAbstractSprite* exit_ = nullptr;
  TAbstractSprite* exitDialog_ = nullptr;
  int pending_ = 0;
};

// What the ride and race menus share: the dock, its craft and entry, the skin buttons.
class TDockMenu : public TMenuScreen {
public:
  TDockMenu(TInterfaceManager& manager, TGuiComponent& screens, const std::string& spriteName, int dock);
  void OnHide() override;
  void Leave() override;
  void Update() override;
  // Esc goes back to the main menu.
  void KeyEvent(int eventId) override;
  const std::vector<TGuiButton*>& SkinButtons() const { return skinButtons_; }
  TCraftSkin* PendingSkin() const { return pendingSkin_; }
  TCraftProxy* Entry() const { return entry_; }
  void SelectSkin(TGuiButton& button);
  // What a locked paint says about unlocking it: skin k comes with qualifying in cup race k.
  std::string LockedSkinHint(int skinIndex) const;
  // Locked paints too: focused, they tell how to unlock them.
  bool Reachable(const TGuiControl* control) const override;
  // The chosen paint.
  TGuiControl* DefaultFocus() const override;
  // The ring that marks the focused paint or weather apart from the chosen one's marker, or
  // null when the screen has none.
  TAbstractSprite* FocusRing() const { return focusRing_; }

protected:
  // The dock shown, the craft and entry read, the skin buttons set up.
  void ShowDock();
  // While a locked paint has the focus (the mouse over it, or the keys on it), the paint label
  // tells how to unlock it.
  void UpdatePaintHint();
  // The ring round the focused control when it is one of ringed_, hidden otherwise.
  void UpdateFocusRing();
  // The pending paint taken: the catalogue entry's choice and the dock craft's look.
  void ApplyPendingSkin();
  // Visible, moved down by the design height, sliding in.
  void SlideIn();

  int dock_;
  TCraftProxy* entry_ = nullptr;
  TPersonalWaterCraft* craft_ = nullptr;
  std::vector<TGuiButton*> skinButtons_;
  TTransformableGuiComponent* skinActive_ = nullptr;
  TAbstractSprite* focusRing_ = nullptr;  // optional
  std::vector<TGuiControl*> ringed_;      // the controls the ring marks
  TGuiButton* currentSkinButton_ = nullptr;
  TCraftSkin* pendingSkin_ = nullptr;
  TTextSprite* paintLabel_ = nullptr;  // optional
  std::string paintLabelText_;         // as the file has it
};

class TRideMenu : public TDockMenu {
public:
  TRideMenu(TInterfaceManager& manager, TGuiComponent& screens);
  void OnShow() override;
  // The marker onto the button and the chosen day time := its tag.
  void SelectWeather(TGuiControl& button);
  const std::vector<TGuiControl*>& WeatherButtons() const { return weatherButtons_; }

private:
  std::vector<TGuiControl*> weatherButtons_;
  TTransformableGuiComponent* weatherActive_ = nullptr;
};

class TRaceMenu : public TDockMenu {
public:
  TRaceMenu(TInterfaceManager& manager, TGuiComponent& screens);
  void OnShow() override;
  void SelectRace(TGuiTextButton& button);
  void Refresh();
  TRace* SelectedRace() const { return selected_; }
  const std::vector<TGuiTextButton*>& RaceButtons() const { return raceButtons_; }
  const std::vector<TAbstractSprite*>& RaceLocks() const { return raceLocks_; }
  // The reward line for a race.
  static std::string RewardText(const TRace& race);

private:
  std::vector<TGuiTextButton*> raceButtons_;
  std::vector<TAbstractSprite*> raceLocks_;
  TRace* selected_ = nullptr;
  TTransformableGuiComponent* raceActive_ = nullptr;
  TFrameSprite* track_ = nullptr;
  TAbstractSprite* stars_[3] = {};
  TAbstractSprite* weather_[3] = {};
  TTextSprite* infoRace_ = nullptr;
  TTextSprite* infoReward_ = nullptr;
};

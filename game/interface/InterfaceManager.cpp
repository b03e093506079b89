/*
 * Runs the game's GUI. Initialize loads the framework, requires the "Screens" and "Waiting"
 * frames, builds the three menus into their slots, takes the cursor, curtain and wait sprites, and
 * installs the framework in the engine. Menus and in-game displays are switched through
 * DropDisplay, which hides the display that is up or, without one, the menu screens. Update, run
 * once per rendered frame, clamps the frame time, updates the display, animates the menus, moves
 * the cursor and steps the curtain's fade. The menus reach the game through the four replaceable
 * sources set in the constructor.
 */
#include "game/interface/InterfaceManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/Sprite.h"
#include "game/interface/GameInterface.h"
#include "game/GameSession.h"
#include "game/interface/MenuScreens.h"
#include "platform/Exception.h"

TInterfaceManager* InterfaceManager() { return GameManager() ? GameManager()->Interface() : nullptr; }

TInterfaceManager::TInterfaceManager() {
  // Each default source asks the game manager at call time and gives null or false while there is
  // none.
  GameStateSource = [] { return GameManager() ? GameManager()->GameState() : nullptr; };
  HomeSource = [] { return GameManager() ? dynamic_cast<THomeSession*>(GameManager()->Session()) : nullptr; };
  SwitchPendingSource = [] { return GameManager() && GameManager()->PendingRequest(); };
  Terminate = [] {
    // Through the game manager, which keeps the player's profile first.
    if (GameManager())
      GameManager()->EndGame();
    else if (Root())
      Root()->Terminate();
  };
}

// The framework is freed last, after the display and the menus built on its frames. It is unhooked
// from the engine only while it is still the engine's framework.
TInterfaceManager::~TInterfaceManager() {
  display_.reset();
  if (framework_ && Engine() && Engine()->GuiFramework() == framework_.get()) Engine()->SetGuiFramework(nullptr);
  current_ = nullptr;
  for (auto& screen : screens_slots_) screen.reset();
  framework_.reset();
}

// Examples: 0.1 gives 0.04, 0 gives 0.001 and NaN gives 0.001. A frame time of zero is never
// passed on, and one long frame moves the fades by at most 0.04 s.
double TInterfaceManager::ClampFrameTime(double dt) {
  if (!std::isfinite(dt)) return 0.001;
  return std::clamp(dt, 0.001, 0.04);
}

TGuiFrame* TInterfaceManager::RequireFrame(const std::string& name) const {
  TGuiFrame* frame = framework_->FindFrame(name);
  if (!frame) throw EEngineError("TInterfaceManager: frame " + name + " not found");
  return frame;
}

void TInterfaceManager::Initialize(const std::string& fileName) {
  if (initialized_) throw EAssertionFailed("TInterfaceManager: already initialized");
  framework_ = std::make_unique<TGuiFramework>();
  framework_->LoadFromFile(fileName);
  framework_->SetFramesVisible(false);
  // Both frames are required. A missing one throws before any menu is built, and initialized_
  // stays false.
  screens_ = RequireFrame("Screens");
  waiting_ = RequireFrame("Waiting");
  framework_->SetActiveFrame("Screens");
  current_ = nullptr;
  // Array slots 0..2 are screen indices 1..3, because Screen subtracts one.
  screens_slots_[0] = std::make_unique<TMainMenu>(*this, *screens_);
  screens_slots_[1] = std::make_unique<TRideMenu>(*this, *screens_);
  screens_slots_[2] = std::make_unique<TRaceMenu>(*this, *screens_);
  cursor_ = dynamic_cast<TAbstractSprite*>(screens_->GetComponent("mouse"));
  if (!cursor_) throw EEngineError("TInterfaceManager: mouse is not a sprite");
  cursor_->SetParent(cursor_->Parent());  // drawn on top
  // The cursor follows the mouse: it must never be the control under it.
  cursor_->SetMouseTransparent(true);
  curtain_ = dynamic_cast<TAbstractSprite*>(waiting_->GetComponent("curtain"));
  wait_ = dynamic_cast<TAbstractSprite*>(waiting_->GetComponent("wait"));
  if (!curtain_ || !wait_) throw EEngineError("TInterfaceManager: curtain and wait must be sprites");
  wait_->SetVisible(false);
  framework_->OnMouseMove = [this](TGuiFramework&, TShiftState, int x, int y) { MouseMoved(x, y); };
  if (Engine()) Engine()->SetGuiFramework(framework_.get());
  initialized_ = true;
}

void TInterfaceManager::MouseMoved(int x, int y) {
  mouseKnown_ = true;
  mouseX_ = x;
  mouseY_ = y;
}

TMenuScreen* TInterfaceManager::Screen(int index) const {
  // Indices are 1-based. Indices 0 and 7 give null, and so do the empty slots 4..6.
  if (index < 1 || index > kScreenSlots) return nullptr;
  return screens_slots_[size_t(index - 1)].get();
}

TMainMenu* TInterfaceManager::MainMenu() const { return static_cast<TMainMenu*>(Screen(kMainMenu)); }

void TInterfaceManager::ShowScreen(int index) {
  TMenuScreen* next = Screen(index);
  if (!next || !screens_) return;
  screens_->SetVisible(true);
  // The old screen is hidden before the new one is shown. Asking again for the current index hides
  // that screen and then shows it again.
  if (current_) current_->Hide();
  current_ = next;
  current_->Show();
}

void TInterfaceManager::HideScreens() {
  if (current_) current_->Hide();
  current_ = nullptr;
  if (screens_) screens_->SetVisible(false);
}

void TInterfaceManager::DropDisplay() {
  if (display_) {
    // Hidden first: its frame must not stay up over the next screen, nor its listener.
    display_->Hide();
    display_.reset();
  } else {
    HideScreens();
  }
}

void TInterfaceManager::ShowMainMenu() {
  DropDisplay();
  ShowScreen(kMainMenu);
}

template <class T>
void TInterfaceManager::ShowDisplay(THumanPlayer* player) {
  // The old display is dropped before the "HUD" lookup, so a missing frame throws with no display
  // left.
  DropDisplay();
  if (!framework_) return;
  TGuiFrame* hud = RequireFrame("HUD");
  auto display = std::make_unique<T>(GameManager() ? GameManager()->GameScene() : nullptr);
  display->SetPlayer(player);
  display->Attach(*hud);
  display_ = std::move(display);
  display_->Show();
}

void TInterfaceManager::ShowRaceInterface(THumanPlayer* player) { ShowDisplay<TRaceInterface>(player); }
void TInterfaceManager::ShowRideInterface(THumanPlayer* player) { ShowDisplay<TRideInterface>(player); }
void TInterfaceManager::ShowTrialInterface(THumanPlayer* player) { ShowDisplay<TTrialInterface>(player); }

void TInterfaceManager::ShowRaceResults(const TRace& race, const TRaceResults& results) {
  if (!display_) return;
  // The race is set before the results, and the panels only slide in once both are filled.
  TResultsElement& element = display_->ShowResults();
  element.SetRace(race);
  element.SetResults(results);
  element.Present();
}

void TInterfaceManager::SetInterface(std::unique_ptr<TGameInterface> display) {
  DropDisplay();
  display_ = std::move(display);
  if (display_) display_->Show();
}

void TInterfaceManager::CloseCurtain(bool hideWait) {
  // Example: from Open the state becomes Closing and the alpha restarts at 0. From Closing the
  // fade goes on from its alpha. From Closed the state stays Closed, so the words can show at
  // once.
  const int was = curtainState_;
  if (was != Closed) curtainState_ = Closing;
  // A switch's words stay when a menu closes the same curtain after it.
  waitWords_ = !hideWait || (waitWords_ && (was == Closing || was == Closed));
  // Without a curtain only the state and the words flag change. Initialize sets curtain_ and wait_
  // together.
  if (!curtain_) return;
  // From where it stands: only an open curtain starts from clear.
  if (was == Open) curtain_->SetClrAlpha(0.0f);
  // The words (and their shadow) wait for the black: over a fading curtain they would lie on
  // whatever shows through it.
  wait_->SetClrAlpha(1.0f);
  wait_->SetVisible(waitWords_ && curtainState_ == Closed);
  waiting_->SetVisible(true);
}

void TInterfaceManager::OpenCurtain() {
  // This can be called from any state, and the fade always starts again from full opacity.
  curtainState_ = Opening;
  waitWords_ = false;  // loaded: nothing to wait for
  if (!curtain_) return;
  curtain_->SetClrAlpha(1.0f);
  wait_->SetVisible(false);
  waiting_->SetVisible(true);
}

void TInterfaceManager::ReopenCurtain() {
  if (!SwitchPending()) OpenCurtain();
}

void TInterfaceManager::Update(double dt) {
  frameTime_ = ClampFrameTime(dt);
  if (display_) display_->Update(frameTime_);
  if (screens_ && screens_->Visible()) {
    if (TMainMenu* main = MainMenu()) main->Animate();
    // Window pixels to design units; nothing while the window has no size (minimised).
    if (cursor_ && mouseKnown_ && framework_->ViewportWidth() > 0 && framework_->ViewportHeight() > 0) {
      // Example: x 400 in an 800-pixel viewport with a design width of 1024 gives a left of 512.
      cursor_->SetLeft(float(mouseX_) / float(framework_->ViewportWidth()) * framework_->Width());
      cursor_->SetTop(float(mouseY_) / float(framework_->ViewportHeight()) * framework_->Height());
    }
  }
  if (current_ && current_ != MainMenu()) current_->Animate();
  if (curtainState_ == Open || !curtain_) {
    // Without a GUI file the curtain still runs its states, so switches never wait forever.
    if (!curtain_ && curtainState_ == Closing) curtainState_ = Closed;
    if (!curtain_ && curtainState_ == Opening) curtainState_ = Open;
    return;
  }
  if (curtainState_ == Closing) {
    // At 2.5 per second a close from clear takes about 0.4 s, which is at least ten frames at the
    // 0.04 clamp.
    const float a = curtain_->ClrAlpha() + float(2.5 * frameTime_);
    curtain_->SetClrAlpha(a);
    if (a > 0.99f) {
      curtainState_ = Closed;
      wait_->SetVisible(waitWords_);
    }
  } else if (curtainState_ == Opening) {
    // At 1.8 per second an open from black takes about 0.55 s.
    curtain_->SetClrAlpha(curtain_->ClrAlpha() - float(1.8 * frameTime_));
    if (curtain_->ClrAlpha() < 0.01f) {
      curtainState_ = Open;
      // Only a finished open hides "Waiting", so the black frame stays up through the whole fade.
      waiting_->SetVisible(false);
    }
  }
}

/*
 * Builds the home-dock menu screens from named components below each screen sprite and runs them
 * each frame: keyboard navigation, the slide of the screen sprite, and screen and paint changes
 * that wait for the curtain. TMenuScreen holds the navigation list, binds the menu keys while
 * shown, and its Animate moves the sprite by SlideStep before calling the subclass's Update.
 * TMainMenu::GoToScreen records a pending screen and asks the current one to Leave; its Update
 * shows that screen once the curtain reports Closed. TDockMenu's SelectSkin and Leave also close
 * the curtain, and its Update applies the paint or ends the slide-out once it is closed, then
 * reopens it. TRideMenu and TRaceMenu put their weather or race buttons after the skin buttons and
 * refill them from the game state in OnShow, before sliding in.
 */
#include "game/interface/MenuScreens.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "engine/Root.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiFramework.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputManager.h"
#include "game/race/Cup.h"
#include "game/GameManager.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/interface/InterfaceManager.h"
#include "game/craft/PersonalWaterCraft.h"
#include "platform/Exception.h"

namespace {
// Upper bound on the numbered "skin"/"race" buttons looked up; the lookups stop at the first
// missing number, so the numbering has to be contiguous from 0.
constexpr int kMaxButtons = 10;

// A control's rectangle on the screen (design units, y down).
struct TScreenRect {
  float left, top, right, bottom;
  float MidX() const { return (left + right) / 2; }
  float MidY() const { return (top + bottom) / 2; }
};

// Axis-aligned box round the four corners, so a scaled or rotated control still compares by plain
// edges; corner 0 seeds the min/max.
TScreenRect OnScreen(const TGuiControl& c) {
  TVec2 corner[4];
  c.GetCorners(corner[0], corner[1], corner[2], corner[3]);
  TScreenRect r{corner[0].x, corner[0].y, corner[0].x, corner[0].y};
  for (const TVec2& p : corner) {
    r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

// Links 14 (right) and 15 (left) between neighbours, round the row.
void LinkRow(const std::vector<TGuiControl*>& row) {
  // A single control would link to itself, so rows shorter than two get no links.
  const size_t n = row.size();
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    // For a, b, c: right goes a to b, b to c and c back to a, and left mirrors it, so left from a
    // is c.
    row[i]->AddUserLink(GameInput::kMenuRight, row[(i + 1) % n]);
    row[(i + 1) % n]->AddUserLink(GameInput::kMenuLeft, row[i]);
  }
}
}  // namespace

// ---- Base ----------------------------------------------------------------------------------

TMenuScreen::TMenuScreen(TInterfaceManager& manager, TGuiComponent& screens, const std::string& spriteName)
    : manager_(manager) {
  // The dynamic_cast rejects a sprite that cannot be positioned, which the slide and markers need.
  TGuiComponent* sprite = screens.GetComponent(spriteName);
  screen_ = dynamic_cast<TTransformableGuiComponent*>(sprite);
  if (!screen_) throw EEngineError("TMenuScreen: " + spriteName + " has no position");
  // Hidden until a subclass's OnShow shows it.
  screen_->SetVisible(false);
}

TMenuScreen::~TMenuScreen() {
  // Root can be gone at shutdown; otherwise the input manager must not keep this listener.
  if (Root()) Root()->InputManager().UnbindListener(this);
}

template <class T>
T* TMenuScreen::FindControl(const std::string& name) const {
  // Null both when the name is missing and when it names another type, so optional controls are
  // simply skipped.
  return dynamic_cast<T*>(screen_->FindComponent(name));
}

template <class T>
T* TMenuScreen::Require(const std::string& name) const {
  TGuiComponent* c = screen_->GetComponent(name);
  T* t = dynamic_cast<T*>(c);
  // The message names the class found and the class wanted.
  if (!t) throw EEngineError("TMenuScreen: " + name + " is a " + c->ClassName() + ", not a " + T::StaticClass().Name());
  return t;
}

void TMenuScreen::MoveMarker(TTransformableGuiComponent* marker, TTransformableGuiComponent* control) {
  if (!marker || !control) return;
  marker->SetRealPosition(control->GetRealPosition());
  // Z order only compares among siblings. Worked: marker 2, control 5 gives the marker 4; marker
  // 7, control 5 gives it 5.
  if (marker->Parent() == control->Parent()) {
    const int target = control->GetZOrder();
    marker->SetZOrder(marker->GetZOrder() < target ? target - 1 : target);
  }
}

void TMenuScreen::AddControl(TGuiControl* control) {
  // Null results of FindControl are dropped, so missing buttons leave no holes in the list.
  if (control) controls_.push_back(control);
}

void TMenuScreen::Show() {
  // Clears any control still focused from the screen shown before.
  if (manager_.Framework()) manager_.Framework()->SetFocusedControl(nullptr);
  // A slide left over from an earlier showing stops; subclasses start a new one in OnShow.
  slideMode_ = SlideNone;
  OnShow();
  // After OnShow, which decides what is visible and enabled, and before DefaultFocus, which
  // depends on it.
  for (TGuiControl* c : controls_) c->SetFocused(false);
  if (TGuiControl* first = DefaultFocus()) Focus(first);
  // The keyboard works the shown screen: arrows move, Enter chooses, Esc goes back.
  if (Root())
    for (int id : {GameInput::kEscape, GameInput::kEnter, GameInput::kMenuUp, GameInput::kMenuDown,
                   GameInput::kMenuRight, GameInput::kMenuLeft})
      Root()->InputManager().BindListener(id, this);
}

void TMenuScreen::Hide() {
  // Unbinding first means no key reaches the screen while OnHide runs.
  if (Root()) Root()->InputManager().UnbindListener(this);
  OnHide();
}

void TMenuScreen::StartSlide(int mode) {
  slideMode_ = mode;
  slideProgress_ = 0.0f;
  // Without a framework the height counts as 0.
  const float height = manager_.Framework() ? manager_.Framework()->Height() : 0.0f;
  // The distance is read off the sprite's Top at this moment, so callers set Top first; other
  // modes keep the old distance.
  if (mode == SlideIn)
    slideDistance_ = screen_->Top() - height;
  else if (mode == SlideOut)
    slideDistance_ = height + screen_->PivotTop() - screen_->Top();
}

double TMenuScreen::SlideStep(double remaining, double frameTime) {
  // Long steps far from the place, short ones near it. Worked: remaining 50, frame 0.016 s gives
  // (log10(10000)+1)·0.016·133 = 10.64. Remaining 0 gives log10(0), minus infinity, which the
  // isfinite check turns into 0.1.
  const double step = (std::log10(std::max(remaining, 0.0) * 200.0) + 1.0) * frameTime * 133.0;
  return std::isfinite(step) ? std::clamp(step, 0.1, 100.0) : 0.1;
}

void TMenuScreen::Animate() {
  if (slideMode_ != SlideNone) {
    const double remaining = double(slideDistance_) - double(slideProgress_);
    // Done or overshot: the slide ends without moving.
    if (remaining <= 0.0) {
      slideMode_ = SlideNone;
    } else {
      // The last step stops exactly at the place.
      const float step = float(std::min(SlideStep(remaining, manager_.FrameTime()), remaining));
      slideProgress_ += step;
      // Y grows downward, so sliding in lowers Top and sliding out raises it.
      screen_->SetTop(screen_->Top() + (slideMode_ == SlideIn ? -step : step));
      if (slideProgress_ >= slideDistance_) slideMode_ = SlideNone;
    }
  }
  // Runs every frame, sliding or not, so the subclasses' curtain checks keep polling.
  Update();
}

void TMenuScreen::InputEvent(TInputEvent& event) { OnInputEvent(event.EventId()); }

// Null counts as unusable.
bool TMenuScreen::Usable(const TGuiControl* control) {
  return control && control->Visible() && control->Enabled();
}

TGuiControl* TMenuScreen::DefaultFocus() const {
  // The first in Navigation order wins.
  for (TGuiControl* c : Navigation())
    if (Reachable(c)) return c;
  return nullptr;
}

void TMenuScreen::Focus(TGuiControl* control) {
  // Null leaves the current focus as it is.
  if (!control) return;
  if (manager_.Framework()) manager_.Framework()->SetFocusedControl(control);
  control->SetFocused(true);
}

TGuiControl* TMenuScreen::FocusedControl() const {
  return manager_.Framework() ? manager_.Framework()->FocusedControl() : nullptr;
}

TGuiControl* TMenuScreen::NextOnScreen(const std::vector<TGuiControl*>& list, const TGuiControl& from, int eventId) const {
  // The nearest row (or column) that way first, then the control in it nearest across: down
  // from a row of paints goes to what is under it, and up from GO! to the race list beside the
  // paints' row above it.
  const TScreenRect here = OnScreen(from);
  // Lowest score wins; on a tie the control earlier in the list stays.
  TGuiControl* best = nullptr;
  float bestScore = 0.0f;
  for (TGuiControl* c : list) {
    if (c == &from || !Reachable(c)) continue;
    const TScreenRect there = OnScreen(*c);
    // along: centre distance the arrow's way; gap: empty space between the facing edges, negative
    // when they overlap; aside: centre offset across it.
    float along = 0.0f, gap = 0.0f, aside = 0.0f;
    switch (eventId) {
      case GameInput::kMenuDown:
        along = there.MidY() - here.MidY(), gap = there.top - here.bottom, aside = there.MidX() - here.MidX();
        break;
      case GameInput::kMenuUp:
        along = here.MidY() - there.MidY(), gap = here.top - there.bottom, aside = there.MidX() - here.MidX();
        break;
      case GameInput::kMenuRight:
        along = there.MidX() - here.MidX(), gap = there.left - here.right, aside = there.MidY() - here.MidY();
        break;
      case GameInput::kMenuLeft:
        along = here.MidX() - there.MidX(), gap = here.left - there.right, aside = there.MidY() - here.MidY();
        break;
      default:
        // Any other event has no direction, so nothing is chosen.
        return nullptr;
    }
    // The centre must lie more than one unit that way; the negated form also drops NaN.
    if (!(along > 1.0f)) continue;  // level with it, or the other way
    // Worked: gap 10 with 40 aside scores 10 + 10 = 20 and beats gap 30 with 0 aside; overlapping
    // boxes count their gap as 0.
    const float score = std::max(gap, 0.0f) + 0.25f * std::fabs(aside);
    if (!best || score < bestScore) best = c, bestScore = score;
  }
  return best;
}

void TMenuScreen::OnInputEvent(int eventId) {
  const std::vector<TGuiControl*>& list = Navigation();
  const int n = int(list.size());
  TGuiControl* focused = FocusedControl();
  const auto at = std::find(list.begin(), list.end(), focused);
  // A focused control that became unreachable counts as nothing focused.
  const bool onList = at != list.end() && Reachable(focused);
  const bool back = eventId == GameInput::kMenuUp || eventId == GameInput::kMenuLeft;
  const bool forth = eventId == GameInput::kMenuDown || eventId == GameInput::kMenuRight;
  if ((back || forth) && !onList) {
    // Nothing to move from: the first press shows where the keyboard is.
    Focus(DefaultFocus());
  } else if (back || forth) {
    // An explicit link wins over screen geometry.
    if (TGuiControl* link = focused->GetUserLink(eventId)) {
      // Unreachable links are walked past, at most n hops, so a loop of unreachable links cannot
      // spin forever.
      for (int hops = 0; link && hops < n && !Reachable(link); ++hops) link = link->GetUserLink(eventId);
      // When the chain ends unreachable the focus stays; geometry is not tried then.
      if (Reachable(link)) Focus(link);
    } else if (TGuiControl* next = NextOnScreen(list, *focused, eventId)) {
      Focus(next);
    } else {
      // Nothing that way on the screen: on along the list, round it.
      int i = int(at - list.begin());
      for (int k = 0; k < n; ++k) {
        i = (i + (back ? n - 1 : 1)) % n;
        if (Reachable(list[size_t(i)])) break;
      }
      Focus(list[size_t(i)]);
    }
  } else if (eventId == GameInput::kEnter && onList && Usable(focused)) {
    // Reachable but disabled controls, such as locked paints, ignore Enter.
    focused->DoClick();
  }
  // Every event reaches KeyEvent, including arrows already handled above.
  KeyEvent(eventId);
}

// ---- Main menu -----------------------------------------------------------------------------

TMainMenu::TMainMenu(TInterfaceManager& manager, TGuiComponent& screens) : TMenuScreen(manager, screens, "Main") {
  // One handler for every main-menu button; Click tells them apart by name.
  const auto click = [this](TGuiControl& c) { Click(c); };
  for (const char* name : {"freeride", "race", "yacht", "achievements"}) {
    TGuiControl* c = FindControl<TGuiControl>(name);
    if (!c) continue;
    c->OnClick = click;
    AddControl(c);
  }
  // May be null: OnShow checks it before enabling it.
  yacht_ = FindControl<TGuiControl>("yacht");
  yachtCaption_ = Require<TAbstractSprite>("yacht_caption");
  raceCaption_ = Require<TAbstractSprite>("race_caption");
  exit_ = Require<TAbstractSprite>("Exit");
  exitDialog_ = Require<TAbstractSprite>("ExitDialog");
  // EXIT ends the column, as on the screen.
  if ((exitButton_ = dynamic_cast<TGuiControl*>(exit_->FindComponent("exito")))) {
    exitButton_->OnClick = click;
    AddControl(exitButton_);
  }
  // Listed YES then NO, which is also the dialog's navigation order.
  for (const char* name : {"exit_yes", "exit_no"})
    if (auto* c = dynamic_cast<TGuiControl*>(exitDialog_->FindComponent(name))) {
      c->OnClick = click;
      dialogControls_.push_back(c);
    }
  exitNo_ = dynamic_cast<TGuiControl*>(exitDialog_->FindComponent("exit_no"));
  // YES and NO link to each other both ways.
  LinkRow(dialogControls_);
}

const std::vector<TGuiControl*>& TMainMenu::Navigation() const {
  // The dialog takes over navigation while it is visible, so the main buttons cannot be reached
  // behind it.
  return exitDialog_->Visible() ? dialogControls_ : Controls();
}

TGuiControl* TMainMenu::DefaultFocus() const {
  // Each visibility branch only returns its own choice; an unreachable one falls through to the
  // base.
  if (exitDialog_->Visible() && Reachable(exitNo_)) return exitNo_;
  if (!exitDialog_->Visible() && Reachable(lastChosen_)) return lastChosen_;
  return TMenuScreen::DefaultFocus();
}

void TMainMenu::AskExit() {
  exitDialog_->SetVisible(true);
  Focus(DefaultFocus());
}

void TMainMenu::DropExitQuestion() {
  exitDialog_->SetVisible(false);
  Focus(Reachable(exitButton_) ? exitButton_ : DefaultFocus());
}

void TMainMenu::KeyEvent(int eventId) {
  // Esc asks whether to leave, and asked again takes the question back.
  if (eventId != GameInput::kEscape || pending_ != 0) return;
  if (exitDialog_->Visible())
    DropExitQuestion();
  else
    AskExit();
}

void TMainMenu::OnShow() {
  screen_->SetVisible(true);
  exit_->SetVisible(true);
  exitDialog_->SetVisible(false);
  // Without a game state the yacht stays disabled.
  const bool all = manager_.GameState() && manager_.GameState()->AllQualified();
  if (yacht_) yacht_->SetEnabled(all);
  // The caption dims with the button.
  yachtCaption_->SetClrAlpha(all ? 0.8f : 0.3f);
}

void TMainMenu::Click(TGuiControl& control) {
  const std::string& name = control.Name();
  if (name == "freeride" || name == "race") {
    // Back from that menu, the keyboard is where it left.
    lastChosen_ = &control;
    GoToScreen(name == "race" ? TInterfaceManager::kRaceMenu : TInterfaceManager::kRideMenu);
  } else if (name == "exito") {
    AskExit();
  } else if (name == "exit_yes") {
    // Terminate is checked first, as it may be empty.
    if (manager_.Terminate) manager_.Terminate();
  } else if (name == "exit_no") {
    DropExitQuestion();
  } else if (name == "achievements") {
    GoToScreen(4);
  }
}

void TMainMenu::GoToScreen(int screen) {
  // No screen there: nothing to leave for, and nothing may wait for a curtain.
  if (!manager_.Screen(screen)) return;
  // Update waits for this until the curtain is closed.
  pending_ = screen;
  // Dock menus start their slide-out and curtain here.
  if (manager_.CurrentScreen()) manager_.CurrentScreen()->Leave();
  // Only the ride and race menus get the curtain closed from here.
  if (screen == TInterfaceManager::kRideMenu || screen == TInterfaceManager::kRaceMenu) manager_.CloseCurtain(true);
}

void TMainMenu::Update() {
  // Nothing pending, or the curtain not yet fully closed: wait another frame.
  if (pending_ == 0 || manager_.CurtainState() != TInterfaceManager::Closed) return;
  // Clearing pending_ afterwards makes the switch happen once and frees Esc again.
  manager_.ReopenCurtain();
  manager_.ShowScreen(pending_);
  pending_ = 0;
}

// ---- Dock menus ----------------------------------------------------------------------------

TDockMenu::TDockMenu(TInterfaceManager& manager, TGuiComponent& screens, const std::string& spriteName, int dock)
    : TMenuScreen(manager, screens, spriteName), dock_(dock) {
  for (int i = 0; i < kMaxButtons; ++i) {
    auto* button = FindControl<TGuiButton>("skin" + std::to_string(i));
    if (!button) break;
    // The static_cast holds because FindControl<TGuiButton> returned the button.
    button->OnClick = [this](TGuiControl& c) { SelectSkin(static_cast<TGuiButton&>(c)); };
    skinButtons_.push_back(button);
    // Skins get the focus ring; the ride menu adds its weather buttons.
    ringed_.push_back(button);
  }
  skinActive_ = Require<TTransformableGuiComponent>("skin_active");
  paintLabel_ = FindControl<TTextSprite>("paint_label");
  // The label's first line is kept as the text to fall back to.
  if (paintLabel_ && !paintLabel_->Lines().empty()) paintLabelText_ = paintLabel_->Lines().front();
  if ((focusRing_ = FindControl<TAbstractSprite>("focus_ring"))) {
    // It lies over the control it marks: the mouse must reach that control through it.
    focusRing_->SetMouseTransparent(true);
    focusRing_->SetVisible(false);
  }
}

std::string TDockMenu::LockedSkinHint(int skinIndex) const {
  TGameState* state = manager_.GameState();
  // Skin k belongs to race k − 1: skin 2 points to race 1's title; skin 0 or a number past the
  // races gets "Locked".
  if (state && skinIndex >= 1 && skinIndex <= state->Cup().RaceCount())
    return "Qualify in " + state->Cup().GetRace(skinIndex - 1).title + " to unlock";
  return "Locked";
}

bool TDockMenu::Reachable(const TGuiControl* control) const {
  if (TMenuScreen::Reachable(control)) return true;
  // Locked paints count when visible and tagged with a skin, and only skin buttons qualify.
  if (!control || !control->Visible() || !control->ObjectTag()) return false;
  return std::find(skinButtons_.begin(), skinButtons_.end(), control) != skinButtons_.end();
}

TGuiControl* TDockMenu::DefaultFocus() const {
  // Falls back to the base when the current paint's button is missing or hidden.
  return Reachable(currentSkinButton_) ? currentSkinButton_ : TMenuScreen::DefaultFocus();
}

void TDockMenu::UpdatePaintHint() {
  if (!paintLabel_) return;
  // The mouse over a paint focuses it too.
  const TGuiControl* focused = FocusedControl();
  // Reset to the default each frame, so the hint goes once the focus leaves the locked paint.
  std::string text = paintLabelText_;
  for (const TGuiButton* b : skinButtons_)
    if (b == focused && b->Visible() && !b->Enabled() && b->ObjectTag()) text = LockedSkinHint(b->Tag());
  // Text is set only when it differs, not every frame.
  if (paintLabel_->Lines().empty() || paintLabel_->Lines().front() != text) paintLabel_->SetText(text);
}

void TDockMenu::UpdateFocusRing() {
  if (!focusRing_) return;
  TGuiControl* focused = FocusedControl();
  // Only controls in ringed_ get the ring; the dynamic_cast yields null for controls that cannot
  // be positioned.
  auto* target = std::find(ringed_.begin(), ringed_.end(), focused) != ringed_.end()
                     ? dynamic_cast<TTransformableGuiComponent*>(focused)
                     : nullptr;
  focusRing_->SetVisible(target && target->Visible());
  if (!focusRing_->Visible()) return;
  // A few units round the control, whatever its size.
  constexpr float kMargin = 3.0f;
  // Worked: a 40×20 control gets a 46×26 ring with its pivot moved by 3, so at the control's
  // position the ring reaches 3 units past every edge.
  const TVec2 size{target->Width() + 2 * kMargin, target->Height() + 2 * kMargin};
  const TVec2 pivot{target->PivotLeft() + kMargin, target->PivotTop() + kMargin};
  // Size, pivot and position change only when they differ.
  if (focusRing_->Width() != size.x || focusRing_->Height() != size.y) focusRing_->SetSize(size);
  if (focusRing_->PivotLeft() != pivot.x || focusRing_->PivotTop() != pivot.y) focusRing_->SetPivot(pivot);
  const TVec2 at = target->GetRealPosition(), ringAt = focusRing_->GetRealPosition();
  if (at.x != ringAt.x || at.y != ringAt.y) focusRing_->SetRealPosition(at);
}

void TDockMenu::ShowDock() {
  THomeSession* home = manager_.Home();
  if (home) home->ShowDock(dock_);
  TGameState* state = manager_.GameState();
  // A dock number past the state's crafts, or the home's docks, leaves entry_ or craft_ null, and
  // every skin button is then hidden.
  entry_ = state && dock_ < state->CraftCount() ? &state->GetCraft(dock_) : nullptr;
  craft_ = home && dock_ < home->DockCount() ? &home->Dock(dock_).WaterCraft() : nullptr;
  currentSkinButton_ = nullptr;
  for (size_t i = 0; i < skinButtons_.size(); ++i) {
    TGuiButton& b = *skinButtons_[i];
    // Buttons past the entry's skin count are hidden, untagged and disabled.
    if (entry_ && int(i) < entry_->SkinCount()) {
      TCraftSkin& skin = entry_->GetSkin(int(i));
      b.SetVisible(true);
      // The object tag points at the entry's skin; SelectSkin and Reachable read it back.
      b.SetObjectTag(&skin);
      b.SetTag(int(i));
      b.SetNormalFrame(skin.thumbnailFrame);
      b.SetFocusedFrame(skin.focusedThumbnailFrame);
      b.SetDisabledFrame(kDisabledFrame);
      // Locked skins stay disabled yet keyboard-reachable through Reachable.
      b.SetEnabled(skin.unlocked);
      if (&skin == &entry_->CurrentSkin()) currentSkinButton_ = &b;
    } else {
      b.SetVisible(false);
      b.SetObjectTag(nullptr);
      b.SetNormalFrame(kDisabledFrame);
      b.SetDisabledFrame(kDisabledFrame);
      b.SetEnabled(false);
    }
    // Refreshes the button's look after the frame and state changes.
    b.StateChanged();
  }
  // With no current paint button, MoveMarker does nothing.
  MoveMarker(skinActive_, currentSkinButton_);
}

void TDockMenu::SlideIn() {
  screen_->SetVisible(true);
  const float height = manager_.Framework() ? manager_.Framework()->Height() : 0.0f;
  screen_->SetTop(screen_->Top() + height);
  StartSlide(TMenuScreen::SlideIn);
}

void TDockMenu::SelectSkin(TGuiButton& button) {
  auto* skin = static_cast<TCraftSkin*>(button.ObjectTag());
  // Clicks on hidden or locked paints do nothing.
  if (!skin || !entry_ || !skin->unlocked) return;
  // The marker moves at once; the craft changes later, behind the curtain.
  MoveMarker(skinActive_, &button);
  currentSkinButton_ = &button;
  // The paint it has, with no change on the way: nothing to do. With one on the way, this
  // choice replaces it behind the same curtain.
  if (skin == &entry_->CurrentSkin() && !pendingSkin_) return;
  pendingSkin_ = skin;
  // Update applies the paint once the curtain is closed.
  manager_.CloseCurtain(true);
}

void TDockMenu::ApplyPendingSkin() {
  if (!pendingSkin_) return;
  // The catalogue entry first, then the dock craft by name; either may be missing.
  if (entry_) entry_->SelectSkin(pendingSkin_);
  if (craft_) craft_->UseSkinByName(pendingSkin_->name);
  pendingSkin_ = nullptr;
}

void TDockMenu::OnHide() {
  // A session switch may take the dock away before the curtain let the change through: the
  // choice still holds for what comes next.
  ApplyPendingSkin();
  screen_->SetVisible(false);
}

void TDockMenu::KeyEvent(int eventId) {
  // Esc goes back to the main menu, which stays under this one.
  if (eventId != GameInput::kEscape || SlideMode() == SlideOut) return;
  // Only when the main menu has no change waiting; going there makes this screen Leave.
  if (TMainMenu* main = manager_.MainMenu(); main && main->PendingScreen() == 0)
    main->GoToScreen(TInterfaceManager::kMainMenu);
}

void TDockMenu::Leave() {
  // Update ends the leave once the curtain is closed.
  StartSlide(SlideOut);
  manager_.CloseCurtain(true);
}

void TDockMenu::Update() {
  UpdatePaintHint();
  UpdateFocusRing();
  // Both checks may hold in one frame; each reopens the curtain.
  if (pendingSkin_ && manager_.CurtainState() == TInterfaceManager::Closed) {
    ApplyPendingSkin();
    manager_.ReopenCurtain();
  }
  if (SlideMode() == SlideOut && manager_.CurtainState() == TInterfaceManager::Closed) {
    // The base Leave stops the slide, so this happens once.
    TMenuScreen::Leave();
    manager_.ReopenCurtain();
  }
}

// ---- Ride menu -----------------------------------------------------------------------------

TRideMenu::TRideMenu(TInterfaceManager& manager, TGuiComponent& screens) : TDockMenu(manager, screens, "Freeride", 0) {
  // Paints wrap left and right along their row.
  LinkRow(std::vector<TGuiControl*>(skinButtons_.begin(), skinButtons_.end()));
  // Paints come first in the navigation list, then weather, then ride.
  for (TGuiButton* b : skinButtons_) AddControl(b);
  for (int i = 1; i <= 3; ++i) {
    auto* b = FindControl<TGuiControl>("weather_" + std::to_string(i));
    if (!b) continue;
    b->OnClick = [this](TGuiControl& c) { SelectWeather(c); };
    // The tag is the day-time number that SelectWeather stores.
    b->SetTag(i);
    weatherButtons_.push_back(b);
    AddControl(b);
  }
  LinkRow(weatherButtons_);
  if (auto* ride = FindControl<TGuiControl>("ride")) {
    ride->OnClick = [this](TGuiControl& c) {
      if (c.Name() == "ride" && manager_.Home()) manager_.Home()->StartRide();
    };
    AddControl(ride);
  }
  weatherActive_ = Require<TTransformableGuiComponent>("weather_active");
  // The focus ring marks weather buttons as well as paints.
  ringed_.insert(ringed_.end(), weatherButtons_.begin(), weatherButtons_.end());
  Require<TAbstractSprite>("newpainting")->SetVisible(false);
}

void TRideMenu::OnShow() {
  ShowDock();
  // Without a game state, day time 1 is marked.
  const int dayTime = manager_.GameState() ? manager_.GameState()->RunState().dayTime : 1;
  for (TGuiControl* b : weatherButtons_)
    if (b->Tag() == dayTime) SelectWeather(*b);
  SlideIn();
}

void TRideMenu::SelectWeather(TGuiControl& button) {
  MoveMarker(weatherActive_, &button);
  // The tag only goes 1 to 3, so it fits the byte.
  if (manager_.Home()) manager_.Home()->chosenDayTime = uint8_t(button.Tag());
}

// ---- Race menu -----------------------------------------------------------------------------

TRaceMenu::TRaceMenu(TInterfaceManager& manager, TGuiComponent& screens) : TDockMenu(manager, screens, "Race", 1) {
  for (int i = 0; i < kMaxButtons; ++i) {
    auto* b = FindControl<TGuiTextButton>("race" + std::to_string(i));
    if (!b) break;
    // Each race button must have its lock sprite.
    raceLocks_.push_back(Require<TAbstractSprite>("race_lock" + std::to_string(i)));
    b->OnClick = [this](TGuiControl& c) { SelectRace(static_cast<TGuiTextButton&>(c)); };
    raceButtons_.push_back(b);
  }
  // A button for every race and a race for every button: the rest are left out.
  if (TGameState* state = manager_.GameState()) {
    const size_t races = size_t(state->Cup().RaceCount());
    if (races != raceButtons_.size())
      ConsoleLog("Warning", "The race menu has " + std::to_string(raceButtons_.size()) + " race buttons for " +
                                std::to_string(races) + " races");
    // Worked: 8 buttons and 6 races hide and drop buttons 6 and 7; with more races than buttons
    // the extra races get none. Without a game state here nothing is trimmed.
    for (size_t i = races; i < raceButtons_.size(); ++i) {
      raceButtons_[i]->SetVisible(false);
      raceLocks_[i]->SetVisible(false);
    }
    raceButtons_.resize(std::min(races, raceButtons_.size()));
    raceLocks_.resize(raceButtons_.size());
  }
  raceActive_ = Require<TTransformableGuiComponent>("race_active");
  track_ = Require<TFrameSprite>("track");
  for (int i = 0; i < 3; ++i) {
    stars_[i] = Require<TAbstractSprite>("star" + std::to_string(i));
    weather_[i] = Require<TAbstractSprite>("weather" + std::to_string(i));
    // Tags 1 to 3 are compared with the race's day time in Refresh.
    weather_[i]->SetTag(i + 1);
  }
  infoRace_ = Require<TTextSprite>("info_race");
  infoReward_ = Require<TTextSprite>("info_reward");
  // The keyboard's way through, in the screen's order: the paints along their row, the races
  // down the list, then go.
  LinkRow(std::vector<TGuiControl*>(skinButtons_.begin(), skinButtons_.end()));
  for (TGuiButton* b : skinButtons_) AddControl(b);
  for (TGuiTextButton* b : raceButtons_) AddControl(b);
  if (auto* go = FindControl<TGuiControl>("go")) {
    go->OnClick = [this](TGuiControl& c) {
      if (c.Name() == "go" && selected_ && manager_.Home()) manager_.Home()->StartRace(*selected_);
    };
    AddControl(go);
  }
}

void TRaceMenu::OnShow() {
  ShowDock();
  TGameState* state = manager_.GameState();
  // Without a game state every race button is hidden.
  const int races = state ? state->Cup().RaceCount() : 0;
  for (size_t i = 0; i < raceButtons_.size(); ++i) {
    TGuiTextButton& b = *raceButtons_[i];
    if (int(i) >= races) {
      b.SetVisible(false);
      raceLocks_[i]->SetVisible(false);
      continue;
    }
    // state is non-null here, since races > 0.
    TRace& race = state->Cup().GetRace(int(i));
    b.SetText(race.title);
    b.SetEnabled(!race.locked);
    b.SetObjectTag(&race);
    b.SetTag(int(i));
    b.StateChanged();
    // The lock shows exactly when the race is disabled.
    raceLocks_[i]->SetVisible(race.locked);
  }
  // A race chosen before stays chosen across showings.
  if (selected_)
    Refresh();
  else if (!raceButtons_.empty() && races > 0)
    SelectRace(*raceButtons_.front());
  SlideIn();
}

void TRaceMenu::SelectRace(TGuiTextButton& button) {
  auto* race = static_cast<TRace*>(button.ObjectTag());
  if (!race) return;
  selected_ = race;
  MoveMarker(raceActive_, &button);
  Refresh();
}

std::string TRaceMenu::RewardText(const TRace& race) {
  // For an unqualified race with id up to 5, a place of 0 or less reads "Win"; place 2 reads "top
  // 3".
  if (!race.Qualified() && race.id <= 5)
    return race.qualifyingPlace <= 0
               ? "Win to unlock next race!"
               : "Finish in the top " + std::to_string(race.qualifyingPlace + 1) + " to unlock next race!";
  const int stars = race.Stars();
  // From 3 stars on, there is no next target.
  if (stars >= 3) return "Track ownage!";
  return "Target time for next star: " + FormatRaceTime(race.TargetTime(stars));
}

void TRaceMenu::Refresh() {
  if (!selected_) return;
  TRace& race = *selected_;
  track_->SetActiveFrame(race.frame);
  const int stars = race.Stars();
  for (int i = 0; i < 3; ++i) {
    // Shows as many stars as the race has, up to three.
    stars_[i]->SetVisible(i < stars);
    // A random day time lights all three weather icons.
    const bool lit = race.HasRandomDayTime() || weather_[i]->Tag() == race.dayTime;
    weather_[i]->SetClrAlpha(lit ? 1.0f : 0.3f);
  }
  infoRace_->ClearLines();
  // A best time of 0 or less means not raced yet.
  infoRace_->AddLine(race.bestTime > 0.0f ? FormatRaceTime(race.bestTime) : "N/A");
  infoRace_->AddLine(std::to_string(race.laps));
  infoReward_->SetText(RewardText(race));
}

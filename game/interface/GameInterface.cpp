/*
 * Keeps the in-game display of a session: the base class owns its elements and effects, shows
 * them, and advances them once per frame. Effects that leave the list while an update walks it are
 * parked until the walk ends. The listening display registers with the event manager while shown
 * and binds every added element to the HUD frame. The race display sends checkpoint events and
 * notices to its race, turbo and checkpoint elements. The race, ride and trial displays need
 * SetPlayer before Attach, which throws when no player is set.
 */
#include "game/interface/GameInterface.h"

#include <algorithm>

#include "engine/gui/GuiComponent.h"
#include "game/GameManager.h"
#include "game/GameSession.h"
#include "game/race/RaceView.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

// ---- Base ----------------------------------------------------------------------------------

TGameInterface::~TGameInterface() {
  // Effects first: they point at sprites and elements' state, never the other way round.
  StopEffects();
  // Freeing the elements runs their destructors; the checkpoint element, for one, takes its arrows
  // out of the scene there.
  elements_.clear();
}

void TGameInterface::SetPlayer(THumanPlayer* player) {
  ENGINE_ASSERT(player != nullptr);
  player_ = player;
}

IRaceView* TGameInterface::RaceView() const {
  // A handed view wins. Otherwise the session is cast, and a session that is not an IRaceView
  // gives null, which the elements check before reading.
  if (raceView_) return raceView_;
  return GameManager() ? dynamic_cast<IRaceView*>(GameManager()->Session()) : nullptr;
}

// The base keeps no pointer to the component: hud_ stays null unless a subclass sets it.
void TGameInterface::Attach(TGuiComponent& component) { TGuiComponent::RestoreImplicitVisibility(component); }

void TGameInterface::Show() {
  visible_ = true;
  for (auto& element : elements_) element->Show();
}

// Only the flag: the elements are not told, and hiding the HUD frame is left to the subclasses.
void TGameInterface::Hide() { visible_ = false; }

void TGameInterface::Clear() {
  // Virtual call, so a listening display also hides its frame and stops listening before its
  // elements go.
  Hide();
  StopEffects();
  elements_.clear();
}

void TGameInterface::StopEffects() {
  // The sprites are the GUI's and outlive this display: only a stop gives back what an effect
  // changed (a pulse's colour), else the next display would find them tinted. Out of the list
  // first, so a stop that removes its effect finds nothing to move; the latest first, as a pulse
  // started over another on the same sprite saved that one's tint as its colour.
  std::vector<std::unique_ptr<TInterfaceEffect>> effects;
  effects.swap(effects_);
  for (auto it = effects.rbegin(); it != effects.rend(); ++it) (*it)->Stop();
  effects.clear();
  // Also frees effects that earlier left the list and were parked in removed_.
  removed_.clear();
}

void TGameInterface::RemoveEffect(TInterfaceEffect* effect) {
  // Searched by pointer. An effect that is no longer in the list, including one taken out by
  // StopEffects' swap, is ignored, so a second call does nothing.
  const auto it = std::find_if(effects_.begin(), effects_.end(), [effect](const auto& e) { return e.get() == effect; });
  if (it == effects_.end()) return;
  // Parked rather than freed: the caller is usually the effect's own Stop running inside Advance,
  // and freeing it there would destroy the object whose method is running.
  removed_.push_back(std::move(*it));
  effects_.erase(it);
  if (updating_ == 0) FreeRemoved();
}

void TGameInterface::FreeRemoved() { removed_.clear(); }

void TGameInterface::Update(double dt) {
  // The size is read again at each step, so an element appended during the loop is updated in this
  // same pass.
  for (size_t i = 0; i < elements_.size(); ++i) elements_[i]->Update(dt);
  // While this is positive, RemoveEffect parks effects instead of freeing them. It is a count, so
  // a nested Update leaves it positive for the outer loop.
  ++updating_;
  try {
    // An effect that removes itself leaves its place to the next one: look at the same index.
    for (size_t i = 0; i < effects_.size();) {
      TInterfaceEffect* effect = effects_[i].get();
      effect->Advance(dt);
      // For example, with A, B, C, when B removes itself at index 1 the list becomes A, C.
      // effects_[1] is then C, not B, so i stays 1 and C is advanced next.
      if (i < effects_.size() && effects_[i].get() == effect) ++i;
    }
  } catch (...) {
    // Without this, the count would stay positive after a throw, and no later removal would ever
    // free its effect.
    --updating_;
    FreeRemoved();
    throw;
  }
  --updating_;
  FreeRemoved();
}

TResultsElement& TGameInterface::ShowResults() {
  // In a listening display, the results element added below is bound to hud_ through ElementAdded,
  // after Clear has freed everything else.
  Clear();
  if (hud_) {
    // Clear's Hide hid the frame in the listening and trial displays, so it is shown again here.
    TGuiComponent::RestoreImplicitVisibility(*hud_);
    hud_->SetVisible(true);
  }
  return AddElement<TResultsElement>();
}

// ---- Displays that listen ----------------------------------------------------------------

namespace {
// The element bound to hud, which must be there.
void AttachToHud(TInterfaceElement& element, TGuiComponent* hud) {
  ENGINE_ASSERT(hud != nullptr);
  element.Attach(*hud);
}

// Throws rather than asserting, so Attach stops before any element is made.
void RequirePlayer(const TGameInterface& display, const char* message) {
  if (!display.Player()) throw EAssertionFailed(message);
}
}  // namespace

TListeningInterface::~TListeningInterface() {
  // Removes only if still registered, and only if an event manager can still be found.
  if (listening_ && Events()) Events()->RemoveRaceListener(this);
}

TEventManager* TListeningInterface::Events() const {
  if (events_) return events_;
  return GameManager() ? GameManager()->Events() : nullptr;
}

// Every element is bound as soon as it is added, so hud_ must be set before the first AddElement.
// Attach below does this before it adds the notice element.
void TListeningInterface::ElementAdded(TInterfaceElement& element) { AttachToHud(element, hud_); }

void TListeningInterface::Attach(TGuiComponent& component) {
  TGameInterface::Attach(component);
  hud_ = &component;
  notice_ = &AddElement<TNoticeElement>();
}

void TListeningInterface::Show() {
  TGameInterface::Show();
  if (hud_) hud_->SetVisible(true);
  // The flag keeps a repeated Show from registering twice. With no event manager, the display
  // stays unregistered and a later Show tries again.
  if (!listening_ && Events()) {
    Events()->AddRaceListener(this);
    listening_ = true;
  }
}

void TListeningInterface::Hide() {
  TGameInterface::Hide();
  if (hud_) hud_->SetVisible(false);
  if (listening_ && Events()) Events()->RemoveRaceListener(this);
  // Cleared even when no manager is found, so the destructor does not try again.
  listening_ = false;
}

void TListeningInterface::Clear() {
  TGameInterface::Clear();
  // It pointed into the elements that Clear has just freed.
  notice_ = nullptr;
}

void TListeningInterface::Notice(int code) {
  // Only the back-on-water notice is handled here; any other code is ignored.
  if (code == kNoticeBackOnWater && notice_) notice_->Say(TNoticeElement::kBackOnWater);
}

// ---- Race ----------------------------------------------------------------------------------

void TRaceInterface::Attach(TGuiComponent& component) {
  RequirePlayer(*this, "RaceInterface: Must know player before init");
  TListeningInterface::Attach(component);
  // The order of these calls is the update order. The kept pointers point into elements_ and are
  // reset by Clear.
  AddElement<TTachoElement>();
  AddElement<THandlesElement>();
  turbo_ = &AddElement<TTurboElement>();
  race_ = &AddElement<TRaceElement>();
  checkpoint_ = &AddElement<TCheckpointElement>();
}

void TRaceInterface::Clear() {
  TListeningInterface::Clear();
  race_ = nullptr;
  turbo_ = nullptr;
  checkpoint_ = nullptr;
}

void TRaceInterface::CountdownStarted() {
  auto& countdown = AddEffect<TCountdownEffect>();
  // When this is null, the effect looks up the session again at each frame.
  countdown.SetRaceView(RaceView());
  // Without a HUD no sprites are bound, and the effect still runs until the countdown state ends.
  if (hud_) countdown.Bind(*hud_);
  countdown.Start();
}

void TRaceInterface::CheckpointPassed(int index, bool) {
  // The clean flag is not used.
  if (race_) race_->UpdateLoss();
  if (checkpoint_) checkpoint_->UpdateTarget(index);
}

void TRaceInterface::Notice(int code) {
  switch (code) {
    case kNoticeTurboFired:
    case kNoticeTurboGained:
    case kNoticeTurboNotReady:
      if (turbo_) turbo_->Notice(code);
      break;
    case kNoticeLapCompleted:
      if (race_) race_->LapPulse();
      break;
    case kNoticePlaceGained:
    case kNoticePlaceLost:
      if (race_) race_->PlacePulse(code == kNoticePlaceGained);
      break;
    default:
      TListeningInterface::Notice(code);
      break;
  }
}

// ---- Ride ----------------------------------------------------------------------------------

void TRideInterface::Attach(TGuiComponent& component) {
  // No turbo, race or checkpoint elements here, so only back-on-water notices show.
  RequirePlayer(*this, "RideInterface: Must know player before init");
  TListeningInterface::Attach(component);
  AddElement<TTachoElement>();
  AddElement<THandlesElement>();
}

// ---- Trial ---------------------------------------------------------------------------------

void TTrialInterface::Attach(TGuiComponent& component) {
  // The base ElementAdded does nothing, so each element is bound to the component explicitly right
  // after it is added.
  TGameInterface::Attach(component);
  RequirePlayer(*this, "TrialInterface: Must know player before init");
  hud_ = &component;
  AddElement<TTachoElement>().Attach(component);
  AddElement<THandlesElement>().Attach(component);
  checkpoint_ = &AddElement<TCheckpointElement>();
  checkpoint_->Attach(component);
}

void TTrialInterface::Show() {
  TGameInterface::Show();
  // A trial display does not listen to events: Show and Hide only touch the frame.
  if (hud_) hud_->SetVisible(true);
}

void TTrialInterface::Hide() {
  TGameInterface::Hide();
  if (hud_) hud_->SetVisible(false);
}

void TTrialInterface::Clear() {
  TGameInterface::Clear();
  checkpoint_ = nullptr;
}

/*
 * Drives timed effects on HUD sprites and components. The base class keeps a running flag and the
 * elapsed time. Advance adds the frame time, calls the subclass's Animate while the effect runs,
 * and stops the effect when Animate returns false. Stop runs OnStop to give back what the effect
 * changed and, for auto-removed effects, hands the effect back to its display. The countdown sets
 * its sprites' alpha from the race view's remaining time, the highlight blends a sprite's colour
 * out and back, and the slide eases a component between two positions.
 */
#include "game/interface/InterfaceEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/Sprite.h"
#include "game/interface/GameInterface.h"
#include "game/GameManager.h"
#include "game/GameSession.h"
#include "game/race/RaceView.h"
#include "platform/Assert.h"

// ---- Base ----------------------------------------------------------------------------------

void TInterfaceEffect::Start() {
  // The reset lets a kept, non-auto-removed effect, such as the race element's highlights, run
  // again from 0.
  time_ = 0.0;
  // Running only once started: an effect whose start failed has nothing to give back at a stop.
  OnStart();
  running_ = true;
}

void TInterfaceEffect::Stop() {
  // A second Stop does nothing, so OnStop's restore happens once.
  if (!running_) return;
  running_ = false;
  OnStop();
  // Outside the display's Update, RemoveEffect frees the effect before this call returns, so
  // nothing after it may touch the effect.
  if (autoRemove_) display_.RemoveEffect(this);
}

bool TInterfaceEffect::Advance(double dt) {
  // Time counts even when the effect is not running.
  time_ += dt;
  if (!running_) return true;
  const bool goesOn = Animate(dt);
  // goesOn is a local, so returning it reads nothing of an effect that Stop may have freed.
  if (!goesOn) Stop();
  return goesOn;
}

// ---- Countdown -----------------------------------------------------------------------------

void TCountdownEffect::Bind(TGuiComponent& hud) {
  countdown_ = hud.GetComponent("countdown");
  for (int i = 0; i < 3; ++i)
    digits_[i] = dynamic_cast<TAbstractSprite*>(hud.GetComponent("countdown_" + std::to_string(3 - i)));
  go_ = dynamic_cast<TAbstractSprite*>(hud.GetComponent("countdown_0"));
}

double TCountdownEffect::DigitAlpha(int i, double e) {
  const double start = kWindows[i][0], end = kWindows[i][1];
  // For example, digit 1 has the window 1.4..2.6; at e = 2.0 the ratio is 0.5 and the alpha is
  // sin(1.57), about 1. The windows overlap by 0.1 s, so two digits can show at once.
  if (e < start || e > end) return -1.0;
  return std::sin(3.14 * (e - start) / (end - start));
}

double TCountdownEffect::GoAlpha(double left) {
  // Shown in the last 0.75 s. At left = 0.375 the alpha is sin(1.57), about 1; at left = 0 it is
  // sin(3.14), near 0.
  if (left >= 0.75) return -1.0;
  return std::sin(3.14 * (1.0 - left / 0.75));
}

IRaceView* TCountdownEffect::View() const {
  if (view_) return view_;
  return GameManager() ? dynamic_cast<IRaceView*>(GameManager()->Session()) : nullptr;
}

void TCountdownEffect::OnStart() {
  if (countdown_) countdown_->SetVisible(true);
}

void TCountdownEffect::OnStop() {
  if (countdown_) countdown_->SetVisible(false);
}

bool TCountdownEffect::Animate(double) {
  IRaceView* view = View();
  // With no view, the effect ends on its first frame.
  if (!view) return false;
  const double left = view->CountdownLeft();
  // The countdown counts down from 4, so left = 4 gives e = 0.
  const double e = 4.0 - left;
  const auto show = [](TAbstractSprite* sprite, double alpha) {
    if (!sprite) return;
    sprite->SetVisible(alpha >= 0.0);
    if (alpha >= 0.0) sprite->SetClrAlpha(float(alpha));
  };
  // "GO!" stands alone: the last digit's fade-out would linger behind it.
  const double go = GoAlpha(left);
  for (int i = 0; i < 3; ++i) show(digits_[i], go >= 0.0 ? -1.0 : DigitAlpha(i, e));
  show(go_, go);
  // The effect runs until the race leaves the countdown state; OnStop then hides the whole
  // "countdown" frame.
  return view->RaceState() == IRaceView::StateCountdown;
}

// ---- Highlight -----------------------------------------------------------------------------

TColorRGBA THighlightEffect::ColorAt(const TColorRGBA& saved, const TColorRGBA& highlight, double t,
                                     double duration) {
  // A duration of zero or less gives p = 1, the saved colour. For example, t = 0.25 with a
  // duration of 1 gives p = 0.25 and a colour halfway to the highlight; p = 0.75 gives halfway
  // back.
  const double p = duration > 0.0 ? std::clamp(t / duration, 0.0, 1.0) : 1.0;
  const auto mix = [](const TColorRGBA& a, const TColorRGBA& b, double f) {
    const auto lerp = [f](float x, float y) { return float(x + (y - x) * f); };
    return TColorRGBA{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
  };
  if (p <= 0.5) return mix(saved, highlight, 2.0 * p);
  return mix(highlight, saved, 2.0 * p - 1.0);
}

void THighlightEffect::OnStart() {
  ENGINE_ASSERT(sprite_ != nullptr);
  saved_ = sprite_->Color();
}

void THighlightEffect::OnStop() {
  if (sprite_) sprite_->SetColor(saved_);
}

bool THighlightEffect::Animate(double) {
  sprite_->SetColor(ColorAt(saved_, highlight_, Time(), duration_));
  // Once Time() reaches the duration, Animate returns false and Stop sets the saved colour, which
  // ColorAt also gives at p = 1.
  return Time() < duration_;
}

// ---- Slide ---------------------------------------------------------------------------------

TSlideEffect::TSlideEffect(TGameInterface& display)
    : TInterfaceEffect(display), easing_(std::make_unique<TLinearFunc1D>()) {}

TSlideEffect::~TSlideEffect() = default;

void TSlideEffect::SetEasing(std::unique_ptr<TAnimFunc1D> easing) {
  // A null easing becomes linear, so easing_ is never null and Animate uses it without a check.
  easing_ = easing ? std::move(easing) : std::make_unique<TLinearFunc1D>();
}

void TSlideEffect::OnStart() {
  ENGINE_ASSERT(component_ != nullptr);
  // The component jumps to the start at once, even while the delay runs.
  component_->SetPosition(StartPos);
}

void TSlideEffect::OnStop() {
  // The end position is set even when the slide is stopped early, for example by StopEffects.
  if (component_) component_->SetPosition(EndPos);
}

bool TSlideEffect::Animate(double) {
  const double t = Time() - Delay;
  if (t < 0.0) return true;
  // For example, Delay 0.4, Duration 0.5 and Time 0.65 give t = 0.25 and x = 0.5; the
  // TFinishFunc1D easing then gives 0.25, a quarter of the way.
  const double x = Duration > 0.0 ? std::clamp(t / Duration, 0.0, 1.0) : 1.0;
  const float e = float(easing_->Value(x));
  component_->SetPosition(TVec2{StartPos.x + (EndPos.x - StartPos.x) * e, StartPos.y + (EndPos.y - StartPos.y) * e});
  return t < Duration;
}

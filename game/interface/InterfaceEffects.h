#pragma once
// Timed effects of the in-game display: the countdown over the start, colour pulses on readouts
// and slides of panels. An effect belongs to its display (TGameInterface), which advances every
// effect once per rendered frame; an auto-removed effect leaves its display when it stops.
//
// Lifecycle: created by TGameInterface::AddEffect (Init), Start, Advance per frame while it
// runs, Stop when Animate reports the end or when the display clears its effects or is freed
// (OnStop gives back what the effect changed), freed by the display. Main thread only.
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

class IRaceView;
class TAbstractSprite;
class TGameInterface;
class TGuiComponent;
class TTransformableGuiComponent;

// Easing: maps progress 0..1 to 0..1.
class TAnimFunc1D {
public:
  virtual ~TAnimFunc1D() = default;
  virtual double Value(double x) const = 0;
};

class TLinearFunc1D : public TAnimFunc1D {
public:
  double Value(double x) const override { return x; }
};

// Starts slowly and ends fast.
class TFinishFunc1D : public TAnimFunc1D {
public:
  double Value(double x) const override { return x * x; }
};

class TInterfaceEffect {
public:
  explicit TInterfaceEffect(TGameInterface& display) : display_(display) {}
  virtual ~TInterfaceEffect() = default;
  TInterfaceEffect(const TInterfaceEffect&) = delete;
  TInterfaceEffect& operator=(const TInterfaceEffect&) = delete;

  virtual void Init() {}
  virtual void Done() {}

  // Running from time 0.
  void Start();
  // Only while running; an auto-removed effect then leaves its display (which frees it later
  // in the frame: nothing of the effect may be used by the caller after Stop).
  void Stop();
  // time += dt; while running Animate, and Stop when it reports the end. True while the effect
  // goes on (and when it is not running).
  bool Advance(double dt);

  bool Running() const { return running_; }
  bool AutoRemove() const { return autoRemove_; }
  void SetAutoRemove(bool value) { autoRemove_ = value; }
  double Time() const { return time_; }
  TGameInterface& Display() const { return display_; }

protected:
  virtual void OnStart() = 0;
  virtual void OnStop() = 0;
  // False once the effect has finished.
  virtual bool Animate(double dt) = 0;

private:
  TGameInterface& display_;
  bool running_ = false;
  bool autoRemove_ = true;
  double time_ = 0.0;
};

// The start countdown: "3", "2", "1" fading in and out, then "0" (go) while the race starts.
class TCountdownEffect : public TInterfaceEffect {
public:
  using TInterfaceEffect::TInterfaceEffect;
  // The digit windows, seconds after the countdown began (4 s before the start).
  static constexpr double kWindows[3][2] = {{0.5, 1.5}, {1.4, 2.6}, {2.4, 3.6}};
  // Finds "countdown", "countdown_3".."countdown_0" below hud (missing ones raise).
  void Bind(TGuiComponent& hud);
  void SetRaceView(IRaceView* view) { view_ = view; }

  // The alpha of digit i (0 shows "3") at e seconds into the countdown; negative: hidden.
  static double DigitAlpha(int i, double e);
  // The alpha of the go sign with left seconds of countdown; negative: hidden.
  static double GoAlpha(double left);

protected:
  void OnStart() override;
  void OnStop() override;
  bool Animate(double dt) override;

private:
  IRaceView* View() const;
  IRaceView* view_ = nullptr;
  TGuiComponent* countdown_ = nullptr;
  TAbstractSprite* digits_[3] = {};
  TAbstractSprite* go_ = nullptr;
};

// A colour pulse: saved colour -> highlight over the first half -> saved over the second.
class THighlightEffect : public TInterfaceEffect {
public:
  using TInterfaceEffect::TInterfaceEffect;
  void SetSprite(TAbstractSprite* sprite) { sprite_ = sprite; }
  TAbstractSprite* Sprite() const { return sprite_; }
  void SetColor(const TColorRGBA& color) { highlight_ = color; }
  const TColorRGBA& Color() const { return highlight_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  float Duration() const { return duration_; }

  // The colour at time t of a pulse of that duration between saved and highlight.
  static TColorRGBA ColorAt(const TColorRGBA& saved, const TColorRGBA& highlight, double t, double duration);

protected:
  void OnStart() override;
  void OnStop() override;
  bool Animate(double dt) override;

private:
  TAbstractSprite* sprite_ = nullptr;
  TColorRGBA saved_{};
  TColorRGBA highlight_{1, 1, 1, 1};
  float duration_ = 1.0f;
};

// Moves a component from a start position to an end position after a delay, eased.
class TSlideEffect : public TInterfaceEffect {
public:
  explicit TSlideEffect(TGameInterface& display);
  ~TSlideEffect() override;
  void SetComponent(TTransformableGuiComponent* component) { component_ = component; }
  TTransformableGuiComponent* Component() const { return component_; }
  // Replaces the easing object (the effect owns it).
  void SetEasing(std::unique_ptr<TAnimFunc1D> easing);
  template <class T>
  void SetEasing() { SetEasing(std::make_unique<T>()); }
  const TAnimFunc1D& Easing() const { return *easing_; }

  TVec2 StartPos{};
  TVec2 EndPos{};
  double Duration = 1.0;
  double Delay = 0.0;

protected:
  void OnStart() override;
  void OnStop() override;
  bool Animate(double dt) override;

private:
  TTransformableGuiComponent* component_ = nullptr;
  std::unique_ptr<TAnimFunc1D> easing_;
};

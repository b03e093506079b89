#pragma once
// The readouts of the in-game display, each bound to sprites of the "HUD" frame: speedometer and
// power bar, steering indicator, race place/lap/time/loss, turbo gauge, gate arrows and the
// results screen. An element is made by its display (TGameInterface::AddElement), attached to a
// GUI component (its sprites are looked up below it: a missing one raises the toolkit's "not
// found" error), shown, then updated once per rendered frame.
//
// The tables the readouts use are free functions, so they are checked without a window.
// Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

class IRaceView;
class TAbstractSprite;
class TFrameSprite;
class TGameInterface;
class TGameObject;
class TGuiComponent;
class THighlightEffect;
class TRace;
class TRaceResults;
class TTextSprite;
class TTransformableGuiComponent;

// Three digit places (units, tens, hundreds) of a readout.
struct TDigitReadout {
  std::array<char, 3> digit{};
  std::array<bool, 3> visible{};
  // The visible digits, hundreds first.
  std::string Text() const;
};
// Kilometres per hour shown for a speed in units per second (|round(speed x 3.6)|; 0 for a
// speed that is not a number).
int SpeedKmh(float speed);
// The speedometer: tens always shown, hundreds from 100.
TDigitReadout TachoDigits(int kmh);
// The turbo gauge: tens from 10 (and at 100), hundreds from 100.
TDigitReadout TurboDigits(int gauge);
// How far to move a readout's digit places (pitch apart) so the shown digits stand centred
// where all three would: half a place for each hidden one, to the left.
float CentringShift(const TDigitReadout& readout, float pitch);
// The steering indicator's frame for steering over the rudder's maximum (-1..1): even frames
// for one side, odd for the other; 20 and 21 centred.
int HandlingFrame(float steeringShare);
// The steering share: steering over the maximum angle, 0 without one (a craft without rudders).
float SteeringShare(float steering, float maxAngle);
// The turbo gauge's frame for a gauge of 0..100.
int TurboFrame(int gauge);
// The power bar's frame for a driving power of 0..1.
int PowerFrame(float power);
// The results line frame for a place (0-based, 0..5) of the human or of a computer racer.
int ResultLineFrame(int place, bool human);
// The gate aimed at after target: the first one after it, going round the course, more than
// minDistance from it in 2D; when none is that far, the gate after the target.
// Gates are known by their position and the gate after each, count in all.
int FarGateIndex(const std::function<TVec3(int)>& position, const std::function<int(int)>& next, int count,
                 int target, float minDistance = 30.0f);

class TInterfaceElement {
public:
  explicit TInterfaceElement(TGameInterface& display) : display_(display) {}
  virtual ~TInterfaceElement() = default;
  TInterfaceElement(const TInterfaceElement&) = delete;
  TInterfaceElement& operator=(const TInterfaceElement&) = delete;

  virtual void Attach(TGuiComponent& component) = 0;
  virtual void Show() = 0;
  virtual void Update(double dt) = 0;

  TGameInterface& Display() const { return display_; }
  TGuiComponent* Component() const { return component_; }

protected:
  // Remembers the component the element is bound to.
  void Bind(TGuiComponent& component) { component_ = &component; }
  // Sprite lookups below the bound component: Get raises when missing, Find returns null.
  template <class T>
  T* Get(const std::string& name) const;
  template <class T>
  T* Find(const std::string& name) const;
  // 1.0 while the player's mode allows controls, else 0.5.
  float ControlsAlpha() const;

private:
  TGameInterface& display_;
  TGuiComponent* component_ = nullptr;
};

class TTachoElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;
  float DisplayedSpeed() const { return displayedSpeed_; }

private:
  std::array<TTextSprite*, 3> digits_{};
  std::array<float, 3> places_{};  // the digits' lefts as the GUI file puts them
  TFrameSprite* power_ = nullptr;
  TAbstractSprite* icon_ = nullptr;
  float displayedSpeed_ = 0.0f;
};

class THandlesElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;

private:
  TFrameSprite* handling_ = nullptr;
  TAbstractSprite* icon_ = nullptr;
};

class TRaceElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;
  // After a gate: the time behind the leader, hidden while the human leads.
  void UpdateLoss();
  void LapPulse();
  void PlacePulse(bool gained);
  // "FIN" on the last lap, else the laps left.
  static std::string LapText(int laps, int completed);

private:
  TTextSprite *pos_ = nullptr, *lap_ = nullptr, *time_ = nullptr, *loss_ = nullptr;
  TGuiComponent *racePos_ = nullptr, *raceLap_ = nullptr, *raceTime_ = nullptr, *raceLoss_ = nullptr;
  THighlightEffect* lossHighlight_ = nullptr;
  THighlightEffect* posHighlight_ = nullptr;
};

class TTurboElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;
  // Turbo notices (fired, gained, not ready); ignored while a pulse runs.
  void Notice(int code);
  THighlightEffect* Highlight() const { return highlight_; }

private:
  std::array<TTextSprite*, 3> digits_{};
  std::array<float, 3> places_{};  // the digits' Left as the file has them
  TAbstractSprite* icon_ = nullptr;
  TFrameSprite* turbo_ = nullptr;
  THighlightEffect* highlight_ = nullptr;
};

// A line of text across the display for a few seconds: what the game did to the player's craft
// by itself. The "notice" text sprite on the display's frame; without one it shows nothing.
class TNoticeElement : public TInterfaceElement {
public:
  static constexpr const char* kBackOnWater = "STRANDED - BACK ON THE WATER";
  static constexpr double kSeconds = 3.0;

  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  // Hidden until something is said.
  void Show() override;
  void Update(double dt) override;
  // Shows text for kSeconds from now (replacing a line still shown).
  void Say(const std::string& text);
  bool Showing() const { return left_ > 0.0; }
  TTextSprite* Sprite() const { return text_; }

private:
  TTextSprite* text_ = nullptr;
  double left_ = 0.0;
};

// The gate arrows on the water and the arrow over the craft that points the way.
class TCheckpointElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  ~TCheckpointElement() override;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;
  // After the human passed gate index: aim at the next gate.
  void UpdateTarget(int index);
  int Target() const { return target_; }
  int FarGate() const { return farGate_; }
  float Timer() const { return timer_; }
  // The fade of the second gate arrow timer seconds after a passage.
  static float SecondArrowAlpha(float timer);

private:
  void PlaceGateArrows();
  void PlaceHudArrow();
  void FreeArrows();
  TGameObject* MakeArrow(const std::string& prop, const std::string& name);

  int target_ = -1;
  int farGate_ = -1;
  float timer_ = 0.0f;
  std::array<TGameObject*, 2> arrows_{};
  std::array<TGameObject*, 2> turboArrows_{};
  TGameObject* hudArrow_ = nullptr;
  std::array<float, 2> alpha_{1.0f, 0.0f};
};

class TResultLine {
public:
  // "list_bg_<index>" below list, with its "name" and "time" emptied, the line hidden.
  TResultLine(TGuiComponent& list, int index);
  void Set(const std::string& name, const std::string& time, int frame);
  TFrameSprite* Background() const { return background_; }

private:
  TFrameSprite* background_ = nullptr;
  TTextSprite* name_ = nullptr;
  TTextSprite* time_ = nullptr;
};

class TResultsElement : public TInterfaceElement {
public:
  using TInterfaceElement::TInterfaceElement;
  void Attach(TGuiComponent& component) override;
  void Show() override;
  void Update(double dt) override;
  void SetResults(const TRaceResults& results);
  void SetRace(const TRace& race);
  // Slides the four panels in.
  void Present();
  const std::vector<TResultLine>& Lines() const { return lines_; }

private:
  TTransformableGuiComponent *info_ = nullptr, *continue_ = nullptr, *raceResults_ = nullptr, *players_ = nullptr;
  TTextSprite *raceName_ = nullptr, *best_ = nullptr, *target_ = nullptr;
  std::array<TAbstractSprite*, 3> stars_{};
  std::vector<TResultLine> lines_;
};

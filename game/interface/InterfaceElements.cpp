/*
 * Turns a player's and a race's state into HUD readouts. Free functions map speed, turbo gauge,
 * steering, power and place to digits and sprite frame numbers. Each element binds named
 * components below its HUD component in Attach, is made visible by Show, and on each Update reads
 * the player or race view through its display and writes text, frames and alpha. The race and
 * turbo elements keep non-auto-removed highlight effects in their display. The checkpoint element
 * creates arrow objects in the scene, and the results element fills six result lines and slides
 * its panels in with effects.
 */
#include "game/interface/InterfaceElements.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/TextSprite.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "game/race/Cup.h"
#include "game/interface/GameInterface.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "game/race/PWCDriving.h"
#include "game/race/Player.h"
#include "game/race/RaceView.h"
#include "platform/Exception.h"

// ---- Tables ----------------------------------------------------------------------------------

namespace {
int RoundToInt(double v) {
  if (!std::isfinite(v)) return 0;
  // Non-finite values give 0. The clamp keeps the int conversion in range, and nearbyint uses the
  // current rounding mode, which is normally to nearest even (2.5 gives 2).
  return int(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

TDigitReadout Digits(int v) {
  TDigitReadout r;
  v = std::abs(v);
  // Index 0 holds the units, 1 the tens and 2 the hundreds; thousands are dropped (1234 gives 4,
  // 3, 2). Only the hundreds digit is ever hidden, when it is zero.
  r.digit = {char('0' + v % 10), char('0' + (v % 100) / 10), char('0' + (v % 1000) / 100)};
  r.visible = {true, true, (v % 1000) / 100 >= 1};
  return r;
}
}  // namespace

std::string TDigitReadout::Text() const {
  std::string s;
  // Read from the hundreds down: 45 gives "45" and 7 gives "07", since Digits keeps the tens
  // visible.
  for (int i = 2; i >= 0; --i)
    if (visible[size_t(i)]) s += digit[size_t(i)];
  return s;
}

// Scaled by 3.6 and rounded, so 10 gives 36; the sign is dropped.
int SpeedKmh(float speed) { return std::abs(RoundToInt(double(speed) * 3.6)); }

TDigitReadout TachoDigits(int kmh) { return Digits(kmh); }

TDigitReadout TurboDigits(int gauge) {
  TDigitReadout r = Digits(gauge);
  const int tens = (std::abs(gauge) % 100) / 10;
  // The tens show only when they are nonzero or a hundreds digit exists: 7 gives "7", 50 gives
  // "50" and 100 gives "100".
  r.visible[1] = tens > 0 || gauge > 99;
  return r;
}

float CentringShift(const TDigitReadout& readout, float pitch) {
  const auto hidden = std::count(readout.visible.begin(), readout.visible.end(), false);
  // For example, one hidden digit with a pitch of 20 gives -10.
  return -0.5f * pitch * float(hidden);
}

float SteeringShare(float steering, float maxAngle) {
  // A max angle of zero or less, a NaN max angle, or a non-finite steering value gives 0. The
  // result is not clamped.
  if (!(maxAngle > 0.0f) || !std::isfinite(steering)) return 0.0f;
  return steering / maxAngle;
}

int HandlingFrame(float s) {
  if (!std::isfinite(s)) s = 0.0f;
  float d = std::pow(std::fabs(s), 0.65f);
  if (d < 0.23f) d = 0.0f;
  // For example, s = 0.5 gives d about 0.637 and (1 - d) * 10 = 3.63, which rounds to 4, so frame
  // 8. |s| = 0.1 gives d about 0.224, which is below the cut and becomes 0, so frame 20.
  const int frame = RoundToInt((1.0 - double(d)) * 10.0) * 2;
  // Positive steering takes the even frame and anything else the odd one after it: s = 0 gives 21.
  return s > 0.0f ? frame : frame + 1;
}

int TurboFrame(int gauge) {
  static constexpr int kTable[12] = {14, 13, 12, 17, 16, 15, 20, 19, 18, 23, 22, 21};
  // For example, gauge 50 gives 5.5, which rounds to 6, so kTable[6] = 20. Gauges outside 0..100
  // are clamped to the ends of the table.
  const int index = std::clamp(RoundToInt(double(gauge) / 100.0 * 11.0), 0, 11);
  return kTable[index];
}

// Not clamped: a power of 1 gives 11.
int PowerFrame(float power) { return RoundToInt(double(power) * 11.0); }

int ResultLineFrame(int place, bool human) {
  static constexpr int kComputer[6] = {4, 10, 11, 13, 13, 13};
  static constexpr int kHuman[6] = {2, 6, 7, 12, 12, 12};
  // Places outside 0..5 use the nearest end of the tables.
  const int i = std::clamp(place, 0, 5);
  return human ? kHuman[i] : kComputer[i];
}

int FarGateIndex(const std::function<TVec3(int)>& position, const std::function<int(int)>& next, int count,
                 int target, float minDistance) {
  // With no gates, the target itself is returned.
  if (count <= 0) return target;
  const TVec3 p = position(target);
  int gate = target;
  // One round at most: a course without a far enough gate aims at the next one.
  for (int step = 0; step < count; ++step) {
    gate = next(gate);
    // Having come back round to the target, the search stops without a far gate.
    if (gate == target) break;
    const TVec3 q = position(gate);
    // Only the horizontal distance counts; z is ignored.
    if (std::hypot(q.x - p.x, q.y - p.y) > minDistance) return gate;
  }
  return next(target);
}

// ---- Base ----------------------------------------------------------------------------------

template <class T>
T* TInterfaceElement::Get(const std::string& name) const {
  TGuiComponent* c = component_->GetComponent(name);
  T* t = dynamic_cast<T*>(c);
  // A component of the wrong type raises EEngineError naming both classes. Find, by contrast,
  // returns null, so elements use Get for the sprites they need and Find for optional ones.
  if (!t) throw EEngineError("TInterfaceElement: " + name + " is a " + c->ClassName() + ", not a " + T::StaticClass().Name());
  return t;
}

template <class T>
T* TInterfaceElement::Find(const std::string& name) const {
  return component_ ? dynamic_cast<T*>(component_->FindComponent(name)) : nullptr;
}

float TInterfaceElement::ControlsAlpha() const {
  THumanPlayer* player = display_.Player();
  // Half alpha when there is no player or mode, or when the controls are disabled.
  return player && player->Mode() && player->Mode()->ControlsEnabled() ? 1.0f : 0.5f;
}

namespace {
// A gauge's number stands in its middle however many digits it shows: the visible digits move
// half a slot towards the hidden ones for each digit hidden. `places` are the slots' own lefts.
// The sprites outlive the display of one session, so each digit's Tag keeps how many half
// slots it stands off its place: the next session's display finds the places again.
void ShowCentredDigits(const std::array<TTextSprite*, 3>& sprites, const std::array<float, 3>& places,
                       const TDigitReadout& r) {
  // For example, places 100, 80, 60 and the reading 45 hide one digit, so the shift is -10 and the
  // units and tens stand at 90 and 70.
  const float shift = CentringShift(r, places[0] - places[1]);
  const int hidden = int(std::count(r.visible.begin(), r.visible.end(), false));
  for (size_t i = 0; i < 3; ++i) {
    if (!sprites[i]) continue;
    sprites[i]->SetText(std::string(1, r.digit[i]));
    sprites[i]->SetVisible(r.visible[i]);
    if (sprites[i]->Left() != places[i] + shift) sprites[i]->SetLeft(places[i] + shift);
    // The number of hidden digits that TakePlaces reads back.
    sprites[i]->SetTag(hidden);
  }
}

// The digits' places: where they stand, less the centring shift a display left on them.
void TakePlaces(const std::array<TTextSprite*, 3>& sprites, std::array<float, 3>& places) {
  const float pitch = sprites[0]->Left() - sprites[1]->Left();
  // For example, Lefts of 90, 70, 50 with Tag 1 give a pitch of 20 and places 100, 80, 60. All
  // three sprites must be present.
  for (size_t i = 0; i < 3; ++i) places[i] = sprites[i]->Left() + 0.5f * pitch * float(sprites[i]->Tag());
}
}  // namespace

// ---- Tacho ---------------------------------------------------------------------------------

void TTachoElement::Attach(TGuiComponent& component) {
  Bind(component);
  for (size_t i = 0; i < 3; ++i) digits_[i] = Get<TTextSprite>("speed_d" + std::to_string(i));
  TakePlaces(digits_, places_);
  power_ = Get<TFrameSprite>("power");
  icon_ = Get<TAbstractSprite>("power_icon");
}

void TTachoElement::Show() {
  if (power_) power_->SetVisible(true);
}

void TTachoElement::Update(double) {
  THumanPlayer* player = Display().Player();
  if (!player || !power_) return;
  const float speed = player->Craft().PowerBoat().Speed;
  // Moves 1% of the gap each frame, not each second. A non-finite speed leaves the reading as it
  // is.
  if (std::isfinite(speed)) displayedSpeed_ += (speed - displayedSpeed_) * 0.01f;
  ShowCentredDigits(digits_, places_, TachoDigits(SpeedKmh(displayedSpeed_)));
  // The power frame changes only when the driving is a TPWCDriving.
  if (auto* driving = dynamic_cast<TPWCDriving*>(player->Driving())) power_->SetActiveFrame(PowerFrame(driving->Power));
  icon_->SetClrAlpha(ControlsAlpha());
}

// ---- Handles -------------------------------------------------------------------------------

void THandlesElement::Attach(TGuiComponent& component) {
  Bind(component);
  // Optional: Update skips whichever of the two is null.
  handling_ = Find<TFrameSprite>("handling");
  icon_ = Find<TAbstractSprite>("handling_icon");
}

void THandlesElement::Show() {
  if (handling_) handling_->SetVisible(true);
}

void THandlesElement::Update(double) {
  THumanPlayer* player = Display().Player();
  if (!player) return;
  const TPowerBoat& boat = player->Craft().PowerBoat();
  // Uses the first rudder's max angle. With no rudders the angle is 0, so SteeringShare gives 0.
  const float maxAngle = boat.Rudders.empty() ? 0.0f : boat.Rudders.front()->MaxAngle;
  if (handling_) handling_->SetActiveFrame(HandlingFrame(SteeringShare(player->Craft().GetSteering(), maxAngle)));
  if (icon_) icon_->SetClrAlpha(ControlsAlpha());
}

// ---- Race ----------------------------------------------------------------------------------

std::string TRaceElement::LapText(int laps, int completed) {
  const int left = laps - completed;
  // For example, 3 laps with 1 completed gives "2"; with 2 completed only 1 is left, which gives
  // "FIN".
  return left < 2 ? "FIN" : std::to_string(left);
}

void TRaceElement::Attach(TGuiComponent& component) {
  Bind(component);
  pos_ = Get<TTextSprite>("pos");
  lap_ = Get<TTextSprite>("lap");
  time_ = Get<TTextSprite>("time");
  loss_ = Get<TTextSprite>("loss");
  // Taken without a type check: only their visibility is used.
  racePos_ = component.GetComponent("race_pos");
  raceLap_ = component.GetComponent("race_lap");
  raceTime_ = component.GetComponent("race_time");
  raceLoss_ = component.GetComponent("race_loss");
  lossHighlight_ = &Display().AddEffect<THighlightEffect>();
  // Kept rather than auto-removed, so a finished pulse can be started again.
  lossHighlight_->SetAutoRemove(false);
  lossHighlight_->SetSprite(loss_);
  posHighlight_ = &Display().AddEffect<THighlightEffect>();
  posHighlight_->SetAutoRemove(false);
  posHighlight_->SetSprite(pos_);
}

void TRaceElement::Show() {
  // A null racePos_ means Attach has not run.
  if (!racePos_) return;
  racePos_->SetVisible(true);
  raceLap_->SetVisible(true);
  raceTime_->SetVisible(true);
  // The loss line stays hidden until UpdateLoss sees a negative loss.
  raceLoss_->SetVisible(false);
  loss_->SetText(FormatRaceTime(0));
  lossHighlight_->SetDuration(0.75f);
  lossHighlight_->SetColor(TColorRGBA{1, 1, 1, loss_->ClrAlpha()});
  posHighlight_->SetDuration(0.75f);
}

void TRaceElement::Update(double) {
  IRaceView* view = Display().RaceView();
  if (!view || !time_) return;
  time_->SetText(FormatRaceTime(view->RaceTime()));
  pos_->SetText(std::to_string(view->HumanPlace()));
  lap_->SetText(LapText(view->Laps(), view->HumanLaps()));
}

void TRaceElement::UpdateLoss() {
  IRaceView* view = Display().RaceView();
  if (!view || !raceLoss_) return;
  const float loss = view->HumanLoss();
  // A loss of zero or more hides the line.
  if (loss >= 0.0f) {
    raceLoss_->SetVisible(false);
    return;
  }
  loss_->SetText(FormatRaceTime(std::fabs(loss)));
  raceLoss_->SetVisible(true);
  // A pulse already running is not restarted.
  if (!lossHighlight_->Running()) lossHighlight_->Start();
}

void TRaceElement::LapPulse() {
  if (!lap_) return;
  // A new auto-removed effect for each lap, freed once its 0.75 s are over.
  auto& pulse = Display().AddEffect<THighlightEffect>();
  pulse.SetSprite(lap_);
  pulse.SetDuration(0.75f);
  pulse.SetColor(TColorRGBA{1, 1, 1, lap_->ClrAlpha()});
  pulse.Start();
}

void TRaceElement::PlacePulse(bool gained) {
  // A change of place that arrives during a running pulse is dropped.
  if (!posHighlight_ || posHighlight_->Running()) return;
  const float a = pos_->ClrAlpha();
  posHighlight_->SetColor(gained ? TColorRGBA{1, 1, 1, a} : TColorRGBA{0.9f, 0.1f, 0.1f, a});
  posHighlight_->Start();
}

// ---- Turbo ---------------------------------------------------------------------------------

void TTurboElement::Attach(TGuiComponent& component) {
  Bind(component);
  for (size_t i = 0; i < 3; ++i) digits_[i] = Get<TTextSprite>("turbo_d" + std::to_string(i));
  TakePlaces(digits_, places_);
  icon_ = Get<TAbstractSprite>("turbo_icon");
  turbo_ = Get<TFrameSprite>("turbo");
}

void TTurboElement::Show() {
  if (!turbo_) return;
  turbo_->SetVisible(true);
  // Made on the first Show only; later calls reuse it.
  if (!highlight_) {
    highlight_ = &Display().AddEffect<THighlightEffect>();
    highlight_->SetAutoRemove(false);
    highlight_->SetSprite(turbo_);
  }
}

void TTurboElement::Update(double) {
  THumanPlayer* player = Display().Player();
  if (!player || !turbo_) return;
  const int g = player->TurboGauge();
  ShowCentredDigits(digits_, places_, TurboDigits(g));
  turbo_->SetActiveFrame(TurboFrame(g));
  const bool ready = player->Mode() && player->Mode()->TurboEnabled() && player->CanFireTurbo();
  icon_->SetClrAlpha(ready ? 1.0f : 0.5f);
}

void TTurboElement::Notice(int code) {
  // A notice that arrives during a running pulse is dropped.
  if (!highlight_ || highlight_->Running()) return;
  const TColorRGBA gold{0.93f, 0.68f, 0.01f, 1.0f};
  switch (code) {
    case kNoticeTurboFired: {
      const int g = Display().Player() ? Display().Player()->TurboGauge() : 0;
      // For example, gauge 60 gives 3 s. Gauge 0 gives 0 s, so the pulse ends on its first frame
      // with the saved colour.
      highlight_->SetDuration(float(g) / 100.0f * 5.0f);
      highlight_->SetColor(gold);
      break;
    }
    case kNoticeTurboGained:
      highlight_->SetDuration(1.0f);
      highlight_->SetColor(gold);
      break;
    case kNoticeTurboNotReady:
      highlight_->SetDuration(0.23f);
      highlight_->SetColor(TColorRGBA{0.9f, 0.1f, 0.1f, 1.0f});
      break;
    default:
      return;
  }
  highlight_->Start();
}

// ---- Notice line ---------------------------------------------------------------------------

void TNoticeElement::Attach(TGuiComponent& component) {
  Bind(component);
  text_ = Find<TTextSprite>("notice");
}

void TNoticeElement::Show() {
  if (text_) text_->SetVisible(Showing());
}

void TNoticeElement::Update(double dt) {
  if (!Showing()) return;
  // Non-finite frame times are ignored.
  left_ -= std::isfinite(dt) ? dt : 0.0;
  if (!Showing() && text_) text_->SetVisible(false);
}

void TNoticeElement::Say(const std::string& text) {
  left_ = kSeconds;
  if (!text_) return;
  text_->SetText(text);
  // Shown only while the display is; otherwise a later Show reveals it if time is still left.
  text_->SetVisible(Display().Visible());
}

// ---- Checkpoints ---------------------------------------------------------------------------

float TCheckpointElement::SecondArrowAlpha(float timer) {
  // For example, timer 0.5 gives 0.25, and timers of 1 or more give 1.
  const float t = std::min(std::max(timer, 0.0f), 1.0f);
  return t * t;
}

TCheckpointElement::~TCheckpointElement() { FreeArrows(); }

void TCheckpointElement::FreeArrows() {
  const auto free = [](TGameObject*& object) {
    // An object without a parent is only forgotten.
    if (object && object->GetParent()) object->GetParent()->FreeChild(object);
    object = nullptr;
  };
  for (auto& a : arrows_) free(a);
  for (auto& a : turboArrows_) free(a);
  free(hudArrow_);
}

TGameObject* TCheckpointElement::MakeArrow(const std::string& prop, const std::string& name) {
  TGameObject* arrow = CreateGameObject<TObstacle>(*Display().Scene(), prop, name);
  // Kept hidden until PlaceGateArrows first places it.
  arrow->SetEnabled(false);
  return arrow;
}

namespace {
// The sub-objects of the arrow's model send "MatAlpha" from alpha while they are drawn.
void HookAlpha(TGameObject* arrow, const float* alpha) {
  TProp* prop = arrow ? arrow->GetProp() : nullptr;
  auto* model = prop ? dynamic_cast<TSolidObjectAbstract*>(prop->GetModel()) : nullptr;
  if (!model) return;
  TSolidSubObject* sub = nullptr;
  while (model->NextSubObject(sub))
    sub->OnSetProgramParams = [alpha](TRenderCase, TShaderProgramObject* program) {
      // Reads through a pointer into the element's alpha_, so the hook sees the current alpha each
      // time the arrow is drawn.
      if (program) program->SetUniform("MatAlpha", *alpha);
    };
}
}  // namespace

void TCheckpointElement::Attach(TGuiComponent& component) {
  Bind(component);
  // With no scene there are no arrows, and the placing code skips the null ones.
  if (!Display().Scene()) return;  // no venue: no arrows to place
  try {
    for (size_t i = 0; i < 2; ++i) {
      arrows_[i] = MakeArrow("checkpoint_arrow", "env_arrow");
      HookAlpha(arrows_[i], &alpha_[i]);
      turboArrows_[i] = MakeArrow("checkpoint_arrow_turbo", "env_arrow_turbo");
      // The plain and turbo arrows of a slot share alpha_[i]: slot 0 is opaque and slot 1 fades
      // in.
      HookAlpha(turboArrows_[i], &alpha_[i]);
    }
    hudArrow_ = MakeArrow("hud_arrow", "nav_arrow");
  } catch (...) {
    // A failed Attach leaves no arrows behind.
    FreeArrows();
    throw;
  }
}

void TCheckpointElement::Show() {
  if (hudArrow_) hudArrow_->SetEnabled(true);
  timer_ = 0.0f;
}

void TCheckpointElement::UpdateTarget(int index) {
  IRaceView* view = Display().RaceView();
  // With no view or no gates, the target stays as it was.
  if (!view || view->GateCount() <= 0) return;
  target_ = view->NextGateIndex(index);
  const auto position = [view](int i) {
    TCheckpoint* gate = view->GetGate(i);
    return gate ? gate->GetWorldPosition() : TVec3{};
  };
  farGate_ = FarGateIndex(position, [view](int i) { return view->NextGateIndex(i); }, view->GateCount(), target_);
  timer_ = 0.0f;
}

void TCheckpointElement::Update(double dt) {
  // Nothing is placed while target_ is negative.
  if (target_ < 0) return;
  PlaceGateArrows();
  PlaceHudArrow();
  // The timer drives the second arrow's fade-in. It is reset at each new target and reaches full
  // alpha after 1 s.
  if (std::isfinite(dt)) timer_ += float(dt);
}

void TCheckpointElement::PlaceGateArrows() {
  IRaceView* view = Display().RaceView();
  if (!view) return;
  alpha_ = {1.0f, SecondArrowAlpha(timer_)};
  int gate = target_;
  // Slot 0 is the target gate and slot 1 the gate after it.
  for (size_t i = 0; i < 2; ++i, gate = view->NextGateIndex(gate)) {
    TCheckpoint* cp = view->GetGate(gate);
    if (!cp || !arrows_[i] || !turboArrows_[i]) continue;
    TGameObject& plain = *arrows_[i];
    plain.SetOrientation(Vec3Cross(TVec3{0, 0, 1}, cp->GateDirection), TVec3{0, 0, 1});
    plain.SetPosition(cp->GetWorldPosition());
    plain.UpdateWorld(true);
    plain.SetEnabled(!cp->AddsTurbo);
    TGameObject& turbo = *turboArrows_[i];
    // The turbo arrow copies the plain arrow's matrix, and exactly one of the pair is enabled,
    // depending on AddsTurbo.
    turbo.GetLocalMatrixRef() = plain.GetLocalMatrixRef();
    turbo.UpdateWorld(true);
    turbo.SetEnabled(cp->AddsTurbo);
  }
}

void TCheckpointElement::PlaceHudArrow() {
  IRaceView* view = Display().RaceView();
  THumanPlayer* player = Display().Player();
  TCamera* camera = Engine() ? Engine()->Camera() : nullptr;
  TCheckpoint* target = view ? view->GetGate(target_) : nullptr;
  TCheckpoint* far = view ? view->GetGate(farGate_) : nullptr;
  if (!hudArrow_ || !player || !camera || !target || !far) return;
  const TVec3 front = view->HumanFrontPoint();
  const float a = target->DistanceToLine(TVec2{front.x, front.y});
  const float b = std::clamp(a / 20.0f, 0.0f, 1.0f);
  const TVec3 t = target->GetWorldPosition();
  // For example, a = 10 gives b = 0.5 and sin(0.785), about 0.707, so the aim is 71% of the way
  // from the target to the far gate. At a of 20 or more the aim is the target itself; at a = 0 it
  // is the far gate.
  const TVec3 aim = t + (far->GetWorldPosition() - t) * std::sin((1.0f - b) * 1.5707f);
  const TVec3 d = aim - player->Craft().Node().GetWorldPosition();
  const TMat4& cam = camera->GetWorldMatrixRef();
  // Into camera coordinates: the transposed rotation is a dot product with each axis.
  TVec3 local{Vec3Dot(d, cam.Row(0)), Vec3Dot(d, cam.Row(1)), 0.0f};
  const float length = Vec3Length(local);
  // A zero-length direction points along +y.
  local = length > 1e-6f ? local * (1.0f / length) : TVec3{0, 1, 0};
  TMat4& m = hudArrow_->GetLocalMatrixRef();
  m = cam;
  // The arrow takes the camera's orientation and stands 4 units along its row 1 and 1.75 along its
  // row 2.
  hudArrow_->SetPosition(cam.Translation() + cam.Row(1) * 4.0f + cam.Row(2) * 1.75f);
  const float heading = VectorHeading(local, false);
  if (std::isfinite(heading)) hudArrow_->RotateLocalZ(heading);
  hudArrow_->UpdateWorld(true);
  bool enabled = true;
  // Blinks during a penalty: the sine has a period of 2 / 2.1, about 0.95 s, and the arrow shows
  // during its positive half.
  if (view->HumanPenaltyRunning()) enabled = std::sin(view->SessionTime() * 3.14f * 2.1f) > 0.0f;
  hudArrow_->SetEnabled(enabled);
}

// ---- Results -------------------------------------------------------------------------------

TResultLine::TResultLine(TGuiComponent& list, int index) {
  const std::string name = "list_bg_" + std::to_string(index);
  background_ = dynamic_cast<TFrameSprite*>(list.GetComponent(name));
  if (!background_) throw EEngineError("TResultLine: " + name + " is not a TFrameSprite");
  name_ = dynamic_cast<TTextSprite*>(background_->GetComponent("name"));
  time_ = dynamic_cast<TTextSprite*>(background_->GetComponent("time"));
  if (!name_ || !time_) throw EEngineError("TResultLine: " + name + " needs the text sprites name and time");
  // Lines start empty and hidden until Set.
  name_->ClearLines();
  time_->ClearLines();
  background_->SetVisible(false);
}

void TResultLine::Set(const std::string& name, const std::string& time, int frame) {
  name_->SetText(name);
  time_->SetText(time);
  background_->SetActiveFrame(frame);
  background_->SetVisible(true);
}

void TResultsElement::Attach(TGuiComponent& component) {
  Bind(component);
  info_ = Get<TTransformableGuiComponent>("ResultsInfo");
  continue_ = Get<TTransformableGuiComponent>("ContinueBG");
  raceResults_ = Get<TTransformableGuiComponent>("RaceResultsBG");
  players_ = Get<TTransformableGuiComponent>("PlayersListBG");
  const auto text = [this](const std::string& name) {
    auto* t = dynamic_cast<TTextSprite*>(info_->GetComponent(name));
    if (!t) throw EEngineError("TResultsElement: " + name + " is not a TTextSprite");
    return t;
  };
  raceName_ = text("race_name");
  best_ = text("best");
  target_ = text("target");
  for (int i = 0; i < 3; ++i) {
    stars_[size_t(i)] = dynamic_cast<TAbstractSprite*>(info_->GetComponent("star" + std::to_string(i)));
    if (!stars_[size_t(i)]) throw EEngineError("TResultsElement: star" + std::to_string(i) + " is not a sprite");
  }
  lines_.clear();
  // Rebuilt at each Attach. A missing or mistyped list_bg_0..list_bg_5 throws from TResultLine.
  for (int i = 0; i < 6; ++i) lines_.emplace_back(*players_, i);
}

void TResultsElement::Show() {
  if (!info_) return;
  // All panels stay hidden until Present slides them in.
  info_->SetVisible(false);
  continue_->SetVisible(false);
  raceResults_->SetVisible(false);
  players_->SetVisible(false);
}

void TResultsElement::Update(double) {
  // The results are read again on every frame.
  if (IRaceView* view = Display().RaceView()) SetResults(view->Results());
}

void TResultsElement::SetResults(const TRaceResults& results) {
  // At most six lines are filled; lines beyond the result count stay hidden.
  const int n = std::min(results.Count(), int(lines_.size()));
  for (int k = 0; k < n; ++k) {
    const TRaceFinalist& f = results.GetFinalist(k);
    lines_[size_t(k)].Set(f.name, f.timeText, ResultLineFrame(k, f.human));
  }
}

void TResultsElement::SetRace(const TRace& race) {
  if (!raceName_) return;
  raceName_->SetText(race.title);
  const int stars = race.Stars();
  // For example, 2 stars leave star0 and star1 opaque and star2 at 0.25.
  for (int i = 0; i < 3; ++i) stars_[size_t(i)]->SetClrAlpha(i < stars ? 1.0f : 0.25f);
  best_->SetText(FormatRaceTime(race.bestTime));
  // At 3 stars, a text replaces the target time.
  target_->SetText(stars >= 3 ? "Ownage!" : FormatRaceTime(race.TargetTime(stars)));
}

void TResultsElement::Present() {
  if (!info_) return;
  const struct {
    TTransformableGuiComponent* component;
    float sign;
    double delay, duration;
  } slides[] = {{info_, 1.0f, 0.0, 0.7}, {continue_, 1.0f, 0.4, 0.5}, {raceResults_, -1.0f, 0.4, 0.5},
                {players_, -1.0f, 0.0, 0.7}};
  for (const auto& s : slides) {
    s.component->SetVisible(true);
    // Auto-removed: when a slide ends, Stop sets its end position and it leaves the display.
    auto& slide = Display().AddEffect<TSlideEffect>();
    slide.SetComponent(s.component);
    slide.SetEasing<TFinishFunc1D>();
    // Starts one component width away on x (+ or - by sign) at the same top, and ends at x = 0.
    slide.StartPos = TVec2{s.sign * s.component->Width(), s.component->Top()};
    slide.EndPos = TVec2{0.0f, s.component->Top()};
    slide.Delay = s.delay;
    slide.Duration = s.duration;
    slide.Start();
  }
}

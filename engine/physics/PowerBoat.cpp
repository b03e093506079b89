/*
 * Runs a power boat's engines, rudders and hull water resistance. TPowerBoat::ComputeForces first
 * adds the buoy-object forces. It then updates each TBoatPropulsion, which steps the engine turns
 * and pushes thrust at the propeller. Next each TRudder adds blade lift and lets the angle drift
 * back, and finally the local forward velocity is scaled when ForwardVelocityScale is not 1. A
 * rudder holds its angle only for the Update after SetAngle, so drivers must call SetSteering
 * every step to keep it. LoadParams and AssignParams rebuild the engines and rudders bound to this
 * boat.
 */
#include "engine/physics/PowerBoat.h"

#include <cmath>

#include "platform/Assert.h"
#include "platform/Format.h"

namespace {

// Rejects a propulsion value the engine-turns model cannot run with.
void Require(bool ok, const char* name, float value, const char* rule) {
  // A non-finite value fails even when ok is true, so callers that pass true use this as a pure
  // finiteness test.
  if (!ok || !std::isfinite(value)) {
    throw EEngineError(Format("TBoatPropulsion.Create: %s must be %s (is %g)", name, rule, double(value)));
  }
}

void RequireVec(const TVec3& v, const char* name) {
  // A zero vector is rejected too, because the thrust direction is normalised from it.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || Vec3IsNull(v)) {
    throw EEngineError(Format("TBoatPropulsion.Create: %s must be a finite non-zero vector (is %g, %g, %g)", name,
                              double(v.x), double(v.y), double(v.z)));
  }
}

void RequireFinite(float v, const char* where, const char* name) {
  if (!std::isfinite(v)) throw EEngineError(Format("%s: %s must be a number (is %g)", where, name, double(v)));
}

}  // namespace

// ---- TRudder -------------------------------------------------------------------------------

TRudder::TRudder(TPowerBoat* Boat_, const TRudderDesc& Desc) {
  if (!Boat_) RaiseAssertionFailed("TRudder.Create: Boat must be assigned", __FILE__, __LINE__);
  RequireFinite(Desc.Area, "TRudder.Create", "Area");
  RequireFinite(Desc.MaxAngleDegrees, "TRudder.Create", "MaxAngle");
  RequireFinite(Desc.ReturnFactor, "TRudder.Create", "ReturnFactor");
  if (!std::isfinite(Desc.Position.x) || !std::isfinite(Desc.Position.y) || !std::isfinite(Desc.Position.z)) {
    throw EEngineError("TRudder.Create: Position must be finite");
  }
  Boat = Boat_;
  Position = Desc.Position;
  // A ReturnFactor of 0.5 gives a rate of 2; 0 would divide by zero, so it maps to 1.
  ReturnRate = Desc.ReturnFactor == 0.0f ? 1.0f : 1.0f / Desc.ReturnFactor;
  Area = Desc.Area;
  MaxAngle = DegToRadSingle(Desc.MaxAngleDegrees);
}

// Copies the current Angle but leaves Steered false, so the copy drifts back unless it is steered
// again.
TRudder::TRudder(TPowerBoat* Boat_, const TRudder& Source) {
  if (!Boat_) RaiseAssertionFailed("TRudder.Create: Boat must be assigned", __FILE__, __LINE__);
  Boat = Boat_;
  Position = Source.Position;
  ReturnRate = Source.ReturnRate;
  Angle = Source.Angle;
  Area = Source.Area;
  MaxAngle = Source.MaxAngle;
}

void TRudder::SetAngle(float Value) {
  Angle = FloatClamp(Value, -MaxAngle, MaxAngle);
  Steered = true;
}

void TRudder::Update(float dt) {
  // Flow at the blade in body axes: GetPointVelocity takes the body-axes Position and returns a
  // world velocity, which is turned back.
  const TVec3 u = Boat->WorldToLocalDir(Boat->GetPointVelocity(Position));
  float s, c;
  SinCosSingle(Angle, s, c);
  // Blade normal in the local XY plane; at Angle 0 it is (0, -1, 0), across the forward X axis.
  const TVec3 n{s, -c, 0.0f};
  // A flow so slow that its square underflows counts as none: normalising it would give NaN.
  const bool moving = !Vec3IsNull(u) && Vec3LengthSq(u) > 0.0f;
  if (moving && PlaneEvaluatePoint(GetLocalWaterPlane(*Boat, Position), Position) > 0.0f) {
    // Lift of the blade across the flow.
    const float across = Vec3Dot(Vec3Normalized(u), n);
    // The force grows with the square of the flow speed and the cosine between flow and normal.
    // The sign of Position.x flips it, so a blade at x = -1.2 pushes along -n.
    Boat->AddForceAtPoint(
        Position, Vec3Scale(n, float(SignSingle(Position.x)) * across * Area * HalfWaterDensity * Vec3LengthSq(u)));
  }

  // The flag is cleared here, so the next step without a SetAngle call starts the return.
  if (Steered) {
    Steered = false;
    return;
  }
  // Near centre the angle decays: with dt = 0.0125 it keeps 98.75% per step.
  if (std::fabs(Angle) < 0.15f) {
    Angle *= 1.0f - dt;
  } else {
    // A far-turned rudder is swung back by the boat's own yaw.
    const TVec3 along{c, s, 0.0f};
    const float side = moving ? Vec3Dot(Vec3Normalized(u), along) : 0.0f;
    // The yaw rate, times ReturnRate, moves the angle in the direction of the flow's sign along
    // the blade. With no flow, side is 0. The result is clamped again.
    Angle += float(SignSingle(side)) * Boat->AngularVelocity.z * dt * ReturnRate;
    Angle = FloatClamp(Angle, -MaxAngle, MaxAngle);
  }
}

// ---- TBoatPropulsion -----------------------------------------------------------------------

namespace {

// (1 - (1 - m)^2) * DrivePower / m^2 - TurnsDrag: the load coefficient that makes full
// throttle at full load settle at m turns.
float LoadCoefFor(float maxTurns, float drivePower, float turnsDrag) {
  // With m = 0.7 and DrivePower and TurnsDrag both 2: f = 0.3, 2 * 0.91 / 0.49 - 2 ≈ 1.714.
  const float f = 1.0f - maxTurns;
  return drivePower * (1.0f - f * f) / (maxTurns * maxTurns) - turnsDrag;
}

}  // namespace

TBoatPropulsion::TBoatPropulsion(TPowerBoat* Boat_, const TBoatPropulsionDesc& Desc) {
  if (!Boat_) RaiseAssertionFailed("TBoatPropulsion.Create: Boat must be assigned", __FILE__, __LINE__);
  // Every divisor of the turns model must stay positive, or the turns become NaN in the first
  // step and the boat is lost.
  Require(Desc.IdlingTurns >= 0.0f && Desc.IdlingTurns <= 1.0f, "IdlingTurns", Desc.IdlingTurns, "within 0..1");
  // Inertia > 0 and PropInertia >= 0 keep the Update divisor load * j + Inertia positive. In
  // overrun it is Inertia * (1 - 0.25 * load), still positive because load <= 1.
  Require(Desc.Inertia > 0.0f, "Inertia", Desc.Inertia, "greater than 0");
  Require(Desc.PropInertia >= 0.0f, "PropInertia", Desc.PropInertia, "0 or more");
  // ClutchMaxTurns divides the clutch fraction, PropRadius the immersion, and MaxLoadTurns and
  // MaxNitroTurns are squared divisors in LoadCoefFor.
  Require(Desc.ClutchMaxTurns > 0.0f, "ClutchMaxTurns", Desc.ClutchMaxTurns, "greater than 0");
  Require(Desc.MaxLoadTurns > 0.0f, "MaxLoadTurns", Desc.MaxLoadTurns, "greater than 0");
  Require(Desc.MaxNitroTurns > 0.0f, "MaxNitroTurns", Desc.MaxNitroTurns, "greater than 0");
  Require(Desc.PropRadius > 0.0f, "PropRadius", Desc.PropRadius, "greater than 0");
  Require(true, "MaxThrust", Desc.MaxThrust, "a number");
  if (Desc.UpgradedMaxThrust) Require(true, "UpgradedMaxThrust", *Desc.UpgradedMaxThrust, "a number");
  Require(true, "ThrustRudderTransform", Desc.ThrustRudderTransform, "a number");
  if (Desc.UpgradedThrustRudderTransform) {
    Require(true, "UpgradedThrustRudderTransform", *Desc.UpgradedThrustRudderTransform, "a number");
  }
  if (Desc.ThrustDirection) {
    RequireVec(*Desc.ThrustDirection, "ThrustDirection");
  } else {
    // The default direction points from the propeller to the body origin.
    RequireVec(Desc.PropPosition, "PropPosition (without ThrustDirection)");
  }
  // PropPosition must be finite even with an explicit ThrustDirection; when it is not, this call
  // always throws.
  if (!std::isfinite(Desc.PropPosition.x) || !std::isfinite(Desc.PropPosition.y) || !std::isfinite(Desc.PropPosition.z)) {
    RequireVec(Desc.PropPosition, "PropPosition");
  }

  Boat = Boat_;
  IdlingTurns = Desc.IdlingTurns;
  Inertia = Desc.Inertia;
  ClutchMaxTurns = Desc.ClutchMaxTurns;
  MaxLoadTurns = Desc.MaxLoadTurns;
  MaxNitroTurns = Desc.MaxNitroTurns;
  PropRadius = Desc.PropRadius;
  PropInertia = Desc.PropInertia;
  PropPosition = Desc.PropPosition;
  MaxThrust = Desc.MaxThrust;
  UpgradedMaxThrust = Desc.UpgradedMaxThrust.value_or(MaxThrust);
  ThrustRudderTransform = Desc.ThrustRudderTransform;
  UpgradedThrustRudderTransform = Desc.UpgradedThrustRudderTransform.value_or(ThrustRudderTransform);

  // DrivePower and TurnsDrag are member defaults, not data values, so both coefficients depend
  // only on the turns limits.
  LoadCoef = LoadCoefFor(MaxLoadTurns, DrivePower, TurnsDrag);
  NitroLoadCoef = LoadCoefFor(MaxNitroTurns, DrivePower, TurnsDrag);
  // The throttle at which drive equals drag at IdlingTurns with no load.
  IdleThrottle = IdlingTurns * TurnsDrag / ((2.0f - IdlingTurns) * DrivePower);
  EngineThrottle = IdleThrottle;

  ThrustDirection = Desc.ThrustDirection ? Vec3Normalized(*Desc.ThrustDirection) : -Vec3Normalized(PropPosition);
  const TVec3 up = Vec3ZAxis;
  if (Vec3Equal(ThrustDirection, up)) {
    RudderTurnAxis = Vec3YAxis;
  } else {
    // The axis the rudder turns the jet around; for thrust along +X it is (0, 0, -1).
    RudderTurnAxis = Vec3Cross(ThrustDirection, Vec3Cross(ThrustDirection, up));
  }
}

// The member-wise copy carries Turns, the throttle and the flags; only the boat changes.
TBoatPropulsion::TBoatPropulsion(TPowerBoat* Boat_, const TBoatPropulsion& Source) : TBoatPropulsion(Source) {
  if (!Boat_) RaiseAssertionFailed("TBoatPropulsion.Create: Boat must be assigned", __FILE__, __LINE__);
  Boat = Boat_;
}

// The lower bound is IdleThrottle, so a zero throttle still holds the engine at idling turns.
void TBoatPropulsion::SetThrottle(float Value) { EngineThrottle = FloatClamp(Value, IdleThrottle, 1.0f); }

void TBoatPropulsion::Update(float dt) {
  const float depth = PlaneEvaluatePoint(GetLocalWaterPlane(*Boat, PropPosition), PropPosition);
  // Share of the propeller disc on the positive side of the water plane: depth -PropRadius gives
  // 0, 0 gives 0.5 and +PropRadius gives 1.
  const float immersion = (depth + PropRadius) / (2.0f * PropRadius);
  // The clutch engages as turns rise above idle; with the defaults, Turns 0.2 gives (0.2 - 0.1) /
  // 0.2 = 0.5.
  const float clutch = FloatClamp((Turns - IdlingTurns) / ClutchMaxTurns, 0.0f, 1.0f);
  float load = FloatClamp(immersion, 0.0f, 1.0f) * clutch;
  // Reverse halves the load. Its sign is applied only after the turns update, so the turns model
  // always sees a load of 0 or more.
  if (Reverse) load *= 0.5f;
  const float k = Nitro ? NitroLoadCoef : LoadCoef;
  const float f = 1.0f - Turns;
  const float drive = (1.0f - f * f) * DrivePower * EngineThrottle;
  const float drag = Turns * Turns * (k * load + TurnsDrag);
  // Above the load limit the engine runs away faster: a negative propeller inertia.
  const bool overrun = Turns > MaxLoadTurns && (!Nitro || Turns > MaxNitroTurns);
  const float j = overrun ? -0.25f * Inertia : PropInertia;
  Turns += (drive - drag) / (load * j + Inertia) * dt;

  if (Reverse) load = -load;
  // The turns keep updating with the propeller in the air; only the thrust is dropped.
  if (immersion <= 0.0f) {
    Thrust = Vec3Zero;  // the propeller turns in the air
    return;
  }
  const float maxThrust = ThrustUpgraded ? UpgradedMaxThrust : MaxThrust;
  // For example, MaxThrust 3000, Turns 0.7 and full load give 2100 N along ThrustDirection; in
  // reverse the sign is opposite.
  Thrust = Vec3Scale(ThrustDirection, maxThrust * Turns * load);
  const float r = Boat->GetRudderAngle();
  // Up to 0.02 rad the rudder counts as centred and all thrust goes straight.
  if (std::fabs(r) <= 0.02f) {
    Boat->AddForceAtPoint(PropPosition, Thrust);
    return;
  }
  // Part of the jet follows the rudder.
  const float s = (RudderTransformUpgraded && Boat->Speed < 14.0f) ? UpgradedThrustRudderTransform : ThrustRudderTransform;
  Boat->AddForceAtPoint(PropPosition, Vec3Scale(Thrust, 1.0f - s));
  Vec3RotateAround(Thrust, RudderTurnAxis, r);
  Boat->AddForceAtPoint(PropPosition, Vec3Scale(Thrust, s));
}

// ---- TPowerBoat ----------------------------------------------------------------------------

TPowerBoat::TPowerBoat(TSceneNode* Node) : TBuoyObject(Node) {
  SetSleeping(false);
  SleepMode = 0;
  DampingEnabled = false;
  ForwardVelocityScale = 1.0f;
}

TPowerBoat::~TPowerBoat() = default;

void TPowerBoat::LoadParams(const TBoatDesc& Desc) {
  // Check the engines and rudders before anything changes.
  std::vector<std::unique_ptr<TBoatPropulsion>> propulsions;
  for (const auto& p : Desc.Propulsions) propulsions.push_back(std::make_unique<TBoatPropulsion>(this, p));
  std::vector<std::unique_ptr<TRudder>> rudders;
  for (const auto& r : Desc.Rudders) rudders.push_back(std::make_unique<TRudder>(this, r));

  // Nothing on the boat changes until both lists are built, and the new parts already point at
  // this boat.
  TBuoyObject::LoadParams(Desc.Body);
  Propulsions = std::move(propulsions);
  PropulsionCount = int(Propulsions.size());
  BoxAirResistance = Desc.Air;
  MinWaterResistance = Desc.MinWater;
  MaxWaterResistance = Desc.MaxWater;
  WaterResOffset = Desc.WaterResOffset;
  // The upgraded resistance is the normal one with optional Y values; ApplyResistance uses it
  // while RudderUpgraded is set.
  UpgMinWaterResistance = MinWaterResistance;
  UpgMaxWaterResistance = MaxWaterResistance;
  if (Desc.RudderUpgMinWaterY) UpgMinWaterResistance.y = *Desc.RudderUpgMinWaterY;
  if (Desc.RudderUpgMaxWaterY) UpgMaxWaterResistance.y = *Desc.RudderUpgMaxWaterY;
  Rudders = std::move(rudders);
  RudderCount = int(Rudders.size());
}

void TPowerBoat::ComputeForces() {
  TBuoyObject::ComputeForces();
  const float dt = LastDt;
  // Propulsions run before rudders, so the jet follows the angle the driver set before the rudders
  // drift back.
  for (auto& p : Propulsions) p->Update(dt);
  for (auto& r : Rudders) r->Update(dt);
  if (ForwardVelocityScale != 1.0f) {
    TVec3 v = WorldToLocalDir(Velocity);
    // dt / 0.0125 makes the scale apply per 0.0125 s; at that step 10 m/s with a scale of 0.98
    // becomes 9.8. SetVelocity also refreshes Speed.
    v.x = FloatLerp(v.x, v.x * ForwardVelocityScale, dt / 0.0125f);
    SetVelocity(LocalToWorldDir(v));
  }
}

void TPowerBoat::ApplyResistance() {
  for (auto& b : Buoys) {
    b->ApplyResistance();
    if (!(b->SubmergedVolume > 0.00001f)) continue;
    // Flow past the hull at the submerged box centre, in body axes.
    const TVec3 u = -WorldToLocalDir(GetPointVelocity(b->SubmergedBoxCentre));
    const float t = b->SubmergedFraction();
    const TVec3& lo = RudderUpgraded ? UpgMinWaterResistance : MinWaterResistance;
    const TVec3& hi = RudderUpgraded ? UpgMaxWaterResistance : MaxWaterResistance;
    const TVec3& s = b->SubmergedBoxSize;
    TVec3 f;
    for (int i = 0; i < 3; ++i) {
      const float e = FloatLerp(lo[i], hi[i], t);
      // Quadratic drag on the face across axis i; for X the area is size.y * size.z. |u| * u keeps
      // the flow's sign, so the force opposes the motion, and the coefficient moves from Min to
      // Max as the buoy sinks.
      f[i] = std::fabs(u[i]) * u[i] * s[(i + 1) % 3] * s[(i + 2) % 3] * e * HalfWaterDensity;
    }
    Vec3AddTo(Force, f);
    Vec3AddTo(Torque, Vec3Cross(WaterResOffset, Vec3Scale(f, 0.5f)));
  }
  // The damping multiplies the spin once per call, whatever dt is.
  if (GetSubmergedVolume() < 0.001f) {
    Vec3MulComponents(AngularVelocity, AirAngularDamping);
  } else {
    Vec3MulComponents(AngularVelocity, WaterAngularDamping);
  }
}

void TPowerBoat::AssignParams(const TRigidBody& Source) {
  TBuoyObject::AssignParams(Source);
  const auto* src = dynamic_cast<const TPowerBoat*>(&Source);
  if (!src) throw EEngineError("TPowerBoat.AssignParams: parameter must be powerboat");
  // Copying from itself would clear the lists it reads from.
  if (src == this) return;
  Propulsions.clear();
  for (const auto& p : src->Propulsions) Propulsions.push_back(std::make_unique<TBoatPropulsion>(this, *p));
  PropulsionCount = int(Propulsions.size());
  Rudders.clear();
  for (const auto& r : src->Rudders) Rudders.push_back(std::make_unique<TRudder>(this, *r));
  RudderCount = int(Rudders.size());
  BoxAirResistance = src->BoxAirResistance;
  MinWaterResistance = src->MinWaterResistance;
  MaxWaterResistance = src->MaxWaterResistance;
  UpgMinWaterResistance = src->UpgMinWaterResistance;
  UpgMaxWaterResistance = src->UpgMaxWaterResistance;
  WaterResOffset = src->WaterResOffset;
}

void TPowerBoat::SetThrottle(float Value) {
  if (std::isnan(Value)) Value = 0.0f;
  // Throttle still holds the old value here, so Reverse follows each sign change; for example, 0.5
  // to -0.3 sets it.
  if (SignSingle(Value) != SignSingle(Throttle)) {
    for (auto& p : Propulsions) p->Reverse = Value < 0.0f;
  }
  Throttle = FloatClamp(Value, -1.0f, 1.0f);
  for (auto& p : Propulsions) p->SetThrottle(std::fabs(Throttle));
}

void TPowerBoat::SetSteering(float Angle) {
  if (std::isnan(Angle)) Angle = 0.0f;
  for (auto& r : Rudders) {
    // Without the upgrade, HalfRudder limits steering to half of each rudder's MaxAngle, which is
    // ±0.262 rad for 30 degrees.
    if (HalfRudder && !RudderUpgraded) {
      const float half = r->MaxAngle * 0.5f;
      r->SetAngle(FloatClamp(Angle, -half, half));
    } else {
      r->SetAngle(Angle);
    }
  }
}

float TPowerBoat::GetRudderAngle() const {
  if (Rudders.empty()) return 0.0f;
  if (Rudders.size() == 1) return Rudders[0]->Angle;
  float sum = 0.0f;
  for (const auto& r : Rudders) sum += r->Angle;
  return sum / float(Rudders.size());
}

void TPowerBoat::SetUpgradedThrust(bool Value) {
  for (auto& p : Propulsions) p->ThrustUpgraded = Value;
}

void TPowerBoat::ResetEngines() {
  for (auto& p : Propulsions) {
    p->EngineThrottle = p->IdleThrottle;
    p->Turns = p->IdlingTurns;
  }
}

void TPowerBoat::StartEngines() {
  for (auto& p : Propulsions) {
    p->EngineThrottle = p->IdleThrottle;
    // Turns start at 1.5 times idling, then settle back to IdlingTurns under IdleThrottle.
    p->Turns = 1.5f * p->IdlingTurns;
  }
}

TBoatPropulsion& TPowerBoat::GetPropulsion(int Index) const {
  ENGINE_ASSERT(Index >= 0 && Index < PropulsionCount);
  return *Propulsions[size_t(Index)];
}

TRudder& TPowerBoat::GetRudder(int Index) const {
  ENGINE_ASSERT(Index >= 0 && Index < RudderCount);
  return *Rudders[size_t(Index)];
}

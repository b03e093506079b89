/*
 * Adds seaplane forces on top of the buoy object. ComputeForces first lets the buoy object add its
 * forces, then eases the throttle and auto flaps and takes one stall factor for the whole step. It
 * then adds wing, tail, control-surface, drag, propeller, wing-tip float and water-rudder forces,
 * each in body axes at a body point. ApplyResistance replaces the buoy-object resistance with the
 * buoys' own plus skin friction and float-box drag. Most terms are quadratic in a flow speed, so
 * the helpers first skip a zero flow that cannot be normalised.
 */
#include "engine/physics/SeaplaneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Exception.h"

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kAirHalfDensity = 0.6f;
constexpr float kStallStart = 15.0f;  // degrees of angle of attack
constexpr float kStallFull = 30.0f;
// Below this Reynolds number the friction line formula has its pole (at 100); the friction of
// such slow flow is negligible, so the number is held there.
constexpr float kMinReynolds = 1.0e4f;

}  // namespace

void TSeaplaneObject::LoadParams(const TSeaplaneDesc& Desc) {
  TBuoyObject::LoadParams(Desc.Body);
  Params = Desc;
  Params.Body = {};  // the buoys live in the buoy-object part
}

TVec3 TSeaplaneObject::FlowAt(const TVec3& Point) const { return -WorldToLocalDir(GetPointVelocity(Point)); }

float TSeaplaneObject::StallFactor() const {
  const TVec3 flow = -WorldToLocalDir(Velocity);
  TVec3 n;
  Vec3Lerp(Params.LeftWingNormal, Params.RightWingNormal, n, 0.5f);
  if (Vec3IsNull(flow) || Vec3IsNull(n)) return 1.0f;
  // |cos| of the angle between the flow and the mean wing normal is the sine of the angle between
  // the flow and the wing plane, so asin yields the angle of attack in 0..90 degrees. The clamp
  // keeps rounding inside asin's domain.
  const float s = std::clamp(std::fabs(Vec3Dot(Vec3Normalized(flow), Vec3Normalized(n))), 0.0f, 1.0f);
  const float angle = std::asin(s) * 180.0f / std::numbers::pi_v<float>;
  // The negated test treats a NaN angle as unstalled. Example: 22.5 degrees gives 1 - 7.5 / 15 =
  // 0.5.
  if (!(angle > kStallStart)) return 1.0f;
  return std::clamp(1.0f - (angle - kStallStart) / (kStallFull - kStallStart), 0.0f, 1.0f);
}

void TSeaplaneObject::ComputeForces() {
  TBuoyObject::ComputeForces();
  const TSeaplaneDesc& P = Params;
  const float dt = LastDt;

  // Closes a 2*dt share of the gap to the target each step; a 0.016 s step closes 3.2% of it.
  Throttle = FloatLerp(Throttle, ThrottleTarget, 2.0f * dt);
  if (AutoFlaps) {
    // x is 0 at FlapsStartRaiseSpeed and 1 at that speed plus FlapsRaiseSpeedDelta. Example: start
    // 20, delta 20 and Speed 30 give x = 0.5. A zero delta switches at the start speed instead of
    // dividing by zero.
    const float x = P.FlapsRaiseSpeedDelta != 0.0f
                        ? std::min(std::max(Speed - P.FlapsStartRaiseSpeed, 0.0f) / P.FlapsRaiseSpeedDelta, 1.0f)
                        : (Speed > P.FlapsStartRaiseSpeed ? 1.0f : 0.0f);
    Flaps = FloatLerp(P.MaxFlapsCoef, 1.0f, x);
  }
  const float stall = StallFactor();
  // The propeller slipstream along -X. It is added to the flow of both stabilisers and the rudder,
  // but not to the elevator's.
  const TVec3 wash{-P.PropMaxAirSpeed * Throttle, 0.0f, 0.0f};

  // Wings.
  auto wing = [&](const TVec3& centre, const TVec3& normal, float aileronShare) {
    const TVec3 f = FlowAt(centre);
    if (Vec3IsNull(f)) return;
    const float c = Vec3Dot(Vec3Normalized(f), normal);
    // A fully stalled wing (factor 0) keeps 1.2 * Flaps; an unstalled one (factor 1) gets Flaps *
    // WingLiftCoef.
    const float k = FloatLerp(1.2f * Flaps, Flaps * P.WingLiftCoef, stall);
    AddForceAtPoint(centre, normal * (Vec3LengthSq(f) * k * aileronShare * c * P.WingArea * kAirHalfDensity));
  };
  // Aileron deflection shifts lift between the wings. Example: 0.1 rad gives 1 - 0.1 / (pi/2) ≈
  // 0.936 on the left and ≈ 1.064 on the right.
  wing(P.LeftWingCenter, P.LeftWingNormal, 1.0f - AileronAngle / kHalfPi);
  wing(P.RightWingCenter, P.RightWingNormal, 1.0f + AileronAngle / kHalfPi);

  // A lifting surface with normal N at centre: |f|^2 (f^ . N) area 0.6 along N; x scaled by
  // xScale (the control surfaces' drag share).
  auto surface = [&](const TVec3& centre, const TVec3& flow, const TVec3& N, float area, float xScale) {
    if (Vec3IsNull(flow)) return;
    TVec3 F = N * (Vec3LengthSq(flow) * Vec3Dot(Vec3Normalized(flow), N) * area * kAirHalfDensity);
    F.x *= xScale;
    AddForceAtPoint(centre, F);
  };
  surface(P.VerticalStabilizerAirCenter, FlowAt(P.VerticalStabilizerAirCenter) + wash, Vec3YAxis,
          P.VerticalStabilizerArea, 1.0f);
  surface(P.HorizontalStabilizerAirCenter, FlowAt(P.HorizontalStabilizerAirCenter) + wash,
          P.HorizontalStabilizerNormal, P.HorizontalStabilizerArea, 1.0f);
  // The angle tilts -Y toward X. The surface force uses N twice, so the sign of N does not change
  // the result.
  const TVec3 rudderN{std::sin(RudderAngle), -std::cos(RudderAngle), 0.0f};
  surface(P.RudderCenter, FlowAt(P.RudderCenter) + wash, rudderN, P.RudderArea, P.FlapsDragCoef);
  const TVec3 elevatorN{-std::sin(ElevatorAngle), 0.0f, std::cos(ElevatorAngle)};
  surface(P.ElevatorCenter, FlowAt(P.ElevatorCenter), elevatorN, P.ElevatorArea, P.FlapsDragCoef);

  // Ailerons.
  auto aileron = [&](const TVec3& centre, TVec3 normal, float angle) {
    Vec3RotateAround(normal, P.AileronAxis, angle);
    const TVec3 f = FlowAt(centre);
    if (Vec3IsNull(f)) return;
    TVec3 F = normal * (Vec3LengthSq(f) * Vec3Dot(Vec3Normalized(f), normal) * Flaps * P.AileronLiftCoef *
                        P.AileronArea * kAirHalfDensity);
    F.x *= P.FlapsDragCoef;
    AddForceAtPoint(centre, F);
  };
  aileron(P.LeftAileronCenter, P.LeftWingNormal, -AileronAngle);
  aileron(P.RightAileronCenter, P.RightWingNormal, AileronAngle);

  // Drag.
  const TVec3 v = WorldToLocalDir(Velocity);
  if (!Vec3IsNull(v)) {
    // -|v| v scaled per axis by P.Drag: quadratic drag with a separate coefficient on each body
    // axis.
    TVec3 F = v * (-Speed);
    Vec3MulComponents(F, P.Drag);
    AddForceAtPoint(P.DragCenter, F);
  }
  // Propeller.
  if (Throttle > 0.2f) AddForceAtPoint(P.PropPos, P.PropThrust * (Throttle * (0.5f * Throttle + 0.5f)));

  // Wing-tip floats.
  for (const TVec3& tip : {TVec3{0.0f, 7.0f, 1.5f}, TVec3{0.0f, -7.0f, 1.5f}}) {
    const float depth = PlaneEvaluatePoint(WaterPlane, tip);
    if (depth > 0.0f) {
      const TVec3 f = FlowAt(tip);
      AddForceAtPoint(tip, f * (Vec3Length(f) * HalfWaterDensity * 0.07f * depth));
    }
  }
  // A nose in the water cuts the engine.
  if (PlaneEvaluatePoint(WaterPlane, {2.3f, 0.0f, 0.3f}) > -0.7f) {
    ThrottleTarget = 0.0f;
    Throttle *= 0.9f;
    if (Throttle < 0.01f) Throttle = 0.0f;
  }
  // Water rudder.
  if (PlaneEvaluatePoint(WaterPlane, P.WaterRudderPos) >= 0.0f) {
    const TVec3 u = WorldToLocalDir(GetPointVelocity(P.WaterRudderPos));
    if (!Vec3IsNull(u)) {
      const TVec3 N{std::sin(RudderAngle), -std::cos(RudderAngle), 0.0f};
      // Uses the same tilted normal as the air rudder. It acts only while the water rudder point's
      // plane value is at least 0.
      AddForceAtPoint(P.WaterRudderPos, N * (float(SignSingle(P.WaterRudderPos.x)) * Vec3Dot(Vec3Normalized(u), N) *
                                             P.WaterRudderArea * HalfWaterDensity * Vec3LengthSq(u)));
    }
  }
}

void TSeaplaneObject::ApplyResistance() {
  // A body at rest gets no resistance at all, not even the buoys' own.
  if (Vec3IsNull(Velocity)) return;
  const TVec3 bodyFlow = -WorldToLocalDir(Velocity);
  const TVec3 unitFlow = Vec3Normalized(bodyFlow);
  for (const auto& buoy : Buoys) {
    buoy->ApplyResistance();
    if (buoy->WettedArea > 0.0f) {
      // Example: 5 m/s over a 2 m submerged box length gives Re ≈ 9.96e5, l ≈ 4 and cf ≈ 0.075 /
      // 16 ≈ 0.0047. At the 1e4 floor, l is 2 and cf is about 0.019.
      const float re = std::max(Speed * buoy->SubmergedBoxSize.x / 1.004e-5f, kMinReynolds);
      const float l = std::log10(re) - 2.0f;
      const float cf = 0.075f / (l * l);
      // unitFlow is the reversed body-axis velocity, so the friction opposes the motion.
      AddForceAtPoint(buoy->SubmergedCentroid, unitFlow * (Speed * Speed * buoy->WettedArea * HalfWaterDensity * cf));
    }
    if (buoy->SubmergedVolume > 0.00001f) {
      const TVec3 u = -WorldToLocalDir(GetPointVelocity(buoy->SubmergedBoxCentre));
      const float t = buoy->SubmergedFraction();
      TVec3 e;
      Vec3Lerp({0.0f, 0.2f, 0.2f}, {0.01f, 1.2f, 0.5f}, e, t);
      const TVec3& s = buoy->SubmergedBoxSize;
      TVec3 F;
      for (int i = 0; i < 3; ++i)
        F[i] = std::fabs(u[i]) * u[i] * s[(i + 1) % 3] * s[(i + 2) % 3] * e[i] * HalfWaterDensity;
      Force += F;
      // This goes straight into the accumulators. The torque uses the centroid with its Z dropped
      // and only half the force.
      Torque += Vec3Cross({buoy->SubmergedCentroid.x, buoy->SubmergedCentroid.y, 0.0f}, F * 0.5f);
    }
  }
  // The negated test also damps when the volume is NaN; otherwise damping starts at 0.001
  // submerged.
  if (!(GetSubmergedVolume() < 0.001f)) Vec3MulComponents(AngularVelocity, WaterAngularDamping);
}

void TSeaplaneObject::AssignParams(const TRigidBody& Source) {
  TBuoyObject::AssignParams(Source);
  const auto* src = dynamic_cast<const TSeaplaneObject*>(&Source);
  if (!src) throw EEngineError("TSeaplane.AssignParams: parameter must be seaplane object");
  ThrottleTarget = src->ThrottleTarget;
  Throttle = src->Throttle;
  Flaps = src->Flaps;
  RudderAngle = src->RudderAngle;
  ElevatorAngle = src->ElevatorAngle;
  AileronAngle = src->AileronAngle;
  AutoFlaps = src->AutoFlaps;
  Params = src->Params;
}

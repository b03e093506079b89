/*
 * Adds rocket behaviour to the buoy object. Until the first buoy first reports submerged volume,
 * ApplyResistance replaces the buoy-object resistance with that buoy's own resistance plus
 * quadratic air drag at its hull box centre and at its tail. On that first wetting ComputeForces
 * latches InWater, halves the velocity and clears the spin.
 */
#include "engine/physics/Rocket.h"

#include "platform/Exception.h"

namespace {

constexpr float kAirDragHalfDensity = 0.6f;  // 1.2 / 2

// -u^ |u|^2 * k, or zero for a zero u.
TVec3 DragAlong(const TVec3& u, float k) {
  // A zero flow has no direction to normalise, so it gives no drag.
  if (Vec3IsNull(u)) return Vec3Zero;
  // Example: u = (10, 0, 0) and k = 0.6 give (-1, 0, 0) * 100 * 0.6 = (-60, 0, 0).
  return Vec3Normalized(u) * (-Vec3LengthSq(u) * k);
}

}  // namespace

TRocket::TRocket(TSceneNode* Node) : TBuoyObject(Node) {
  SetSleeping(false);
  SleepMode = 0;
  DampingEnabled = false;
}

void TRocket::LoadParams(const TBuoyObjectDesc& Desc) {
  if (Desc.Buoys.empty()) throw EEngineError("TRocket.LoadParams: a rocket needs at least one buoy");
  TBuoyObject::LoadParams(Desc);
}

void TRocket::ComputeForces() {
  TBuoyObject::ComputeForces();
  // InWater latches here; only AssignParams can clear it again, so the halving and the spin reset
  // happen once.
  if (BuoyCount > 0 && !InWater && GetBuoy(0).SubmergedVolume > 0.0f) {
    InWater = true;
    SetVelocity(Velocity * 0.5f);
    AngularVelocity = Vec3Zero;
    BurnTime = 0.0f;
  }
  // A burn would drive the rocket here; nothing gives it one.
}

void TRocket::ApplyResistance() {
  if (InWater || BuoyCount == 0) {
    TBuoyObject::ApplyResistance();
    return;
  }
  TBuoy& buoy = GetBuoy(0);
  buoy.ApplyResistance();
  const TVec3& C = buoy.HullBoxCentre;
  const TVec3& S = buoy.HullBoxSize;
  const TVec3& A = buoy.HullFaceAreas;

  const TVec3 u = WorldToLocalDir(GetPointVelocity(C));
  if (!Vec3IsNull(u)) {
    TVec3 f = DragAlong(u, kAirDragHalfDensity);
    // A's components set the body-axis scaling: along X only 0.05 of A.x, sideways twice A.y and
    // A.z. Flying nose first therefore meets far less drag than sliding.
    Vec3MulComponents(f, {A.x * 0.05f, A.y * 2.0f, A.z * 2.0f});
    AddForceAtPoint(C, f);
  }
  // This point lies half the hull box length behind its centre. The zero X factor below leaves
  // only sideways drag here, so sideways flow at the tail also gives a torque.
  const TVec3 tail = C + TVec3{-S.x * 0.5f, 0.0f, 0.0f};
  const TVec3 ut = WorldToLocalDir(GetPointVelocity(tail));
  if (!Vec3IsNull(ut)) {
    TVec3 f = DragAlong(ut, 1.12f * kAirDragHalfDensity);
    Vec3MulComponents(f, {0.0f, 0.8f, 0.8f});
    AddForceAtPoint(tail, f);
  }
}

void TRocket::AssignParams(const TRigidBody& Source) {
  TBuoyObject::AssignParams(Source);
  const auto* src = dynamic_cast<const TRocket*>(&Source);
  if (!src) throw EEngineError("TRocket.AssignParams: parameter must be rocket");
  InWater = src->InWater;
  BurnTime = src->BurnTime;
  Thrust = src->Thrust;
  Target = src->Target;
  TargetLead = src->TargetLead;
}

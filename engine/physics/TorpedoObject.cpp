/*
 * Adds torpedo behaviour to the buoy object. While the tail point is under water, fins placed on
 * the first buoy's hull box push against vertical and sideways flow and against roll, and the
 * thrust acts at the nose. Launched stays true until the first step that reaches the fin code, and
 * ApplyResistance adds nothing until then.
 */
#include "engine/physics/TorpedoObject.h"

#include <algorithm>

#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"

TTorpedoObject::TTorpedoObject(TSceneNode* Node) : TBuoyObject(Node) {
  SetSleeping(false);
  SleepMode = 0;
  DampingEnabled = false;
}

void TTorpedoObject::LoadParams(const TTorpedoDesc& Desc) {
  if (Desc.Body.Buoys.empty()) throw EEngineError("TTorpedo.LoadParams: a torpedo needs at least one buoy");
  TBuoyObject::LoadParams(Desc.Body);
  StabilizerArea = Desc.StabilizerArea;
  RollStabilizerArea = Desc.RollStabilizerArea;
}

void TTorpedoObject::ComputeForces() {
  const TVec3 size = BuoyCount > 0 ? GetBuoy(0).HullBoxSize : Vec3Zero;
  // With no buoy the size is zero, so the tail, nose and roll points all fall at the body origin.
  const TVec3 r{-size.x * 0.5f, 0.0f, 0.0f};  // the tail
  TBuoyObject::ComputeForces();

  if (!(PlaneEvaluatePoint(WaterPlane, r) > 0.0f)) {
    // Once the torpedo has been under water, a tail out of the water drops its thrust to zero.
    if (!Launched) Thrust = 0.0f;
    return;
  }
  const float targetZ = WaterLevel() - RunningDepth;
  const TVec3 u = WorldToLocalDir(GetPointVelocity(r));
  if (Vec3IsNull(u)) return;
  const TVec3 uh = Vec3Normalized(u);
  const float e = Vec3LengthSq(u);

  // Depth keeping.
  const float b = Vec3Dot(uh, Vec3ZAxis) + 0.5f * std::clamp((targetZ - Position.z) * 0.05f, -0.1f, 0.1f);
  AddForceAtPoint(r, Vec3ZAxis * (-b * StabilizerArea * HalfWaterDensity * e));
  // Roll: the fins push the world Y axis back into the horizontal.
  const TVec3 yw = GetNode() ? GetNode()->GetWorldAxisY() : Vec3YAxis;
  AddForceAtPoint({0.0f, 0.0f, size.z * 0.5f},
                  Vec3YAxis * (Vec3Dot(Vec3ZAxis, yw) * RollStabilizerArea * HalfWaterDensity * e));
  // Yaw.
  AddForceAtPoint(r, Vec3YAxis * (-Vec3Dot(uh, Vec3YAxis) * StabilizerArea * HalfWaterDensity * e));
  // Thrust at the nose (nothing sets it).
  const TVec3 T = WorldToLocalDir(ThrustDirection * Thrust);
  AddForceAtPoint(-r, T);
  AddForce(WorldToLocalDir(Vec3ZAxis * T.z));

  // Reached only when the tail is under water and has a nonzero flow there.
  Launched = false;
}

void TTorpedoObject::ApplyResistance() {
  if (Launched) return;
  TBuoyObject::ApplyResistance();
}

void TTorpedoObject::AssignParams(const TRigidBody& Source) {
  TBuoyObject::AssignParams(Source);
  const auto* src = dynamic_cast<const TTorpedoObject*>(&Source);
  if (!src) throw EEngineError("TTorpedo.AssignParams: parameter must be torpedo");
  Launched = src->Launched;
  Thrust = src->Thrust;
  StabilizerArea = src->StabilizerArea;
  RollStabilizerArea = src->RollStabilizerArea;
  RunningDepth = src->RunningDepth;
  ThrustDirection = src->ThrustDirection;
}

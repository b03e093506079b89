#pragma once
// Values of a small personal water craft and of a ballasted cube, built in code, for the boat
// simulator, the buoyancy tests and the benchmarks.
#include "engine/physics/PowerBoat.h"

// Inertia tensor of a solid box of the given mass and size about its own centre.
inline TMat3 SolidBoxInertia(float Mass, const TVec3& Size) {
  TMat3 m = Mat3Zero;
  m.m[0][0] = Mass / 12.0f * (Size.y * Size.y + Size.z * Size.z);
  m.m[1][1] = Mass / 12.0f * (Size.x * Size.x + Size.z * Size.z);
  m.m[2][2] = Mass / 12.0f * (Size.x * Size.x + Size.y * Size.y);
  return m;
}

// A floating box: one complex-resistance buoy of the given size whose centre sits HullLift above
// the body origin (the centre of mass), so a positive lift keeps it upright.
inline TBuoyObjectDesc MakeBoxBodyDesc(float Mass, const TVec3& Size, float HullLift) {
  TBuoyObjectDesc d;
  d.Mass = Mass;
  d.Inertia = SolidBoxInertia(Mass, Size);
  TBuoyDesc& b = d.Buoys.emplace_back();
  b.Triangles = MakeBoxHull({0.0f, 0.0f, HullLift}, Size);
  return d;
}

// A 2.8 m craft of 300 kg with one jet under its stern and one rudder there.
inline TBoatDesc MakeSampleBoatDesc() {
  TBoatDesc d;
  d.Body = MakeBoxBodyDesc(300.0f, {2.8f, 1.1f, 0.7f}, 0.15f);
  TBoatPropulsionDesc& p = d.Propulsions.emplace_back();
  p.PropPosition = {-1.3f, 0.0f, -0.25f};
  p.ThrustDirection = TVec3{1.0f, 0.0f, 0.0f};
  p.MaxThrust = 6000.0f;
  TRudderDesc& r = d.Rudders.emplace_back();
  r.Area = 0.03f;
  r.MaxAngleDegrees = 30.0f;
  r.ReturnFactor = 0.5f;
  r.Position = {-1.3f, 0.0f, -0.25f};
  d.Air = {0.3f, 0.6f, 0.6f};
  d.MinWater = {0.05f, 0.8f, 0.8f};
  d.MaxWater = {0.3f, 1.5f, 1.5f};
  return d;
}

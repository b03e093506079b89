#pragma once
// A seaplane: a buoy object (its floats) with wings, stabilisers, rudder, elevator, ailerons,
// flaps, a propeller, wing-tip floats and a water rudder. Points and directions are body axes
// (+X forward); areas m^2; angles radians. Nothing in the system moves its controls; they
// stay at rest unless a caller sets them.
#include "engine/physics/BuoyObject.h"

// A "SeaplaneObject" element's values (all required in the file).
struct TSeaplaneDesc {
  TBuoyObjectDesc Body;
  float VerticalStabilizerArea = 0.0f;
  float HorizontalStabilizerArea = 0.0f;
  float WingLiftCoef = 0.0f;
  float WingArea = 0.0f;
  float AileronLiftCoef = 0.0f;
  float AileronArea = 0.0f;
  float RudderArea = 0.0f;
  float ElevatorArea = 0.0f;
  TVec3 VerticalStabilizerAirCenter;
  TVec3 HorizontalStabilizerAirCenter;
  TVec3 ElevatorCenter;
  TVec3 RudderCenter;
  TVec3 LeftAileronCenter;
  TVec3 RightAileronCenter;
  TVec3 RightWingCenter;
  TVec3 LeftWingCenter;
  TVec3 HorizontalStabilizerNormal;
  TVec3 LeftWingNormal;
  TVec3 RightWingNormal;
  TVec3 AileronAxis;
  TVec3 Drag;
  TVec3 PropPos;
  TVec3 PropThrust;
  float FlapsStartRaiseSpeed = 0.0f;
  float FlapsRaiseSpeedDelta = 0.0f;
  TVec3 WaterRudderPos;
  float WaterRudderArea = 0.0f;
  float MaxFlapsCoef = 0.0f;
  TVec3 DragCenter;
  float PropMaxAirSpeed = 0.0f;
  float FlapsDragCoef = 0.0f;
};

class TSeaplaneObject : public TBuoyObject {
public:
  explicit TSeaplaneObject(TSceneNode* Node) : TBuoyObject(Node) {}
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TSeaplaneObject>(Node);
  }

  // The buoy-object load, then the aircraft's values.
  void LoadParams(const TSeaplaneDesc& Desc);

  void ComputeForces() override;
  // Buoy-object part first; then Source must be a seaplane, else EEngineError
  // "TSeaplane.AssignParams: parameter must be seaplane object".
  void AssignParams(const TRigidBody& Source) override;
  // While moving: the buoys' resistance, skin friction, the float boxes' drag and the spin
  // damping in the water.
  void ApplyResistance() override;

  // Lift factor of the wings: 1 at ordinary angles of attack, falling to 0 when the wings
  // stall (beyond 15 degrees, fully stalled at 30).
  float StallFactor() const;

  // Controls.
  float ThrottleTarget = 0.0f;
  float Throttle = 0.0f;
  float Flaps = 0.0f;
  float RudderAngle = 0.0f;
  float ElevatorAngle = 0.0f;
  float AileronAngle = 0.0f;
  bool AutoFlaps = true;
  // The file's values.
  TSeaplaneDesc Params;

private:
  // Flow at a body point: the point's velocity in body axes, negated.
  TVec3 FlowAt(const TVec3& Point) const;
};

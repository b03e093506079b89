#pragma once
// The power boat: a buoy object driven by engines with propellers (TBoatPropulsion), steered by
// rudders (TRudder), with a water resistance on the box of each buoy's submerged part.
//
// Axes: the boat's forward axis is its local +X. The default thrust points from the propeller
// towards the body origin. Throttle is -1..1 (the sign selects forward or reverse); steering
// angles are radians (the data file gives rudder angles in degrees).
//
// The engine-turns model: Turns (0..about 1) rise with the throttle's drive and fall with a
// drag that grows with the propeller's load; at full throttle and full load they settle at
// MaxLoadTurns, and IdleThrottle holds them at IdlingTurns with no load.
//
// Building one from values (what the "PhysicalObject" loader does for a "Boat"):
//
//   TBoatDesc desc;
//   desc.Body = ...;                               // mass, inertia, buoys (TBuoyObjectDesc)
//   TBoatPropulsionDesc& p = desc.Propulsions.emplace_back();
//   p.PropPosition = {-1.2f, 0, -0.3f}; p.MaxThrust = 3000;
//   TRudderDesc& r = desc.Rudders.emplace_back();
//   r.Area = 0.05f; r.MaxAngleDegrees = 30; r.ReturnFactor = 0.5f; r.Position = {-1.2f, 0, -0.3f};
//   desc.MinWater = {...}; desc.MaxWater = {...};   // "BoundingBoxResistance"
//   auto boat = std::make_unique<TPowerBoat>(node);  // awake, never sleeps
//   boat->LoadParams(desc);                         // EEngineError on unusable engine values
//   boat->PlaceOnWater(); boat->StartEngines();
//
// Main thread only; the drivers set throttle and steering between solver steps.
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/BuoyObject.h"

class TPowerBoat;

// One "Propulsion" element's values; unset optional values take their documented defaults.
struct TBoatPropulsionDesc {
  float IdlingTurns = 0.1f;
  float Inertia = 0.5f;
  float ClutchMaxTurns = 0.2f;
  float MaxLoadTurns = 0.7f;
  float MaxNitroTurns = 0.7f;
  float PropRadius = 0.15f;
  float PropInertia = 2.0f;
  std::optional<TVec3> ThrustDirection;  // normalised; default -normalize(PropPosition)
  TVec3 PropPosition;                    // required
  float MaxThrust = 0.0f;                // required, newtons
  std::optional<float> UpgradedMaxThrust;  // default MaxThrust
  float ThrustRudderTransform = 0.05f;
  std::optional<float> UpgradedThrustRudderTransform;  // default ThrustRudderTransform
};

// One "Rudder" element's values.
struct TRudderDesc {
  float Area = 0.0f;             // m^2
  float MaxAngleDegrees = 0.0f;  // degrees, as in the file
  float ReturnFactor = 0.0f;     // 0 means a return rate of 1
  TVec3 Position;                // body axes
};

// A "Boat" element's values.
struct TBoatDesc {
  TBuoyObjectDesc Body;
  std::vector<TBoatPropulsionDesc> Propulsions;
  std::vector<TRudderDesc> Rudders;
  // "BoundingBoxResistance".
  TVec3 Air;  // kept, no effect
  TVec3 MinWater;
  TVec3 MaxWater;
  std::optional<float> RudderUpgMinWaterY;
  std::optional<float> RudderUpgMaxWaterY;
  TVec3 WaterResOffset;
};

class TRudder {
public:
  // Boat must not be null (EAssertionFailed).
  TRudder(TPowerBoat* Boat, const TRudderDesc& Desc);
  TRudder(TPowerBoat* Boat, const TRudder& Source);
  TRudder(const TRudder&) = delete;
  TRudder& operator=(const TRudder&) = delete;

  // Angle := Value clamped to +-MaxAngle; marks the rudder steered for this step.
  void SetAngle(float Value);
  // Lift of the rudder blade under water, then the return towards centre when not steered.
  void Update(float dt);

  TPowerBoat* Boat = nullptr;
  bool Steered = false;
  TVec3 Position;
  float ReturnRate = 1.0f;
  float Angle = 0.0f;
  float Area = 0.0f;
  float MaxAngle = 0.0f;  // radians
};

class TBoatPropulsion {
public:
  // Boat must not be null (EAssertionFailed). Values that would make the engine turns
  // non-finite raise EEngineError naming the value ("TBoatPropulsion.Create: ...").
  TBoatPropulsion(TPowerBoat* Boat, const TBoatPropulsionDesc& Desc);
  TBoatPropulsion(TPowerBoat* Boat, const TBoatPropulsion& Source);
  TBoatPropulsion& operator=(const TBoatPropulsion&) = delete;

  // EngineThrottle := Value clamped to IdleThrottle..1.
  void SetThrottle(float Value);
  // Engine turns for this step, then the thrust at the propeller when it is in the water.
  void Update(float dt);

  float PropRadius = 0.15f;
  float LoadCoef = 0.0f;
  float NitroLoadCoef = 0.0f;
  float TurnsDrag = 2.0f;
  float DrivePower = 2.0f;
  float EngineThrottle = 0.0f;
  float IdleThrottle = 0.0f;
  float Inertia = 0.5f;
  float PropInertia = 2.0f;
  float ClutchMaxTurns = 0.2f;
  float IdlingTurns = 0.1f;
  float MaxLoadTurns = 0.7f;
  float Turns = 0.0f;
  float MaxNitroTurns = 0.7f;
  float UpgradedMaxThrust = 0.0f;
  float ThrustRudderTransform = 0.05f;
  float UpgradedThrustRudderTransform = 0.05f;
  float MaxThrust = 0.0f;
  TVec3 RudderTurnAxis;
  TVec3 PropPosition;
  TVec3 Thrust;  // of the last update, body axes; zero while the propeller is out of the water
  TVec3 ThrustDirection;
  TPowerBoat* Boat = nullptr;
  bool ThrustUpgraded = false;
  bool RudderTransformUpgraded = false;
  bool Nitro = false;
  bool Reverse = false;

private:
  // Copies go through the constructor that names their boat.
  TBoatPropulsion(const TBoatPropulsion&) = default;
};

class TPowerBoat : public TBuoyObject {
public:
  // Awake, never sleeps, no low-speed damping.
  explicit TPowerBoat(TSceneNode* Node);
  ~TPowerBoat() override;
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TPowerBoat>(Node);
  }

  // The propulsions and rudders are checked first: unusable engine values raise EEngineError
  // and leave the boat as it was. Then the buoy-object part, the propulsions, the box
  // resistance and the rudders.
  void LoadParams(const TBoatDesc& Desc);

  void ComputeForces() override;
  // Copies the buoy-object part first; then Source must be a power boat, else EEngineError
  // "TPowerBoat.AssignParams: parameter must be powerboat". Throttle, the rudder flags and
  // ForwardVelocityScale keep this boat's values.
  void AssignParams(const TRigidBody& Source) override;
  // The buoys' own resistance plus the box water resistance, then the spin damping (in the air
  // AirAngularDamping, in the water WaterAngularDamping).
  void ApplyResistance() override;

  // Value -1..1 (a NaN counts as 0). A change of sign sets every propulsion's Reverse.
  void SetThrottle(float Value);
  // Radians (a NaN counts as 0).
  void SetSteering(float Angle);
  // The rudder angle, the mean over two or more rudders, 0 without rudders.
  float GetRudderAngle() const;
  void SetUpgradedThrust(bool Value);
  // Engines idling.
  void ResetEngines();
  // Engines just started (turns above idle).
  void StartEngines();
  // Indices outside the arrays are assertion failures.
  TBoatPropulsion& GetPropulsion(int Index) const;
  TRudder& GetRudder(int Index) const;

  bool RudderUpgraded = false;
  bool HalfRudder = false;
  int RudderCount = 0;
  float Throttle = 0.0f;
  std::vector<std::unique_ptr<TRudder>> Rudders;
  TVec3 BoxAirResistance;
  TVec3 MinWaterResistance;
  TVec3 MaxWaterResistance;
  TVec3 UpgMinWaterResistance;
  TVec3 UpgMaxWaterResistance;
  int PropulsionCount = 0;
  std::vector<std::unique_ptr<TBoatPropulsion>> Propulsions;
  float ForwardVelocityScale = 1.0f;  // per 0.0125 s on the local forward velocity
  TVec3 WaterResOffset;               // lever of the box-resistance torque
};

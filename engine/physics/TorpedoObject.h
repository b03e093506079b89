#pragma once
// A torpedo: a buoy object with stabiliser fins that keep it at its running depth below the
// water level, upright and on course while its tail is under the water's lowest level. It has
// no water resistance until it has first been under water ("launched"). Its thrust is kept as
// a field that nothing sets.
//
// A torpedo needs at least one buoy (its fins sit on the first buoy's hull box): LoadParams
// refuses a description without one.
#include "engine/physics/BuoyObject.h"

// A "Torpedo" element's values.
struct TTorpedoDesc {
  TBuoyObjectDesc Body;
  float StabilizerArea = 0.0f;      // m^2
  float RollStabilizerArea = 0.0f;  // m^2
};

class TTorpedoObject : public TBuoyObject {
public:
  // Awake, never sleeps, no low-speed damping.
  explicit TTorpedoObject(TSceneNode* Node);
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TTorpedoObject>(Node);
  }

  // EEngineError "TTorpedo.LoadParams: a torpedo needs at least one buoy" without a buoy
  // (nothing changes); else the buoy-object load and the fin areas.
  void LoadParams(const TTorpedoDesc& Desc);

  void ComputeForces() override;
  // Buoy-object part first; then Source must be a torpedo, else EEngineError
  // "TTorpedo.AssignParams: parameter must be torpedo".
  void AssignParams(const TRigidBody& Source) override;
  // Nothing while Launched; afterwards that of a buoy object.
  void ApplyResistance() override;

  bool Launched = true;  // not yet under water
  float Thrust = 0.0f;
  float StabilizerArea = 0.0f;
  float RollStabilizerArea = 0.0f;
  float RunningDepth = 0.5f;       // metres below the water level
  TVec3 ThrustDirection{1.0f, 0.0f, 0.0f};  // world axes
};

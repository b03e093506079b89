#pragma once
// A rocket: a buoy object that flies with air drag on its first buoy's hull box until that
// buoy first gets wet; then it loses half its speed and all its spin and floats like any buoy
// object. Its thrust and homing stage is kept as fields that nothing starts.
//
// A rocket needs at least one buoy (its air drag is that of the first buoy's hull box):
// LoadParams refuses a description without one.
#include "engine/physics/BuoyObject.h"

class TRocket : public TBuoyObject {
public:
  // Awake, never sleeps, no low-speed damping.
  explicit TRocket(TSceneNode* Node);
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TRocket>(Node);
  }

  // EEngineError "TRocket.LoadParams: a rocket needs at least one buoy" without a buoy
  // (nothing changes); else the buoy-object load.
  void LoadParams(const TBuoyObjectDesc& Desc);

  void ComputeForces() override;
  // Buoy-object part first; then Source must be a rocket, else EEngineError
  // "TRocket.AssignParams: parameter must be rocket".
  void AssignParams(const TRigidBody& Source) override;
  // Before the first wetting: the first buoy's resistance plus two air-drag terms; afterwards
  // that of a buoy object.
  void ApplyResistance() override;

  bool InWater = false;
  float BurnTime = 0.0f;  // seconds of thrust left; nothing gives a rocket a burn
  float Thrust = 0.0f;
  TSceneNode* Target = nullptr;  // homing target, not owned
  float TargetLead = 0.0f;
};

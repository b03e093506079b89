#pragma once
// A balloon: a buoy object that lives in the air only. Its buoys' hulls give lift by the air
// they displace (density 1.2) and drag on their hull boxes; there are no water forces.
// A balloon whose hull volume times 1.2 exceeds its mass rises.
#include "engine/physics/BuoyObject.h"

class TBalloon : public TBuoyObject {
public:
  explicit TBalloon(TSceneNode* Node) : TBuoyObject(Node) {}
  std::unique_ptr<TRigidBody> Create(TSceneNode* Node) const override {
    return std::make_unique<TBalloon>(Node);
  }

  // Replaces the buoy-object forces: drag, spin drag, gravity and air lift.
  void ComputeForces() override;
};

#pragma once
// The chase camera: keeps a game camera behind a craft, following its direction of travel,
// swinging out in turns, banking with the turn rate and easing toward a free camera while the
// craft is slow or tumbling. The session updates the camera after every physics step.
#include "engine/math/Math.h"
#include "engine/scene/Camera.h"

class TWaterCraft;

class TBoatFollowBehaviour : public TCameraBehaviour {
public:
  TBoatFollowBehaviour() = default;
  // The craft followed (not owned; the session clears it before the craft dies).
  void SetTarget(TWaterCraft* Craft) { target_ = Craft; }
  TWaterCraft* GetTarget() const { return target_; }

  // Nothing without a target or its power boat.
  void Update(TGameCamera& Camera, double DeltaTime) override;
  // The camera on the craft's placement, 13 back along its X axis and 1.5 up.
  void Reset(TGameCamera& Camera) override;

  float Swing = 0.0f;
  float Bank = 0.0f;
  TVec3 Heading;
  float Follow = 0.0f;  // 0 free camera .. 1 tight chase

private:
  TWaterCraft* target_ = nullptr;
};

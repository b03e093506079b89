#pragma once
// Driving models: they turn a driver's actions (steer, accelerate, coast) into the craft's
// throttle and rudder, once per physics step with the step's dt.
#include <memory>

#include "engine/math/Vector.h"
#include "game/craft/PlayerCraft.h"

class TDriving {
public:
  explicit TDriving(IPlayerCraft& Craft) : craft_(Craft) {}
  virtual ~TDriving() = default;
  TDriving(const TDriving&) = delete;
  TDriving& operator=(const TDriving&) = delete;

  virtual void SteerLeft(float dt) = 0;
  virtual void SteerRight(float dt) = 0;
  virtual void Accelerate(float dt) = 0;
  virtual void Coast(float dt) = 0;

  IPlayerCraft& Craft() const { return craft_; }

private:
  IPlayerCraft& craft_;
};

// The jet ski's driving: the steering turns slower as speed rises; holding the throttle raises
// it by 1 per second unless the craft leans (a steep wave or a tilt), which bleeds it off.
class TPWCDriving : public TDriving {
public:
  using TDriving::TDriving;

  // Radians per second: 2 at rest, falling with speed to 0.6 from 18.9 m/s on.
  static float SteeringRate(float Speed);
  // 0 level .. 1: how far the craft's forward or side axis tips out of the horizontal, the
  // larger of the two (1 from 45 degrees on).
  static float Lean(const TVec3& AxisX, const TVec3& AxisY);

  void SteerLeft(float dt) override;
  void SteerRight(float dt) override;
  void Accelerate(float dt) override;
  void Coast(float dt) override;

  // 0..1: the throttle level the display's power bar shows.
  float Power = 0.0f;
};

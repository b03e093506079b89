#pragma once
// The driver of a computer racer: it always holds the throttle and steers toward a point of its
// lane of the course 10 units on along the course from beside its craft, turning the rudder at
// about the rate a human's keys turn it. Facing against the course, that point lies behind the craft
// and it turns round with full lock toward its side. The race session sets the course and the
// lane (the nearest lane to the racer's start point) right after making the driver; without a
// course it only accelerates.
#include "game/race/Driver.h"

class TCourse;

class TAIRacer : public TDriver {
public:
  // How far along the course ahead of the craft the racer aims.
  static constexpr float kLookAhead = 10.0f;
  // The rudder's rate against a human's keys (TPWCDriving::SteeringRate).
  static constexpr float kSteeringRateShare = 1.5f;

  using TDriver::TDriver;
  void Drive(float dt) override;

  void SetCourse(const TCourse* Course) { course_ = Course; }
  const TCourse* GetCourse() const { return course_; }
  // 0..2.
  void SetLane(int Lane) { lane_ = Lane; }
  int GetLane() const { return lane_; }

private:
  const TCourse* course_ = nullptr;
  int lane_ = 1;
};

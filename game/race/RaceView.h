#pragma once
// What the in-game display reads from the running race. The race session implements it; the
// display finds it as the game manager's running session (dynamic_cast), so it can be shown
// over a fake in tests.
#include <cstdint>

#include "engine/math/Vector.h"

class TCheckpoint;
class TRace;
class TRaceResults;

class IRaceView {
public:
  enum : uint8_t { StateCreated = 0, StateCountdown = 1, StateRacing = 2, StateFinished = 3 };
  virtual ~IRaceView() = default;

  virtual uint8_t RaceState() const = 0;
  // 0 until the countdown is over, then seconds since the start.
  virtual double RaceTime() const = 0;
  // Seconds of countdown left, 0 once racing.
  virtual double CountdownLeft() const = 0;
  // Seconds since the session started.
  virtual float SessionTime() const = 0;

  // Gates by number (their order); the gate after index, round the course.
  virtual int GateCount() const = 0;
  virtual TCheckpoint* GetGate(int index) const = 0;
  virtual int NextGateIndex(int index) const = 0;

  virtual TRace& Race() const = 0;
  // Laps to race: the race's own unless the session runs another count.
  virtual int Laps() const = 0;
  virtual const TRaceResults& Results() const = 0;

  // The human racer's standing: 1-based place, completed laps, the time behind the leader at
  // the last passed gate (0 when leading, else negative), whether a missed-gate penalty runs,
  // and the craft's front point.
  virtual int HumanPlace() const = 0;
  virtual int HumanLaps() const = 0;
  virtual float HumanLoss() const = 0;
  virtual bool HumanPenaltyRunning() const = 0;
  virtual TVec3 HumanFrontPoint() const = 0;
};

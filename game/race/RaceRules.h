#pragma once
// The race rules as plain code: what a gate passage counts for, the order of the standings,
// the place notices, the turbo a jump earns, the drag by place, when a craft is stranded, and
// what a track must hold before a race can run on it. The race session (RaceSession.h) applies
// them to its racers; nothing here touches the scene, GL or physics.
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace RaceRules {

// Seconds of the countdown before the start.
constexpr float kCountdown = 4.0f;
// Seconds of slowdown for a missed gate.
constexpr float kMissPenalty = 5.0f;
// Turbo energy for a clean pass of a turbo gate.
constexpr int kTurboGateEnergy = 10;
// A craft slower than this (smoothed, units per second) may be stranded.
constexpr float kRaceStrandedSpeed = 2.5f;
// Seconds a racer stays stranded before it is put back on the course.
constexpr float kRescueDelay = 2.0f;
// A computer racer farther than this from every lane of the course (units) is off the course;
// one that stays off it for kRescueDelay is put back on it. The far posts of the gates stand
// 40 units out from their buoys, past the outer lane.
constexpr float kOffCourseDistance = 25.0f;
// Speed a rescued racer leaves with, along the course.
constexpr float kRescueSpeed = 16.0f;
// Smoothing of the racer's speed per logic step.
constexpr float kSpeedSmoothing = 0.9f;
// A jump: out of the water (submerged volume below this) and faster than kAirSpeed.
constexpr float kAirborneVolume = 0.0001f;
constexpr float kAirSpeed = 3.0f;
// Jumps this long or shorter earn nothing.
constexpr float kMinAirtime = 0.5f;
// Angular damping while airborne, by start: the human and a computer racer.
constexpr float kHumanAirDamping = 0.98f;
constexpr float kComputerAirDamping = 0.97f;
// The contact speed along the normal, weighted by the other body's share of the mass, above
// which the rider stumbles.
constexpr float kStumbleSpeed = 4.0f;

// After a missed gate another missed crossing of the next gate is ignored: that gate must be
// crossed correctly.
inline bool GatePassageAccepted(bool crossed, bool missed, bool lastMissed) {
  return crossed && !(lastMissed && missed);
}
inline float GatePenalty(bool missed) { return missed ? kMissPenalty : 0.0f; }

// A gate is its buoy and a far post kGateWidth out along the gate direction, past the outer
// lane; a crossing of the gate line counts only between the posts, or as far behind the buoy
// on the wrong side, give or take kGateMargin. Farther out the racer went nowhere near it.
constexpr float kGateWidth = 40.0f;
constexpr float kGateMargin = 5.0f;
// Whether the segment p-q crosses the gate's line (through position, along the horizontal unit
// direction; normal is its horizontal perpendicular) within reach of the gate. Heights are
// ignored. A segment that does not cross the line is false here too.
bool CrossingNearGate(const TVec3& position, const TVec3& direction, const TVec3& normal, const TVec3& p,
                      const TVec3& q);
// The stretch a craft covered since its gates were last checked: from its rear point at that
// check to its front point now. The rules run once per logic step but the craft moves once per
// frame, by all of the frame's physics steps; at a low frame rate it moves farther than its own
// length between two checks, and its own front and rear alone would jump over a gate's line.
class TGateSweep {
public:
  // The other end of the segment to test with the front point: the rear point of the last
  // check, or rear itself when there was none since a Reset.
  TVec3 From(const TVec3& rear) const { return valid_ ? last_ : rear; }
  // The check is done; the next one starts where the craft's rear is now.
  void Checked(const TVec3& rear) {
    last_ = rear;
    valid_ = true;
  }
  // The craft was put somewhere else (a rescue): the way there is no stretch it covered.
  void Reset() { valid_ = false; }

private:
  TVec3 last_{};
  bool valid_ = false;
};

// The gate after index round the course; 0 for an empty course.
inline int NextGateIndex(int index, int gateCount) { return gateCount > 0 ? (index + 1) % gateCount : 0; }
// Passing gate index ends the race for a racer with enough laps, once.
inline bool FinishesRace(int laps, int raceLaps, int gateIndex, int gateCount, bool finished) {
  return !finished && laps >= raceLaps && gateIndex == gateCount - 1;
}

// The leader's race time at every gate, written whenever the racer in place 1 passes it (the
// latest such passage, also from an earlier lap), or when a racer is the first through it on a
// lap: the places lag behind the gates, and a racer that reaches a gate before anyone else on
// its lap is not behind anyone there.
class TGateLedger {
public:
  explicit TGateLedger(int gateCount = 0)
      : leaderTimes_(size_t(gateCount > 0 ? gateCount : 0), 0.0f), leaderLaps_(leaderTimes_.size(), -1) {}
  // A racer in place, on lap, passed gate at raceTime: its loss, 0 for the leader or the first
  // through on this lap (whose time the gate keeps), else the leader's time there minus raceTime
  // (negative when behind).
  float Passed(int gate, int lap, int place, float raceTime);
  float LeaderTime(int gate) const { return leaderTimes_.at(size_t(gate)); }
  int GateCount() const { return int(leaderTimes_.size()); }

private:
  std::vector<float> leaderTimes_;
  std::vector<int> leaderLaps_;  // the lap of each time; -1 before any passage
};

// A racer as the standings compare it.
struct TStandingKey {
  int laps = 0;
  // The Order of the next gate, -1 when none (before the first update, after finishing).
  int nextOrder = -1;
  // Identifies the next gate (null when none); only equal gates compare distances.
  const void* nextGate = nullptr;
  // Distance from the next gate's line (ignored without a next gate).
  float distance = 0.0f;
};
// Strict weak ordering, best first: more laps, then the higher next-gate order, then nearer
// to the same next gate's line. Racers without a next gate and equal laps compare equal; a
// distance that is not a number counts as the farthest. Two different gates of the same
// order are a programming error (the track check at the start rules them out).
bool StandingBefore(const TStandingKey& a, const TStandingKey& b);

// Seconds the racers still out get after the human's finish at humanTime over laps: one more lap
// at the human's pace, and never less than a minute. After that they are ranked where they are.
float FinishTimeLimit(float humanTime, int laps);

// The notice for the human's new place: 4 (gained) when smaller, 5 (lost) when larger; -1
// when unchanged or when there was no previous pass (previousPlace < 1).
int PlaceNotice(int previousPlace, int newPlace);

// Turbo energy for a jump of airtime seconds: nothing up to 0.5 s, else the seconds rounded
// to the nearest whole (ties to even) times 10.
int AirtimeTurbo(float airtime);

// The airborne angular damping by 1-based place: 0.995, 0.985, 0.975, then 0.97.
float PlaceDrag(int place);

// Slow, and capsized (up axis not upwards) or carried less than 80 % by the water.
bool Stranded(float speed, float speedLimit, float upDot, float mass, float submergedVolume);

// The contact check of the stumble: relative velocity of the two bodies (first minus second)
// along the normal, weighted by the other body's share of the total mass. A missing body has
// zero velocity and zero mass.
bool StumbleContact(const TVec3& velocity, float mass, const TVec3& otherVelocity, float otherMass,
                    const TVec3& normal);

// What a track holds, for the check at the start of a race.
struct TTrackCounts {
  int startPoints = 0;
  int navPoints = 0;
  std::vector<int> gateOrders;
};
// Raises EEngineError naming the track when it cannot carry a race of that many racers: fewer
// start points than racers, no gate, fewer than two nav points, or two gates of one order.
void ValidateTrack(const std::string& trackName, const TTrackCounts& track, int racers);

}  // namespace RaceRules

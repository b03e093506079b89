/*
 * Race rules as pure functions that the race session calls each logic step, with no scene or
 * physics access. Only TGateLedger keeps state: two vectors indexed by gate, holding the leader's
 * time and lap. The other functions turn plain numbers and vectors into a verdict. ValidateTrack
 * throws before a race is built on a track that cannot hold it.
 */
#include "game/race/RaceRules.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace RaceRules {

float TGateLedger::Passed(int gate, int lap, int place, float raceTime) {
  // at() throws std::out_of_range for a gate outside the ledger.
  float& leader = leaderTimes_.at(size_t(gate));
  int& leaderLap = leaderLaps_.at(size_t(gate));
  // Example: the leader passes gate 2 at 30 s on lap 1 and 30 is stored. A racer in place 3 on lap
  // 1 at 33 s gets 30 − 33 = −3. A racer on lap 2 while the stored lap is 1 writes its own time
  // and gets 0.
  if (place == 1 || leaderLap < lap) {
    leader = raceTime;
    leaderLap = std::max(leaderLap, lap);
    return 0.0f;
  }
  return leader - raceTime;
}

bool StandingBefore(const TStandingKey& a, const TStandingKey& b) {
  if (a.laps != b.laps) return a.laps > b.laps;
  if (a.nextOrder != b.nextOrder) return a.nextOrder > b.nextOrder;
  // Only a gate stored with order -1 meets a racer without one here: the gate goes first, so
  // the ordering stays strict.
  if (!a.nextGate || !b.nextGate) return a.nextGate && !b.nextGate;
  ENGINE_ASSERT(a.nextGate == b.nextGate);
  // A NaN distance counts as infinitely far, so it sorts after any real distance, and two NaNs
  // compare equal.
  const float da = std::isnan(a.distance) ? INFINITY : std::fabs(a.distance);
  const float db = std::isnan(b.distance) ? INFINITY : std::fabs(b.distance);
  return da < db;
}

bool CrossingNearGate(const TVec3& position, const TVec3& direction, const TVec3& normal, const TVec3& p,
                      const TVec3& q) {
  TVec3 a = p - position, b = q - position;
  a.z = b.z = 0.0f;
  const float da = Vec3Dot(a, normal), db = Vec3Dot(b, normal);
  // Both ends on one side is no crossing. So is da == db, which means the segment is parallel to
  // the line, including both ends lying on it. One end exactly on the line with the other off it
  // counts.
  if ((da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f) || da == db) return false;
  // Where the segment meets the line, as a distance along the gate from its buoy.
  const float t = da / (da - db);
  const float along = Vec3Dot(a + (b - a) * t, direction);
  // The reach is 45 units either side of the buoy: the far post at 40 plus 5 of margin, and the
  // same distance on the wrong side.
  return along >= -(kGateWidth + kGateMargin) && along <= kGateWidth + kGateMargin;
}

float FinishTimeLimit(float humanTime, int laps) {
  // Example: 180 s over 3 laps gives 60 s, and 90 s over 3 laps gives 30, raised to 60. No laps or
  // a non-finite time give 0, so the minute applies.
  const float lap = laps > 0 && std::isfinite(humanTime) ? humanTime / float(laps) : 0.0f;
  return std::max(60.0f, lap);
}

int PlaceNotice(int previousPlace, int newPlace) {
  if (previousPlace < 1 || newPlace == previousPlace) return -1;
  return newPlace < previousPlace ? 4 : 5;
}

int AirtimeTurbo(float airtime) {
  // Written as a negation so that a NaN airtime also earns nothing.
  if (!(airtime > kMinAirtime)) return 0;
  // Anything past a few seconds fills the gauge anyway; the cap keeps the conversion defined.
  const float seconds = std::nearbyint(std::min(airtime, 1000.0f));
  // Example: 1.4 s rounds to 1 and earns 10, while 2.6 s rounds to 3 and earns 30.
  return int(seconds) * 10;
}

float PlaceDrag(int place) {
  switch (place) {
    case 1: return 0.995f;
    case 2: return 0.985f;
    case 3: return 0.975f;
    default: return 0.97f;
  }
}

bool Stranded(float speed, float speedLimit, float upDot, float mass, float submergedVolume) {
  // At or above the speed limit a craft is never stranded, whatever its attitude or buoyancy.
  if (speed >= speedLimit) return false;
  return upDot <= 0.0f || 0.8f * mass > 998.0f * submergedVolume;
}

bool StumbleContact(const TVec3& velocity, float mass, const TVec3& otherVelocity, float otherMass,
                    const TVec3& normal) {
  const float total = mass + otherMass;
  if (!(total > 0.0f)) return false;
  const float along = std::fabs(Vec3Dot(velocity - otherVelocity, normal));
  // Example: a closing speed of 10 along the normal with masses 300 and 100 gives 10 × (1 −
  // 300/400) = 2.5, under 4, so no stumble. With otherMass 0 the factor is 0, so a contact with no
  // other body never counts.
  return along * (1.0f - mass / total) > kStumbleSpeed;
}

void ValidateTrack(const std::string& trackName, const TTrackCounts& track, int racers) {
  const char* name = trackName.c_str();
  if (track.startPoints < racers)
    throw EEngineError(Format("TRaceSession.Start: track \"%s\" has %d start points for %d racers", name,
                              track.startPoints, racers));
  if (track.gateOrders.empty())
    throw EEngineError(Format("TRaceSession.Start: track \"%s\" has no checkpoint gate", name));
  if (track.navPoints < 2)
    throw EEngineError(Format("TRaceSession.Start: track \"%s\" has %d nav points; its course needs at least 2",
                              name, track.navPoints));
  // Duplicate orders are caught by the set's failed insertion, checked after the count tests.
  std::set<int> seen;
  for (int order : track.gateOrders)
    if (!seen.insert(order).second)
      throw EEngineError(Format("TRaceSession.Start: track \"%s\" has more than one gate of order %d", name, order));
}

}  // namespace RaceRules

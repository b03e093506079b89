// The race rules as plain code: gate passages, standings, notices, turbo for jumps, drag by
// place, stranded craft, stumbles and the track check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/race/RaceRules.h"
#include "platform/Exception.h"

using namespace RaceRules;

namespace {

TEST(RaceRules, GatePassageAcceptedAfterAMissOnlyWhenClean) {
  struct Case {
    bool lastMissed, crossed, missed, accepted;
  } cases[] = {
      {false, false, false, false}, {false, false, true, false}, {false, true, false, true},
      {false, true, true, true},    {true, false, false, false},  {true, false, true, false},
      {true, true, false, true},    {true, true, true, false},  // a miss after a miss is ignored
  };
  for (const Case& c : cases)
    EXPECT_EQ(GatePassageAccepted(c.crossed, c.missed, c.lastMissed), c.accepted)
        << c.lastMissed << c.crossed << c.missed;
  EXPECT_EQ(GatePenalty(true), 5.0f);
  EXPECT_EQ(GatePenalty(false), 0.0f);
}

TEST(RaceRules, AGateCountsOnlyNearItsPosts) {
  // A buoy at (100, 50) whose far post stands out along +Y; its line runs along Y.
  const TVec3 at{100, 50, 0}, direction{0, 1, 0}, normal{-1, 0, 0};
  const struct {
    float along;  // where the craft's front-rear segment crosses the line, from the buoy
    bool counts;
  } cases[] = {
      {0.0f, true},     {16.0f, true}, {kGateWidth, true}, {kGateWidth + kGateMargin - 0.5f, true},
      {kGateWidth + kGateMargin + 0.5f, false}, {300.0f, false},  // far out beyond the posts
      {-10.0f, true},   // the wrong side next to the buoy: a miss, still near the gate
      {-300.0f, false},
  };
  for (const auto& c : cases) {
    // Front ahead of the line, rear behind it, 3 units apart, a little slanted; heights apart.
    const TVec3 front{at.x - 1.5f, at.y + c.along + 0.4f, 2.0f}, rear{at.x + 1.5f, at.y + c.along - 0.4f, -1.0f};
    EXPECT_EQ(CrossingNearGate(at, direction, normal, front, rear), c.counts) << c.along;
    EXPECT_EQ(CrossingNearGate(at, direction, normal, rear, front), c.counts) << c.along;
  }
  // Not across the line at all, or lying along it.
  EXPECT_FALSE(CrossingNearGate(at, direction, normal, {98, 60, 0}, {99, 70, 0}));
  EXPECT_FALSE(CrossingNearGate(at, direction, normal, {100, 55, 0}, {100, 65, 0}));
  // An end on the line counts where that end is.
  EXPECT_TRUE(CrossingNearGate(at, direction, normal, {100, 60, 0}, {103, 60, 0}));
  EXPECT_FALSE(CrossingNearGate(at, direction, normal, {100, 150, 0}, {103, 150, 0}));
  EXPECT_FALSE(CrossingNearGate(at, direction, normal, {NAN, 60, 0}, {103, 60, 0}));
}

TEST(RaceRules, TheRacersStillOutGetALapAtTheHumansPaceAndAtLeastAMinute) {
  EXPECT_FLOAT_EQ(FinishTimeLimit(300.0f, 2), 150.0f);
  EXPECT_FLOAT_EQ(FinishTimeLimit(90.0f, 3), 60.0f);
  EXPECT_FLOAT_EQ(FinishTimeLimit(90.0f, 0), 60.0f);
  EXPECT_FLOAT_EQ(FinishTimeLimit(NAN, 2), 60.0f);
}

TEST(RaceRules, NextGateWrapsAndTheFinishComesOnceOnTheLastGateOfTheLastLap) {
  EXPECT_EQ(NextGateIndex(-1, 4), 0);  // the first gate
  EXPECT_EQ(NextGateIndex(2, 4), 3);
  EXPECT_EQ(NextGateIndex(3, 4), 0);  // a lap
  EXPECT_EQ(NextGateIndex(0, 1), 0);
  struct Case {
    int laps, raceLaps, gate, gates;
    bool finished, finishes;
  } cases[] = {
      {3, 3, 3, 4, false, true},  {2, 3, 3, 4, false, false}, {3, 3, 2, 4, false, false},
      {3, 3, 3, 4, true, false},  // recorded once
      {4, 3, 3, 4, false, true},  {3, 3, -1, 4, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FinishesRace(c.laps, c.raceLaps, c.gate, c.gates, c.finished), c.finishes)
        << c.laps << " " << c.gate << " " << c.finished;
}

TEST(RaceRules, LedgerKeepsTheLeadersLatestTimeAndGivesOthersTheirLoss) {
  TGateLedger ledger(3);
  EXPECT_EQ(ledger.LeaderTime(1), 0.0f);
  struct Pass {
    int gate, lap, place;
    float time, loss, leaderTimeAfter;
  } passes[] = {
      {1, 0, 1, 10.0f, 0.0f, 10.0f},
      {1, 0, 2, 12.5f, -2.5f, 10.0f},
      {1, 0, 5, 13.0f, -3.0f, 10.0f},  // others leave the leader's time alone
      // The places lag behind the gates: a racer still counted second that is the first through
      // gate 2 is not behind anyone there, and its time stands until the leader passes.
      {2, 0, 2, 7.0f, 0.0f, 7.0f},
      {2, 0, 3, 7.5f, -0.5f, 7.0f},
      {2, 0, 1, 8.0f, 0.0f, 8.0f},
      // The next lap: an old lap's time is no one's lead now.
      {1, 1, 2, 39.0f, 0.0f, 39.0f},
      {1, 1, 1, 40.0f, 0.0f, 40.0f},
      {1, 1, 3, 41.0f, -1.0f, 40.0f},
      // A lapped racer passing behind the leader's later lap is behind it.
      {1, 0, 4, 42.0f, -2.0f, 40.0f},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(testing::Message() << "gate " << p.gate << " lap " << p.lap << " place " << p.place);
    EXPECT_FLOAT_EQ(ledger.Passed(p.gate, p.lap, p.place, p.time), p.loss);
    EXPECT_FLOAT_EQ(ledger.LeaderTime(p.gate), p.leaderTimeAfter);
  }
}

TEST(RaceRules, StandingsOrderByLapsThenGateOrderThenDistanceToTheSameGate) {
  int gateA = 0, gateB = 0;
  const TStandingKey noGate{0, -1, nullptr, 0.0f};
  struct Case {
    TStandingKey a, b;
    bool aFirst, bFirst;
  } cases[] = {
      {{2, 0, &gateA, 50.0f}, {1, 3, &gateB, 1.0f}, true, false},   // laps first
      {{1, 3, &gateB, 50.0f}, {1, 1, &gateA, 1.0f}, true, false},   // then the higher order
      {{1, 1, &gateA, 2.0f}, {1, 1, &gateA, 9.0f}, true, false},    // then nearer the line
      {{1, 1, &gateA, 2.0f}, {1, 1, &gateA, 2.0f}, false, false},   // a tie is equal
      {noGate, noGate, false, false},                                 // two without a gate
      {{0, 0, &gateA, 1.0f}, noGate, true, false},                    // a gate beats none
      {{1, 1, &gateA, NAN}, {1, 1, &gateA, 3.0f}, false, true},     // not a number is farthest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandingBefore(c.a, c.b), c.aFirst);
    EXPECT_EQ(StandingBefore(c.b, c.a), c.bFirst);
  }
  // A stable sort keeps the order of equals.
  std::vector<std::pair<TStandingKey, int>> racers = {
      {noGate, 0}, {{1, 2, &gateA, 4.0f}, 1}, {noGate, 2}, {{1, 2, &gateA, 1.0f}, 3}, {{0, 2, &gateB, 0.0f}, 4}};
  std::stable_sort(racers.begin(), racers.end(),
                   [](const auto& a, const auto& b) { return StandingBefore(a.first, b.first); });
  std::vector<int> order;
  for (const auto& r : racers) order.push_back(r.second);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 0, 2}));
}

TEST(RaceRules, PlaceNoticesComeOnlyAfterAPreviousPass) {
  EXPECT_EQ(PlaceNotice(-1, 3), -1);
  EXPECT_EQ(PlaceNotice(3, 3), -1);
  EXPECT_EQ(PlaceNotice(3, 2), 4);
  EXPECT_EQ(PlaceNotice(2, 6), 5);
}

TEST(RaceRules, AirtimePaysWholeSecondsRoundedToEven) {
  const struct {
    float airtime;
    int energy;
  } cases[] = {{0.0f, 0}, {0.5f, 0}, {0.6f, 10}, {1.4f, 10}, {1.5f, 20}, {2.5f, 20},
               {3.5f, 40}, {NAN, 0}, {INFINITY, 10000}};
  for (const auto& c : cases) EXPECT_EQ(AirtimeTurbo(c.airtime), c.energy) << c.airtime;
}

TEST(RaceRules, DragByPlace) {
  EXPECT_FLOAT_EQ(PlaceDrag(1), 0.995f);
  EXPECT_FLOAT_EQ(PlaceDrag(2), 0.985f);
  EXPECT_FLOAT_EQ(PlaceDrag(3), 0.975f);
  EXPECT_FLOAT_EQ(PlaceDrag(4), 0.97f);
  EXPECT_FLOAT_EQ(PlaceDrag(6), 0.97f);
}

TEST(RaceRules, StrandedWhenSlowAndCapsizedOrNotCarried) {
  const struct {
    float speed, upDot, mass, volume;
    bool stranded;
  } cases[] = {
      {1.0f, 1.0f, 300.0f, 1.0f, false},   // afloat
      {1.0f, -0.2f, 300.0f, 1.0f, true},   // capsized, whatever the buoyancy
      {1.0f, 0.0f, 300.0f, 1.0f, true},
      {1.0f, 1.0f, 300.0f, 0.1f, true},    // on the beach: 240 > 99.8
      {2.5f, -1.0f, 300.0f, 0.0f, false},  // moving on
  };
  for (const auto& c : cases)
    EXPECT_EQ(Stranded(c.speed, kRaceStrandedSpeed, c.upDot, c.mass, c.volume), c.stranded)
        << c.speed << " " << c.upDot << " " << c.volume;
}

TEST(RaceRules, StumbleOnTheRelativeSpeedAlongTheNormal) {
  const TVec3 up{0, 0, 1}, x{1, 0, 0};
  // Head-on: two equal craft at 5 m/s towards each other close at 10, half of it counts.
  EXPECT_TRUE(StumbleContact({5, 0, 0}, 300.0f, {-5, 0, 0}, 300.0f, x));
  EXPECT_FALSE(StumbleContact({3, 0, 0}, 300.0f, {-3, 0, 0}, 300.0f, x));
  // Side by side at the same speed: no knock at all.
  EXPECT_FALSE(StumbleContact({20, 0, 0}, 300.0f, {20, 0, 0}, 300.0f, x));
  // A heavy boat running into a standing craft.
  EXPECT_TRUE(StumbleContact({0, 0, 0}, 300.0f, {-6, 0, 0}, 3000.0f, x));
  // The ground (no body) weighs nothing: never a stumble.
  EXPECT_FALSE(StumbleContact({0, 0, -30}, 300.0f, {}, 0.0f, up));
  EXPECT_FALSE(StumbleContact({}, 0.0f, {}, 0.0f, up));
}

TEST(RaceRules, TrackCheckNamesTheTrackAndTheFault) {
  const struct {
    int startPoints, navPoints;
    std::vector<int> orders;
    int racers;
    const char* message;  // null: accepted
  } cases[] = {
      {6, 4, {0, 1, 2}, 6, nullptr},
      {5, 4, {0, 1, 2}, 6, "TRaceSession.Start: track \"Bay\" has 5 start points for 6 racers"},
      {6, 4, {}, 6, "TRaceSession.Start: track \"Bay\" has no checkpoint gate"},
      {6, 1, {0}, 6, "TRaceSession.Start: track \"Bay\" has 1 nav points; its course needs at least 2"},
      {6, 4, {0, 1, 0}, 6, "TRaceSession.Start: track \"Bay\" has more than one gate of order 0"},
  };
  for (const auto& c : cases) {
    TTrackCounts track{c.startPoints, c.navPoints, c.orders};
    if (!c.message) {
      EXPECT_NO_THROW(ValidateTrack("Bay", track, c.racers));
      continue;
    }
    try {
      ValidateTrack("Bay", track, c.racers);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace

// The cup's rules: locks, records, stars, race times and random day times.
#include <gtest/gtest.h>

#include "tests/game/rules/ScriptedRandom.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game/race/Cup.h"
#include "game/Profiles.h"

namespace {


// Builds a cup with the content from TCupBuilder and hands it the given generator; the tests that
// pass nullptr still get varied day times in range.
TCup BuiltCup(IGameRandom* random = nullptr) {
  TCup cup(random);
  TCupBuilder(cup).Build();
  return cup;
}

// Checks the starting state: six races with ids 1 to 6, only index 0 unlocked, and no record in
// any race. A negative bestTime marks "no time yet", and each race has zero stars and is not
// qualified. Race index 2 draws its day time at random.
TEST(Cup, FreshCupHasOnlyTheFirstRaceOpenAndNothingRecorded) {
  TCup cup = BuiltCup();
  ASSERT_EQ(cup.RaceCount(), 6);
  EXPECT_FALSE(cup.GetRace(0).locked);
  for (int i = 0; i < cup.RaceCount(); ++i) {
    const TRace& race = cup.GetRace(i);
    EXPECT_EQ(race.id, i + 1);
    if (i > 0) {
      EXPECT_TRUE(race.locked) << i;
    }
    EXPECT_LT(race.bestTime, 0.0f);
    EXPECT_EQ(race.Stars(), 0);
    EXPECT_FALSE(race.Qualified());
  }
  EXPECT_EQ(cup.GetRace(0).title, "NEWBIE RACE");
  EXPECT_EQ(cup.GetRace(4).title, "ZADARE 2008");
  EXPECT_TRUE(cup.GetRace(2).HasRandomDayTime());
  EXPECT_FALSE(cup.AllQualified());
}

// Runs results through race index 0. bestPlace counts from zero, and place and time are kept as
// separate records that only improve. Each result receives the record it replaced through
// previousBestPlace and previousBestTime.
TEST(Cup, RecordResultKeepsTheBestAndUnlocksOnQualifying) {
  TCup cup = BuiltCup();
  TRace& first = cup.GetRace(0);

  TRaceResults slowFourth;
  for (int i = 0; i < 3; ++i) slowFourth.AddFinalist("ai", false, 60.0f + float(i));
  slowFourth.AddFinalist("me", true, 90.0f);
  cup.RecordResult(first, slowFourth);
  // The human is added after three computer racers, so fourth place is stored as zero-based place
  // 3.
  EXPECT_EQ(first.bestPlace, 3);
  EXPECT_FLOAT_EQ(first.bestTime, 90.0f);  // the first time is recorded even when poor
  EXPECT_EQ(slowFourth.previousBestPlace, TRace::kNoPlace);
  EXPECT_LT(slowFourth.previousBestTime, 0.0f);
  EXPECT_TRUE(cup.GetRace(1).locked);  // fourth does not qualify

  TRaceResults third;
  third.AddFinalist("a", false, 50.0f);
  third.AddFinalist("b", false, 51.0f);
  third.AddFinalist("me", true, 95.0f);  // slower than the record
  cup.RecordResult(first, third);
  // Place 2 beats the stored 3 while 95 s loses to 90 s, so only the place changes.
  EXPECT_EQ(first.bestPlace, 2);
  EXPECT_FLOAT_EQ(first.bestTime, 90.0f);
  EXPECT_EQ(third.previousBestPlace, 3);
  EXPECT_FALSE(cup.GetRace(1).locked);  // any of the first three qualifies race 1
  EXPECT_TRUE(cup.GetRace(2).locked);

  TRaceResults second;
  second.AddFinalist("a", false, 50.0f);
  second.AddFinalist("me", true, 70.0f);
  cup.RecordResult(cup.GetRace(1), second);
  EXPECT_TRUE(cup.GetRace(2).locked);  // race 2 needs a win

  TRaceResults unfinished;  // the human never crossed the line
  unfinished.AddFinalist("a", false, 40.0f);
  cup.RecordResult(cup.GetRace(1), unfinished);
  // A result with no human finalist leaves both records as they were: place 1 and 70 s from the
  // second place above.
  EXPECT_EQ(cup.GetRace(1).bestPlace, 1);
  EXPECT_FLOAT_EQ(cup.GetRace(1).bestTime, 70.0f);
}

TEST(Cup, RacersStillOutWhenTheResultsCloseComeLastWithoutATime) {
  TRaceResults results;
  // 75.37 s prints as minutes, seconds and tenths, "01:15:3". The hundredths are dropped, not
  // rounded.
  results.AddFinalist("me", true, 75.37f);
  // An unplaced racer is listed after the finalists with a negative time and the fixed no-time
  // text.
  results.AddUnplaced("late", false);
  ASSERT_EQ(results.Count(), 2);
  EXPECT_EQ(results.GetFinalist(0).timeText, "01:15:3");
  EXPECT_EQ(results.GetFinalist(1).name, "late");
  EXPECT_EQ(results.GetFinalist(1).timeText, TRaceFinalist::kNoTimeText);
  EXPECT_LT(results.GetFinalist(1).time, 0.0f);
  // HumanIndex gives the list position of the entry added with the human flag.
  EXPECT_EQ(results.HumanIndex(), 0);
}

// Each case writes bestTime directly and reads Stars(). For race index 0 the limits are 80, 70 and
// 60 s, and a time equal to a limit earns the star: 80.0 gives 1 and 80.01 gives 0. Race index 4
// gives 1 star at 111 s but 0 at 111.5 s.
TEST(Cup, StarsCountLeadingThresholdsMetIncludingTheExactTime) {
  TCup cup = BuiltCup();
  struct Case {
    int race;
    float time;
    int stars;
  } cases[] = {
      {0, 80.0f, 1},  {0, 80.01f, 0}, {0, 70.0f, 2}, {0, 60.0f, 3}, {0, 1.0f, 3},
      // The later three-lap races rate each star on its own.
      {4, 111.0f, 1}, {4, 99.0f, 2}, {4, 90.0f, 3}, {4, 111.5f, 0},
      {5, 150.0f, 1}, {5, 135.0f, 2}, {5, 120.0f, 3},
  };
  for (const Case& c : cases) {
    TRace& race = cup.GetRace(c.race);
    race.bestTime = c.time;
    EXPECT_EQ(race.Stars(), c.stars) << "race " << c.race + 1 << " time " << c.time;
  }
  // TargetTime takes a zero-based star index, so TargetTime(0) is the one-star limit.
  EXPECT_FLOAT_EQ(cup.GetRace(0).TargetTime(0), 80.0f);
  EXPECT_FLOAT_EQ(cup.GetRace(2).TargetTime(2), 120.0f);
}

// Requires positive limits that fall strictly from the one-star time to the three-star time in
// every race.
TEST(Cup, EveryRaceAsksLessTimeForEachFurtherStar) {
  TCup cup = BuiltCup();
  for (int i = 0; i < cup.RaceCount(); ++i) {
    const TRace& race = cup.GetRace(i);
    EXPECT_GT(race.TargetTime(2), 0.0f) << "race " << race.id;
    EXPECT_LT(race.TargetTime(1), race.TargetTime(0)) << "race " << race.id;
    EXPECT_LT(race.TargetTime(2), race.TargetTime(1)) << "race " << race.id;
  }
}

// Every field is cut off, not rounded. So 59.96875 s stays "00:59:9", and 3600 s prints as 60
// minutes because there is no hours field. Negative and NaN input print zeros.
TEST(Cup, FormatRaceTimeTruncatesEachField) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {75.375, "01:15:3"},   {59.96875, "00:59:9"}, {3600.0, "60:00:0"}, {0.0, "00:00:0"},
      {-5.0, "00:00:0"},     {std::numeric_limits<double>::quiet_NaN(), "00:00:0"},
      {0.0625, "00:00:0"},   {125.5, "02:05:5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRaceTime(c.seconds), c.text) << c.seconds;
}

// Takes 1000 draws from race index 2. Each must be 1 to 3 and differ from the draw before it, and
// all three values must appear.
TEST(Cup, RandomDayTimesNeverRepeatAndStayInRange) {
  TCup cup = BuiltCup();
  TRace& random = cup.GetRace(2);
  // seen is indexed by the day time itself, so slot 0 stays unused. previous starts at 0, which no
  // valid draw can equal.
  int previous = 0, seen[4] = {};
  for (int i = 0; i < 1000; ++i) {
    const int d = random.DayTime();
    ASSERT_GE(d, 1);
    ASSERT_LE(d, 3);
    ASSERT_NE(d, previous) << "draw " << i;
    ++seen[d];
    previous = d;
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  EXPECT_EQ(cup.GetRace(1).DayTime(), 3);  // a fixed day time is returned as it is

  // Even a generator stuck on one value cannot repeat a day time or hang.
  TScriptedRandom stuck({0});
  // Here every draw is 0, yet race index 5 must still give three day times with no two equal in a
  // row. A loop that redrew until the value changed would never end with this generator.
  TCup stuckCup = BuiltCup(&stuck);
  TRace& r = stuckCup.GetRace(5);
  const int a = r.DayTime(), b = r.DayTime(), c = r.DayTime();
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
}

// Race id 1 is stored as won in 75.5 s, and race id 9 does not exist in the six-race cup.
// LoadResults copies the known record into index 0 and ignores id 9. The win unlocks index 1, and
// index 2 stays locked because index 1 has no result.
TEST(Cup, LoadResultsMergesKnownRacesAndUnlocks) {
  auto profiles = NewProfiles();
  TXMLPlayerType player = profiles->Root().AddPlayer();
  player.SetId("Ann");
  TXMLCupType results = player.AddCup();
  TXMLRaceType r1 = results.AddRace();
  r1.SetId(1);
  r1.SetBestPlace(0);
  r1.SetBestTime(75.5f);
  TXMLRaceType unknown = results.AddRace();
  unknown.SetId(9);
  unknown.SetBestPlace(0);
  unknown.SetBestTime(1.0f);

  TCup cup = BuiltCup();
  cup.LoadResults(player.GetCup());
  EXPECT_EQ(cup.GetRace(0).bestPlace, 0);
  EXPECT_FLOAT_EQ(cup.GetRace(0).bestTime, 75.5f);
  EXPECT_FALSE(cup.GetRace(1).locked);
  EXPECT_TRUE(cup.GetRace(2).locked);
}

}  // namespace

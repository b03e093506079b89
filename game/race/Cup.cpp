/*
 * Keeps the cup's race rules: time text, each race's record and stars, one race's results, and six
 * races built from a fixed table. TCupBuilder::Build fills the cup, LoadResults merges a saved
 * profile and RecordResult merges a finished race. Both merges end in UpdateLocks, so unlocks
 * follow the record. RecordResult copies the old record into the results before changing it, so
 * the results screen can show the difference.
 */
#include "game/race/Cup.h"

#include <cmath>
#include <cstdio>

#include "core/Console.h"
#include "game/Profiles.h"

std::string FormatRaceTime(double seconds) {
  // Not finite or negative: nothing sensible to show, and the integer conversions below would
  // be undefined. A day's worth of minutes is far beyond any race.
  if (!(seconds > 0.0)) seconds = 0.0;
  if (seconds > 5999999.0) seconds = 5999999.0;
  // E.g. 125.37 s: minutes 2, whole trunc(5.37) = 5, tenths trunc(3.7) = 3, giving "02:05:3".
  const double minutes = std::trunc(seconds / 60.0);
  const double whole = std::trunc(seconds - 60.0 * minutes);
  const double tenths = std::trunc((seconds - 60.0 * minutes - whole) * 10.0);
  char text[32];
  // %.2d pads to at least two digits; minutes above 99 print wider, and the clamp keeps the text
  // well inside 32 chars.
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.1d", int(minutes), int(whole), int(tenths));
  return text;
}

// A null source falls back to the platform generator; TCup passes its own, possibly null, source
// to each race.
TRace::TRace(IGameRandom* random) : random_(random ? random : &PlatformRandom()) {}

void TRace::SetTitle(const std::string& text) {
  title = text;
  // Only ASCII a..z change; other bytes are kept as they are.
  for (char& c : title)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

void TRace::SetThresholds(float first, float second, float third) {
  thresholds = {first, second, third};
}

uint8_t TRace::DayTime() {
  // A fixed day time returns at once, with no draw and lastRandomDayTime untouched.
  if (dayTime != 0) return dayTime;
  // One of the day times other than the previous draw, uniformly (the same distribution as
  // drawing again until it differs, without depending on the generator to ever differ).
  uint8_t draw;
  if (lastRandomDayTime >= 1 && lastRandomDayTime <= 3) {
    draw = uint8_t(1 + random_->Random(2));
    // E.g. previous draw 2: Random(2) gives 0 or 1, so draw 1 or 2; 2 moves up to 3, leaving 1 or
    // 3.
    if (draw >= lastRandomDayTime) ++draw;
  } else {
    // First draw, or no usable previous one: any of 1..3.
    draw = uint8_t(1 + random_->Random(3));
  }
  lastRandomDayTime = draw;
  return draw;
}

int TRace::Stars() const {
  if (bestTime < 0.0f) return 0;
  int stars = 0;
  for (float threshold : thresholds) {
    // Counting stops at the first threshold missed; e.g. 2 laps, thresholds {40, 35, 30}, best 72:
    // 72 <= 80 passes, 72 <= 70 fails, so 1 star. The negated test also stops on NaN.
    if (!(bestTime <= float(laps) * threshold)) break;
    ++stars;
  }
  return stars;
}

float TRace::TargetTime(int star) const {
  RangeCheck(star >= 0 && star < int(thresholds.size()));
  return float(laps) * thresholds[size_t(star)];
}

TRaceFinalist::TRaceFinalist(std::string name_, bool human_, float time_)
    : name(std::move(name_)), time(time_), timeText(time_ < 0.0f ? kNoTimeText : FormatRaceTime(time_)), human(human_) {}

void TRaceResults::AddFinalist(const std::string& name, bool isHuman, float time) {
  finalists_.push_back(std::make_unique<TRaceFinalist>(name, isHuman, time));
  // RecordResult reads this index as the human's 0-based place, so finalists go in in finishing
  // order; with several humans the last one added counts.
  if (isHuman) humanIndex_ = int(finalists_.size()) - 1;
}

void TRaceResults::AddUnplaced(const std::string& name, bool isHuman) { AddFinalist(name, isHuman, -1.0f); }

const TRaceFinalist& TRaceResults::GetFinalist(int index) const {
  RangeCheck(index >= 0 && index < Count());
  return *finalists_[size_t(index)];
}

TRace& TCup::AddRace() {
  // Every race draws from the cup's random source.
  races_.push_back(std::make_unique<TRace>(random_));
  return *races_.back();
}

TRace& TCup::GetRace(int index) const {
  RangeCheck(index >= 0 && index < RaceCount());
  return *races_[size_t(index)];
}

bool TCup::AllQualified() const {
  for (const auto& race : races_)
    if (!race->Qualified()) return false;
  return true;
}

void TCup::LoadResults(const TXMLCupType& cup) {
  for (int i = 0; i < cup.Count(); ++i) {
    const TXMLRaceType element = cup.GetRace(i);
    const int id = element.GetId();
    for (const auto& race : races_) {
      // Only the first race with a matching id takes the element; the break skips the rest.
      if (race->id != id) continue;
      race->bestPlace = element.GetBestPlace();
      // The saved values replace the record outright rather than being compared with it.
      race->bestTime = element.GetBestTime();
      break;
    }
  }
  UpdateLocks();
}

void TCup::RecordResult(TRace& race, TRaceResults& results) {
  results.previousBestPlace = race.bestPlace;
  results.previousBestTime = race.bestTime;
  // Taken before the record changes, so the results keep the old best place, time and stars.
  results.previousStars = race.Stars();
  const int human = results.HumanIndex();
  if (human >= 0) {
    // E.g. the human finished third (index 2) with no place recorded (666): best place becomes 2.
    if (human < race.bestPlace) race.bestPlace = human;
    const float time = results.GetFinalist(human).time;
    // A negative record counts as none, so any time replaces it; otherwise only a lower time does.
    if (race.bestTime < 0.0f || time < race.bestTime) race.bestTime = time;
  }
  UpdateLocks();
}

void TCup::UpdateLocks() {
  // Starts at 1: the first race's lock comes only from the table. A locked race is never set back
  // to locked here.
  for (size_t i = 1; i < races_.size(); ++i)
    if (races_[i - 1]->Qualified()) races_[i]->locked = false;
}

namespace {
struct TRaceRow {
  int id;
  const char* title;
  uint8_t dayTime;
  const char* track;
  int laps, opponents;
  float thresholds[3];
  int frame, qualifyingPlace;
  bool unlocked;
};

// Day time 0 means random per race (TRace::DayTime); qualifyingPlace is 0-based, so 2 qualifies
// with third place; only the first row starts unlocked.
constexpr TRaceRow kCup[] = {
    {1, "Newbie Race", 1, "Race1", 2, 5, {40, 35, 30}, 48, 2, true},
    {2, "Sunset Ride", 3, "Race4", 2, 5, {50, 40, 35}, 58, 0, false},
    {3, "Nerevilla", 0, "Race2", 3, 5, {60, 50, 40}, 49, 0, false},
    {4, "Hotride", 1, "Race3", 2, 5, {50, 40, 35}, 50, 0, false},
    {5, "Zadare 2008", 0, "Race1", 3, 5, {37, 33, 30}, 71, 0, false},
    {6, "Seahorse Derby", 0, "Race2", 3, 5, {50, 45, 40}, 74, 0, false},
};
}  // namespace

void TCupBuilder::Build() {
  for (const TRaceRow& row : kCup) {
    TRace& race = cup_.AddRace();
    race.id = row.id;
    race.SetTitle(row.title);
    race.dayTime = row.dayTime;
    race.track = row.track;
    race.laps = row.laps;
    race.opponents = row.opponents;
    race.SetThresholds(row.thresholds[0], row.thresholds[1], row.thresholds[2]);
    race.frame = row.frame;
    race.qualifyingPlace = row.qualifyingPlace;
    // The table stores unlocked, the race stores locked, hence the negation.
    race.locked = !row.unlocked;
  }
}

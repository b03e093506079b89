#pragma once
// The cup: six races in a fixed order, each with a track, laps, a day time, three star
// thresholds and a qualifying place. A race unlocks when the one before it is qualified (at
// start-up from the profile, or after a finish); the best place and time of each race are kept
// and rated with stars. The game state writes the results into the player's profile.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/race/GameRandom.h"

class TXMLCupType;

// "mm:ss:t": minutes, seconds and tenths, each truncated. Negative times print "00:00:0".
std::string FormatRaceTime(double seconds);

class TRace {
public:
  static constexpr int kNoPlace = 666;

  explicit TRace(IGameRandom* random = nullptr);

  int id = 0;
  std::string title;  // stored upper-cased (SetTitle)
  uint8_t dayTime = 0;  // 1..3, or 0 for a random one
  std::string track;    // the race's game scene in the scenery
  int laps = 0;
  int opponents = 0;
  std::array<float, 3> thresholds{};  // seconds per lap, star 1 first
  int frame = 0;  // picture in the race menu's frame sprite
  bool locked = true;
  float bestTime = -1.0f;     // negative: no time recorded
  int bestPlace = kNoPlace;   // 0-based; kNoPlace: none
  int qualifyingPlace = 0;    // 0-based place that qualifies
  uint8_t lastRandomDayTime = 0;

  void SetTitle(const std::string& text);
  void SetThresholds(float first, float second, float third);
  // The fixed day time, or a random 1..3 that differs from the previous random draw.
  uint8_t DayTime();
  bool HasRandomDayTime() const { return dayTime == 0; }
  bool Qualified() const { return bestPlace <= qualifyingPlace; }
  // Leading thresholds met by the best time (laps x threshold); 0 without a time.
  int Stars() const;
  // laps x threshold star (0..2; another value is a range error).
  float TargetTime(int star) const;

private:
  IGameRandom* random_;
};

class TRaceFinalist {
public:
  static constexpr const char* kNoTimeText = "--:--:-";
  // A negative time: the racer did not reach the finish and has no time.
  TRaceFinalist(std::string name, bool human, float time);
  std::string name;
  float time;
  std::string timeText;
  bool human;
};

class TRaceResults {
public:
  void AddFinalist(const std::string& name, bool isHuman, float time);
  // A racer still out when the results closed: ranked after the finishers, without a time.
  void AddUnplaced(const std::string& name, bool isHuman);
  const TRaceFinalist& GetFinalist(int index) const;
  int Count() const { return int(finalists_.size()); }
  int HumanIndex() const { return humanIndex_; }

  // The race's record as it was before this race was recorded (for the results screen).
  int previousBestPlace = TRace::kNoPlace;
  float previousBestTime = -1.0f;
  int previousStars = 0;

private:
  std::vector<std::unique_ptr<TRaceFinalist>> finalists_;
  int humanIndex_ = -1;
};

class TCup {
public:
  explicit TCup(IGameRandom* random = nullptr) : random_(random) {}

  TRace& AddRace();
  TRace& GetRace(int index) const;
  int RaceCount() const { return int(races_.size()); }
  bool AllQualified() const;
  // Merges a profile's "Cup" element: each "Race" sets best place and time of the first race
  // with its Id; unknown Ids are ignored. Then the locks.
  void LoadResults(const TXMLCupType& cup);
  void RecordResult(TRace& race, TRaceResults& results);
  // Unlocks every race whose predecessor is qualified; never locks.
  void UpdateLocks();

private:
  IGameRandom* random_;
  std::vector<std::unique_ptr<TRace>> races_;
};

class TCupBuilder {
public:
  explicit TCupBuilder(TCup& cup) : cup_(cup) {}
  // The six built-in races.
  void Build();

private:
  TCup& cup_;
};

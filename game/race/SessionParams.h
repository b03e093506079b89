#pragma once
// What a session request carries. The game manager holds the pending request until the switch
// happens; the session it creates then owns it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRace;

class TGameSessionParams {
public:
  virtual ~TGameSessionParams() = default;
};

// One racer of a race request.
class TPlayerFeatures {
public:
  std::string name;  // assigned by the request
  bool human = false;
  std::string craftFile;   // the catalogue craft's "Boat" file
  std::string skinName;
  std::string riderModel;
};

class TRaceSessionParams : public TGameSessionParams {
public:
  static constexpr int kMaxRacers = 6;

  explicit TRaceSessionParams(TRace* race) : race_(race) {}

  // Appends the racer and names it from the racer-name table by its number (1..6); a seventh
  // racer is a range error.
  TPlayerFeatures& AddPlayer(std::unique_ptr<TPlayerFeatures> player);
  TRace* Race() const { return race_; }
  int PlayerCount() const { return int(players_.size()); }
  TPlayerFeatures& GetPlayer(int index) const;

private:
  TRace* race_;  // not owned
  std::vector<std::unique_ptr<TPlayerFeatures>> players_;
};

// Display names of the racers by number; entry 0 is never used.
extern const char* const kRacerNames[TRaceSessionParams::kMaxRacers + 1];

/*
 * Keeps a race request's racers and names each by its number.
 */
#include "game/race/SessionParams.h"

#include "core/Console.h"

const char* const kRacerNames[TRaceSessionParams::kMaxRacers + 1] = {
    "", "Marlin", "Corsair", "Tide Runner", "Gull", "Barracuda", "You"};

TPlayerFeatures& TRaceSessionParams::AddPlayer(std::unique_ptr<TPlayerFeatures> player) {
  RangeCheck(players_.size() < size_t(kMaxRacers));
  players_.push_back(std::move(player));
  // Uses the size after the push, so the first racer gets entry 1 and the sixth gets entry 6.
  players_.back()->name = kRacerNames[players_.size()];
  return *players_.back();
}

TPlayerFeatures& TRaceSessionParams::GetPlayer(int index) const {
  RangeCheck(index >= 0 && index < PlayerCount());
  return *players_[size_t(index)];
}

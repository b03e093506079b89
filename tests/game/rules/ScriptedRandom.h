#pragma once
// Plays back fixed draws (each taken modulo n), so a test knows what "random" gives.
#include <vector>

#include "game/race/GameRandom.h"

class TScriptedRandom : public IGameRandom {
public:
  explicit TScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
  int Random(int n) override {
    if (n <= 0) return 0;
    return draws_.empty() ? 0 : draws_[next_++ % draws_.size()] % n;
  }

private:
  std::vector<int> draws_;
  size_t next_ = 0;
};

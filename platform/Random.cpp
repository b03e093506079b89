/*
 * Every draw steps the one linear congruential sequence in RandSeed, so a seed that is set fixes
 * all later results.
 */
#include "platform/Random.h"

#include <chrono>

uint32_t RandSeed = 0;

void Randomize() {
  auto t = std::chrono::steady_clock::now().time_since_epoch().count();
  RandSeed = static_cast<uint32_t>(t ^ (t >> 32));
}

static uint32_t NextRand() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}

int Random(int n) {
  if (n <= 0) return 0;
  // The top 32 bits of draw times n: a draw of 2^31 with n = 6 gives 3.
  return static_cast<int>((static_cast<uint64_t>(NextRand()) * static_cast<uint64_t>(n)) >> 32);
}

double RandomFloat() { return static_cast<double>(NextRand()) / 4294967296.0; }

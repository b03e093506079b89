/*
 * Wraps the platform's global Random as IGameRandom; one function-local static instance serves
 * every caller.
 */
#include "game/race/GameRandom.h"

#include "platform/Random.h"

namespace {
class TPlatformRandom final : public IGameRandom {
public:
  int Random(int n) override { return ::Random(n); }
};
}  // namespace

IGameRandom& PlatformRandom() {
  static TPlatformRandom random;
  return random;
}

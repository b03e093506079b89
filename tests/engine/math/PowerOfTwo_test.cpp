/*
 * Checks the power-of-two predicate, floor, strictly-below and nearest helpers on one table that
 * covers zero, halfway ties, the top of the int range and a negative input.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/math/PowerOfTwo.h"

namespace {

struct Case {
  int n;
  // below is the largest power strictly under n, so 2 gives 1 and 1 gives 0.
  bool isPower;
  int floor, below, nearest;
};

TEST(PowerOfTwo, Table) {
  // 96 is exactly halfway between 64 and 128 and also rounds up; 100 is simply nearer to 128.
  const Case cases[] = {
      {0, false, 0, 0, 0},
      {1, true, 1, 0, 1},
      {2, true, 2, 1, 2},
      {3, false, 2, 2, 4},  // tie between 2 and 4: the larger
      {5, false, 4, 4, 4},
      {6, false, 4, 4, 8},  // tie between 4 and 8
      {64, true, 64, 32, 64},
      {96, false, 64, 64, 128},
      {100, false, 64, 64, 128},
      {1000, false, 512, 512, 1024},
      {1 << 30, true, 1 << 30, 1 << 29, 1 << 30},
      {INT_MAX, false, 1 << 30, 1 << 30, 1 << 30},  // 2^31 does not fit: capped
      {-4, false, INT_MIN, INT_MIN, 0},              // taken as unsigned 0xFFFFFFFC
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(IsPowerOfTwo(c.n), c.isPower);
    EXPECT_EQ(FloorPowerOfTwo(c.n), c.floor);
    EXPECT_EQ(PowerOfTwoBelow(c.n), c.below);
    EXPECT_EQ(NearestPowerOfTwo(c.n), c.nearest);
  }
}

}  // namespace

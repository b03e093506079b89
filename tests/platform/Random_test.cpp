/*
 * Resetting RandSeed replays the same Random(10) values, each from 0 to 9, and bounds of zero or
 * below give 0.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(Random, SameSeedGivesSameSequenceWithinRange) {
  RandSeed = 12345;
  int first[16];
  for (int& v : first) v = Random(10);
  RandSeed = 12345;
  for (int v : first) {
    EXPECT_EQ(v, Random(10));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
  }
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-3), 0);
}

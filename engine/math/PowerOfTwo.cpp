/*
 * Power-of-two queries on the unsigned reinterpretation of 32-bit ints, using the <bit> routines.
 */
#include "engine/math/PowerOfTwo.h"

#include <bit>
#include <cstdint>

bool IsPowerOfTwo(int n) { return n > 0 && std::has_single_bit(uint32_t(n)); }

int FloorPowerOfTwo(int n) { return int(std::bit_floor(uint32_t(n))); }

int PowerOfTwoBelow(int n) {
  const uint32_t u = uint32_t(n);
  // For n = 0, u - 1 would wrap to 0xFFFFFFFF.
  if (u <= 1) return 0;
  return int(std::bit_floor(u - 1));
}

int NearestPowerOfTwo(int n) {
  if (n <= 0) return 0;
  const uint32_t u = uint32_t(n);
  const uint32_t lower = std::bit_floor(u);
  if (lower == u) return n;
  if (lower == (1u << 30)) return int(lower);  // 2^31 does not fit in an int
  const uint32_t upper = lower << 1;
  // 12 lies 4 from both 8 and 16, and the tie goes to 16; 11 gives 8.
  return int(u - lower < upper - u ? lower : upper);
}

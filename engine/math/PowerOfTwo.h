#pragma once
// Power-of-two helpers for texture and grid sizes (32-bit integers).

// True for 1, 2, 4, 8, ...; false for 0 and negative numbers.
bool IsPowerOfTwo(int n);
// The largest power of two <= n, with n taken as unsigned (so a negative n gives 0x80000000 as
// an int); 0 for 0.
int FloorPowerOfTwo(int n);
// The largest power of two strictly below n (n taken as unsigned); 0 for 0 and 1.
int PowerOfTwoBelow(int n);
// The power of two nearest to n, the larger one on a tie; 0 for n <= 0. The result is capped
// at 2^30, the largest power of two an int holds.
int NearestPowerOfTwo(int n);

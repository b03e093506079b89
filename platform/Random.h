#pragma once
// The platform's pseudo-random generator: one global linear congruential sequence,
// seeded from the clock at start-up. Tests set the seed to get a fixed sequence.
#include <cstdint>

extern uint32_t RandSeed;

// Seeds the generator from the clock.
void Randomize();
// A uniform integer 0 .. n-1; 0 when n <= 0.
int Random(int n);
// A uniform float in [0, 1).
double RandomFloat();

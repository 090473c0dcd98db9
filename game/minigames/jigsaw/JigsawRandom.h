#pragma once
// The jigsaw's draws: floats from the table generator, whole numbers
// between two bounds from the thread's Mersenne Twister.
#include <cstdint>

// x x RandomNext x 2^-32.
float RandomFloatUpTo(float x);
// lo + (next twister number) mod (hi - lo + 1).
int32_t RandomIntBetween(int32_t lo, int32_t hi);

#pragma once
// The game's draws from the calling thread's Mersenne Twister: a float in
// [0, 1), a float between two bounds and a whole number from 0 to n. Tests
// seed the thread's generator to make every draw known.
#include "engine/core/random/Random.h"

#include <cmath>
#include <cstdint>

inline float RandomFloat01(TolvEngine::Random::Twister& generator) {
    const float u = float(double(TolvEngine::Random::Next(generator)) * 0x1p-32);
    // Draws just under 2^32 round up to 1 as floats.
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

inline float RandomRange(float lo, float hi) {
    return lo + RandomFloat01(TolvEngine::Random::GetThreadGenerator()) * (hi - lo);
}

// Uniform from 0 to n inclusive; 0 for a negative n.
inline int RandomInt(int n) {
    const uint32_t draw = TolvEngine::Random::Next(TolvEngine::Random::GetThreadGenerator());
    return n < 0 ? 0 : int(draw % (uint32_t(n) + 1u));
}

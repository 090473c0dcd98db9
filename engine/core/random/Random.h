#pragma once
// The program's two random sources: a Mersenne Twister per thread, and a
// process-wide table of 64 words (a lagged XOR generator seeded from the
// C run-time's rand) used by scripts, particles and mini-games.
#include <cstdint>

namespace TolvEngine {

class Random {
public:
    static constexpr int kWords = 624;
    // A twister never seeded draws as if seeded with this.
    static constexpr uint32_t kDefaultSeed = 4357;

    struct Twister {
        uint32_t state[kWords] = {};
        uint32_t* next = nullptr;
        int32_t left = -1; // -1: never seeded
    };

    // The calling thread's twister, seeded with the tick count on first use.
    static Twister& GetThreadGenerator();
    // The low bit of the seed is forced on.
    static void Seed(uint32_t seed, Twister& twister);
    static uint32_t Next(Twister& twister);
};

// The C run-time's generator (state x 214013 + 2531011, bits 16 to 30), which
// seeds the table; one state per process, starting at seed 1.
void CrtSrand(uint32_t seed);
int CrtRand();

void SeedRandomTable(uint32_t seed);
uint32_t RandomNext();
// min + draw x (max - min) / 2^32: min for a draw of 0, toward max as it grows.
float RandomFloat(float min, float max);
// RandomFloat's arithmetic for a given draw.
float RandomFloatOfDraw(uint32_t draw, float min, float max);

} // namespace TolvEngine

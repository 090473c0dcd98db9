/*
 * Draws random numbers from two unrelated generators. A Twister hands out its state words in
 * sequence through Next, and when they run out Reload renews the whole array and returns the first
 * new word. The table is filled from CrtRand, at start-up or by SeedRandomTable, and RandomNext
 * then changes one word in place per draw.
 */
#include "engine/core/random/Random.h"

#include "platform/Clock.h"

namespace TolvEngine {

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpperBit = 0x80000000u;
constexpr uint32_t kLowerBits = 0x7FFFFFFFu;

uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
}

uint32_t Reload(Random::Twister& t) {
    // Next has already lowered left, so a twister never seeded arrives with -2, a used-up or
    // freshly seeded one with -1.
    if (t.left < -1) Random::Seed(Random::kDefaultSeed, t);
    uint32_t* s = t.state;
    for (int i = 0; i < Random::kWords; ++i) {
        const uint32_t following = s[(i + 1) % Random::kWords];
        const uint32_t y = (s[i] & kUpperBit) | (following & kLowerBits);
        // Renewing in place relies on i running upward: from i = 227 the shifted index wraps to
        // words already renewed in this pass.
        s[i] = s[(i + kShift) % Random::kWords] ^ (y >> 1) ^ ((following & 1u) ? kMatrix : 0u);
    }
    t.left = Random::kWords - 1;
    t.next = s + 1;
    return Temper(s[0]);
}

struct RandomTable {
    uint32_t index = 0;
    uint32_t words[64] = {};
};

uint32_t g_crtState = 1;

// Filled before the entry function runs, from the run-time generator's default seed.
RandomTable MakeInitialTable() {
    RandomTable table;
    for (uint32_t& word : table.words) {
        // Separate statements fix the order of the three 15-bit draws; the shifts by 11 and 22
        // spread them over all 32 bits.
        const uint32_t a = uint32_t(CrtRand());
        const uint32_t b = uint32_t(CrtRand());
        const uint32_t c = uint32_t(CrtRand());
        word = a ^ (b << 11) ^ (c << 22);
    }
    return table;
}

RandomTable g_table = MakeInitialTable();

} // namespace

Random::Twister& Random::GetThreadGenerator() {
    thread_local Twister twister = [] {
        Twister t;
        Seed(platform::Clock().TickCount() | 1u, t);
        return t;
    }();
    return twister;
}

void Random::Seed(uint32_t seed, Twister& twister) {
    // Odd times odd stays odd, so no state word can become zero.
    uint32_t x = seed | 1u;
    twister.state[0] = x;
    for (int i = 1; i < kWords; ++i) {
        x *= 69069u;
        twister.state[i] = x;
    }
    twister.left = 0;
    twister.next = twister.state;
}

uint32_t Random::Next(Twister& twister) {
    if (--twister.left < 0) return Reload(twister);
    return Temper(*twister.next++);
}

void CrtSrand(uint32_t seed) { g_crtState = seed; }

int CrtRand() {
    // From state 1 this gives 2745024, whose bits 16 to 30 are 41.
    g_crtState = g_crtState * 214013u + 2531011u;
    return int((g_crtState >> 16) & 0x7FFFu);
}

void SeedRandomTable(uint32_t seed) {
    CrtSrand(seed);
    for (uint32_t& word : g_table.words) {
        const uint32_t a = uint32_t(CrtRand());
        const uint32_t b = uint32_t(CrtRand());
        const uint32_t c = uint32_t(CrtRand());
        word = 0x6E9B2271u ^ a ^ (b << 11) ^ (c << 22);
    }
    g_table.index = 0;
}

uint32_t RandomNext() {
    // The index moves first: the first draw after seeding is word 1 XOR word 4, and the mask wraps
    // 63 to 0.
    g_table.index = (g_table.index + 1) & 63u;
    g_table.words[g_table.index] ^= g_table.words[(g_table.index + 3) & 63u];
    return g_table.words[g_table.index];
}

float RandomFloat(float min, float max) { return RandomFloatOfDraw(RandomNext(), min, max); }

float RandomFloatOfDraw(uint32_t x, float min, float max) {
    // The span is taken in double because max - min could overflow a float. A draw of 2^31 between
    // 0 and 10 gives 5.
    const double span = double(max) - double(min);
    return float(double(min) + double(x) * span * (1.0 / 4294967296.0));
}

} // namespace TolvEngine

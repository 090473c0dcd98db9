/*
 * Compares the engine's random generators with sequences worked out independently: the twister
 * with std::mt19937, the run-time generator with its known first numbers, and the table generator
 * with a model of its words. The run-time and table generators are drawn from without passing a
 * state, so tests that expect exact values from them seed first. A change in seeding or in draw
 * order shows as a mismatch at a given draw.
 */
#include "engine/core/random/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <thread>

using namespace TolvEngine;

namespace {

// The standard library's MT19937 started from the state the seeding makes.
std::mt19937 ReferenceTwister(uint32_t seed) {
    // The state goes through text because std::mt19937 can take a full state only through
    // operator>>. In libstdc++ that text is the 624 words followed by the position.
    std::ostringstream text;
    // Forces the first word to be odd, so the seeds 10 and 11 both start from 11.
    uint32_t x = seed | 1u;
    for (int i = 0; i < 624; ++i) {
        if (i) x *= 69069u;
        text << x << ' ';
    }
    text << 624; // all words used: the next draw regenerates
    std::mt19937 reference;
    std::istringstream in(text.str());
    in >> reference;
    return reference;
}

// The run-time generator written out independently.
struct Lcg {
    uint32_t state;
    uint32_t Draw() {
        // Relies on unsigned wraparound at 32 bits. From state 1 the new state is 2745024, and
        // shifted right by 16 that gives 41, the first number expected after CrtSrand(1).
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFFu;
    }
};

} // namespace

TEST(RandomTest, TwisterMatchesReference) {
    for (uint32_t seed : {4357u, 20261221u}) {
        Random::Twister twister;
        Random::Seed(seed, twister);
        std::mt19937 reference = ReferenceTwister(seed);
        // 2000 draws use up the 624 words three times, so regeneration is tested on generated
        // state too.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::Next(twister), reference()) << seed << " draw " << i;
    }
}

TEST(RandomTest, SeedingRules) {
    // A twister that was not seeded must behave as if seeded with 4357.
    Random::Twister even, odd, unseeded, fourThreeFiveSeven;
    Random::Seed(10, even);
    Random::Seed(11, odd);
    Random::Seed(4357, fourThreeFiveSeven);
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(Random::Next(even), Random::Next(odd));
        ASSERT_EQ(Random::Next(unseeded), Random::Next(fourThreeFiveSeven));
    }
}

TEST(RandomTest, ThreadsHaveTheirOwnTwister) {
    Random::Twister* mine = &Random::GetThreadGenerator();
    EXPECT_EQ(&Random::GetThreadGenerator(), mine);
    EXPECT_GE(mine->left, 0);
    Random::Twister* other = nullptr;
    // Joined before `other` is read. The pointer is compared but not followed, since that thread's
    // twister may be gone with the thread.
    std::thread([&other] { other = &Random::GetThreadGenerator(); }).join();
    EXPECT_NE(other, mine);
}

TEST(RandomTest, RunTimeGenerator) {
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
}

TEST(RandomTest, TableDrawsAfterSeeding) {
    for (uint32_t seed : {1u, 123456789u}) {
        Lcg lcg{seed};
        uint32_t words[64];
        for (uint32_t& word : words) {
            // Three separate declarators fix the order of the draws; calls inside one expression
            // could run in any order. Each draw has 15 bits, so the shifts by 11 and 22 overlap
            // and the top bits of c fall off.
            const uint32_t a = lcg.Draw(), b = lcg.Draw(), c = lcg.Draw();
            word = 0x6E9B2271u ^ a ^ (b << 11) ^ (c << 22);
        }
        SeedRandomTable(seed);
        // The first draw updates word 1 with word 4, the next word 2 with word 5...
        uint32_t index = 0;
        for (int i = 0; i < 200; ++i) {
            // The mask wraps the index: after 63 comes 0, and word 62 is updated with word 1. 200
            // draws go round the table three times, so words already changed are used again.
            index = (index + 1) & 63;
            words[index] ^= words[(index + 3) & 63];
            ASSERT_EQ(RandomNext(), words[index]) << seed << " draw " << i;
        }
    }
    SeedRandomTable(99);
    const uint32_t first = RandomNext(), second = RandomNext();
    SeedRandomTable(99);
    EXPECT_EQ(RandomNext(), first);
    EXPECT_EQ(RandomNext(), second);
}

TEST(RandomTest, FloatRange) {
    // The draw is spread over the range with both ends reachable. Reversed bounds work the same
    // way: half a draw from 5 towards 2 is 5 - 1.5 = 3.5.
    EXPECT_EQ(RandomFloatOfDraw(0, 0.0f, 10.0f), 0.0f);
    EXPECT_EQ(RandomFloatOfDraw(0xFFFFFFFFu, 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(RandomFloatOfDraw(0x80000000u, 0.0f, 10.0f), 5.0f);
    EXPECT_EQ(RandomFloatOfDraw(0, 5.0f, 2.0f), 5.0f);
    EXPECT_EQ(RandomFloatOfDraw(0x80000000u, 5.0f, 2.0f), 3.5f);
    SeedRandomTable(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
        const float f = RandomFloat(0.0f, 10.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 10.0f);
    }
}

/*
 * Scales one draw to a float by multiplication and another to an inclusive integer range by
 * remainder; a zero span returns lo.
 */
#include "game/minigames/jigsaw/JigsawRandom.h"

#include "engine/core/random/Random.h"

using namespace TolvEngine;

float RandomFloatUpTo(float x) { return float(double(x) * double(RandomNext()) * 0x1p-32); }

int32_t RandomIntBetween(int32_t lo, int32_t hi) {
    const uint32_t span = uint32_t(hi - lo) + 1u;
    const uint32_t draw = Random::Next(Random::GetThreadGenerator());
    return span == 0 ? lo : lo + int32_t(draw % span);
}

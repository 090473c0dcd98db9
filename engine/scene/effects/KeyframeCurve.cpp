#include "engine/scene/effects/KeyframeCurve.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {

// prev = the last key (in vector order) at or before x, next = the first key
// after x; f is x's share of the way from prev to next. False without keys.
template <class Key>
bool FindKeys(const std::vector<Key>& keys, float x, const Key*& prev, const Key*& next, float& f) {
    if (keys.empty()) return false;
    prev = next = nullptr;
    for (const Key& key : keys) {
        if (key.time <= x) prev = &key;
        else if (!next) next = &key;
    }
    f = 0;
    if (!prev) {
        // Before every key: hold the first one.
        prev = &keys.front();
        next = nullptr;
    } else if (next) {
        f = (x - prev->time) / (next->time - prev->time);
    }
    return true;
}

} // namespace

float KeyframeCurve::Evaluate(float x) const {
    const Keyframe *prev, *next;
    float f;
    if (!FindKeys(keys, x, prev, next, f)) return 0.0f;
    if (!next) return prev->value;
    return (1.0f - f) * prev->value + f * next->value;
}

uint32_t ColorKeyframeCurve::Evaluate(float x) const {
    const ColorKeyframe *prev, *next;
    float f;
    if (!FindKeys(keys, x, prev, next, f)) return 0;
    if (!next) return prev->color & 0xFFFFFF;
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const float a = float((prev->color >> shift) & 0xFF), b = float((next->color >> shift) & 0xFF);
        const float mixed = std::trunc(f * b) + std::trunc((1.0f - f) * a);
        // Keys out of time order can put f outside [0, 1].
        result |= uint32_t(std::clamp(std::isnan(mixed) ? 0.0f : mixed, 0.0f, 255.0f)) << shift;
    }
    return result;
}

} // namespace TolvEngine

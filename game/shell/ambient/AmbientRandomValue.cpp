/*
 * Turns text tokens into number ranges and draws values from them. Every range is equally likely
 * whatever its width, so listing one twice doubles its chance.
 */
#include "game/shell/ambient/AmbientRandomValue.h"

#include "engine/core/StringUtil.h"
#include "engine/core/WString.h"
#include "game/shell/ambient/GameRandom.h"

#include <cmath>

using namespace TolvEngine;

namespace {

// The number at the start of text; false when there is none (or it is not finite).
bool LeadingNumber(WStringView text, float& value, size_t& used) {
    value = ParseFloat(text, &used);
    return used != 0 && std::isfinite(value);
}

} // namespace

void AmbientRandomValue::Parse(const std::vector<std::string>& tokens, float fallbackValue) {
    fallback = fallbackValue;
    ranges.clear();
    for (const std::string& token : tokens) {
        const WString text = Utf8ToWide(token);
        float low = 0.0f;
        size_t used = 0;
        if (!LeadingNumber(text, low, used)) continue;
        float high = low;
        size_t highUsed = 0;
        // The first number of 0.5/2 ends at the slash, which gives 0.5 to 2. If no number follows
        // the slash, high may have been overwritten and is set back to low.
        if (used < text.size() && text[used] == u'/' && !LeadingNumber(WStringView(text).substr(used + 1), high, highUsed))
            high = low;
        ranges.emplace_back(low, high);
    }
}

float AmbientRandomValue::Pick() const {
    if (ranges.empty()) return fallback;
    const auto& [low, high] = ranges[size_t(RandomInt(int(ranges.size()) - 1))];
    return RandomRange(low, high);
}

#pragma once
// A random quantity of an ambient sound: one of a list of ranges, chosen
// uniformly, then a uniform value inside it; the fallback when there are none.
#include <string>
#include <utility>
#include <vector>

struct AmbientRandomValue {
    float fallback = 0.0f;
    std::vector<std::pair<float, float>> ranges; // (low, high)

    // Each token is "low/high" or a single number (low = high). A token that
    // does not begin with a number is skipped (the
    // caller can tell by the count of ranges).
    void Parse(const std::vector<std::string>& tokens, float fallback);
    float Pick() const;
};

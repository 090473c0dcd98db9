#pragma once
// Keyframe curves of the curve-driven effects: values (or colours) at key
// times, straight lines in between, the last value held after the last key.
#include "engine/core/WString.h"

#include <cstdint>
#include <map>
#include <vector>

namespace TolvEngine {

struct Keyframe {
    float time = 0;
    float value = 0;
};

struct ColorKeyframe {
    float time = 0;
    uint32_t color = 0; // 0xAARRGGBB; the alpha byte is not used
};

class KeyframeCurve {
public:
    // Before the first key: the first key's value; without keys: 0.
    float Evaluate(float x) const;
    std::vector<Keyframe> keys;
};

class ColorKeyframeCurve {
public:
    // 0x00RRGGBB, each channel mixed on its own; before the first key the
    // first key's colour, without keys 0.
    uint32_t Evaluate(float x) const;
    std::vector<ColorKeyframe> keys;
};

// Curves by name; looking a name up makes an empty curve when it is missing.
class NamedCurves {
public:
    KeyframeCurve& operator[](const WString& name) { return m_curves[name]; }
    float Evaluate(const WString& name, float x) { return m_curves[name].Evaluate(x); }

private:
    std::map<WString, KeyframeCurve> m_curves;
};

} // namespace TolvEngine

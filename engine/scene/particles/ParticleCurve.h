#pragma once
// A particle setting as a function of one input (a time, a distance or a
// speed): control points normalised to [0, 1] between an input and an output
// range, joined by straight lines or by a Hermite spline.
#include "engine/core/WString.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

struct ValueRange {
    float minimum = 0.0f;
    float maximum = 1.0f;

    float Normalize(float x, bool clamp) const;
    float Denormalize(float u) const;
};

class ParticleCurve {
public:
    // A curve text naming more points than this is refused before allocating.
    static constexpr int32_t kMaxPoints = 4096;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        float slope = 0.0f;
    };

    // Newton form of one cubic between neighbouring points.
    struct Segment {
        float c0 = 0.0f;
        float c1 = 0.0f;
        float c2 = 0.0f;
        float c3 = 0.0f;
    };

    // "1;interpolation;loop;n;inMin,inMax;outMin,outMax;x,y,slope;...".
    // False (curve unchanged) for a text that is not such a curve.
    bool Parse(WStringView text);
    float Evaluate(float input);
    // Makes the curve yield value, limited to its output range.
    void SetConstant(float value);
    void Finalize();

    bool IsEmpty() const { return m_points.empty(); }
    const std::vector<Point>& GetPoints() const { return m_points; }
    const ValueRange& GetInputRange() const { return m_inputRange; }
    const ValueRange& GetOutputRange() const { return m_outputRange; }
    bool IsHermite() const { return m_hermite != 0; }
    bool IsLooping() const { return m_loop != 0; }

private:
    void BuildSegments();
    float EvaluateSpline(float u);

    std::vector<Point> m_points;
    std::vector<Segment> m_segments;
    uint8_t m_segmentsBuilt = 0;
    ValueRange m_inputRange;
    ValueRange m_outputRange;
    float m_constant = 0.0f;
    uint8_t m_hermite = 0;
    uint8_t m_loop = 0;
    uint8_t m_singlePoint = 0;
};

} // namespace TolvEngine

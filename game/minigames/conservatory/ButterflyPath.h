#pragma once
// A closed cubic Hermite loop through a list of points: one segment from
// each point to the next, the last leading back to the first.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ButterflyPoint {
    float x, y, tx, ty;
};

struct ButterflySegment {
    float ax, ay, bx, by, cx, cy, sx, sy;
};

class ButterflyPath {
public:
    // Fewer points give no segments: the loop needs at least three.
    static constexpr size_t kMinPoints = 3;

    void Build(const std::vector<std::pair<float, float>>& points);
    void ComputeTangents();
    void BuildSegments();
    void Evaluate(int32_t segment, float t, float& x, float& y) const;

    const std::vector<ButterflyPoint>& GetPoints() const { return m_points; }
    const std::vector<ButterflySegment>& GetSegments() const { return m_segments; }

private:
    std::vector<ButterflyPoint> m_points;
    std::vector<ButterflySegment> m_segments;
    float m_tangentLength = 300.0f;
};

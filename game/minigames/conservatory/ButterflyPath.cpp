/*
 * Turns a list of points into cubic polynomials that Evaluate can read cheaply. Build runs the
 * steps in their required order, tangents before segments, because the coefficients contain the
 * tangents. Neighbouring segments share the tangent at their common point, so the loop passes
 * through it without a jump in velocity.
 */
#include "game/minigames/conservatory/ButterflyPath.h"

#include <cmath>

void ButterflyPath::Build(const std::vector<std::pair<float, float>>& points) {
    m_tangentLength = 300.0f;
    m_points.clear();
    for (const auto& [x, y] : points) m_points.push_back({x, y, 0, 0});
    ComputeTangents();
    BuildSegments();
}

void ButterflyPath::ComputeTangents() {
    const size_t n = m_points.size();
    if (n < kMinPoints) return;
    for (size_t j = 0; j < n; ++j) {
        const ButterflyPoint& next = m_points[(j + 1) % n];
        // Adding n first keeps the unsigned index from wrapping below zero: with n = 4, point 0
        // gets 3.
        const ButterflyPoint& prev = m_points[(j + n - 1) % n];
        const float dx = next.x - prev.x, dy = next.y - prev.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Neighbours on one spot give no direction: the point gets no tangent.
        if (length <= 0) continue;
        // Only the direction comes from the neighbours: an offset of 30, 40 has length 50 and
        // gives the tangent 180, 240.
        m_points[j].tx = dx / length * m_tangentLength;
        m_points[j].ty = dy / length * m_tangentLength;
    }
}

void ButterflyPath::BuildSegments() {
    // Cleared before the size check, so too few points leave no old loop behind.
    m_segments.clear();
    const size_t n = m_points.size();
    if (n < kMinPoints) return;
    for (size_t j = 0; j < n; ++j) {
        const ButterflyPoint& p0 = m_points[j];
        const ButterflyPoint& p1 = m_points[(j + 1) % n];
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        // Hermite form as powers of t: a = t0 + t1 - 2d, b = 3d - 2t0 - t1, c = t0. At t = 1 they
        // add up to d, which lands on p1.
        m_segments.push_back({p0.tx + p1.tx - 2 * dx, p0.ty + p1.ty - 2 * dy, 3 * dx - 2 * p0.tx - p1.tx,
                              3 * dy - 2 * p0.ty - p1.ty, p0.tx, p0.ty, p0.x, p0.y});
    }
}

void ButterflyPath::Evaluate(int32_t segment, float t, float& x, float& y) const {
    // A bad index leaves x and y untouched, so callers should set them beforehand.
    if (segment < 0 || size_t(segment) >= m_segments.size()) return;
    const ButterflySegment& s = m_segments[size_t(segment)];
    x = s.sx + (t * (t * (t * s.ax)) + t * (t * s.bx)) + t * s.cx;
    y = s.sy + (t * (t * (t * s.ay)) + t * (t * s.by)) + t * s.cy;
}

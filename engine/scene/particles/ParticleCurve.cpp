/*
 * Turns a curve text into control points scaled to [0, 1] on both axes and evaluates them. Parse
 * and SetConstant store the points and end in Finalize, which marks the spline segments stale and
 * picks the one-point shortcut. Evaluate normalises its input, interpolates in the unit square and
 * scales the result to the output range. Segments are built by the first evaluation that needs
 * them, so evaluating can change the object.
 */
#include "engine/scene/particles/ParticleCurve.h"

#include "engine/core/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

float ValueRange::Normalize(float x, bool clamp) const {
    // A zero-width range maps everything to its start: the curve is constant.
    if (maximum == minimum) return 0.0f;
    // A range may run downwards: with minimum 10 and maximum 0, x = 7.5 gives -2.5 / -10 = 0.25.
    const float u = (x - minimum) / (maximum - minimum);
    return clamp ? std::clamp(u, 0.0f, 1.0f) : u;
}

float ValueRange::Denormalize(float u) const { return minimum + std::clamp(u, 0.0f, 1.0f) * (maximum - minimum); }

namespace {

// Cuts at the separator and drops empty parts; nothing is trimmed.
std::vector<WStringView> SplitFields(WStringView text, char16_t separator) {
    std::vector<WStringView> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == WStringView::npos) end = text.size();
        if (end > start) fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// The numbers of one field; false when it has fewer than needed.
bool ReadNumbers(WStringView field, float* out, size_t count) {
    const std::vector<WStringView> parts = SplitFields(field, u',');
    if (parts.size() < count) return false;
    for (size_t i = 0; i < count; ++i) out[i] = ParseFloat(parts[i]);
    return true;
}

} // namespace

bool ParticleCurve::Parse(WStringView text) {
    const std::vector<WStringView> fields = SplitFields(text, u';');
    if (fields.size() < 6 || fields[0] != u"1") return false;
    // The text needs at least 6 + n fields, so two points take eight; further fields are ignored.
    const int32_t count = ParseInt(fields[3]);
    // Malformed texts are refused whole rather than read in part.
    if (count < 0 || count > kMaxPoints || fields.size() < 6 + size_t(count)) return false;
    float in[2], out[2];
    if (!ReadNumbers(fields[4], in, 2) || !ReadNumbers(fields[5], out, 2)) return false;
    // Points gather in a local and members are assigned after the last check, so a refused text
    // changes nothing.
    std::vector<Point> points;
    ValueRange inputRange{in[0], in[1]}, outputRange{out[0], out[1]};
    for (int32_t k = 0; k < count; ++k) {
        float p[3];
        if (!ReadNumbers(fields[6 + size_t(k)], p, 3)) return false;
        // The slope is stored unscaled, so the text gives it in normalised units.
        points.push_back({inputRange.Normalize(p[0], true), outputRange.Normalize(p[1], true), p[2]});
    }
    m_hermite = EqualsNoCase(fields[1], u"hermite") ? 1 : 0;
    m_loop = fields[2] == u"1" ? 1 : 0;
    m_inputRange = inputRange;
    m_outputRange = outputRange;
    m_points = std::move(points);
    Finalize();
    return true;
}

void ParticleCurve::Finalize() {
    m_segmentsBuilt = 0;
    if (m_points.size() == 1) {
        m_singlePoint = 1;
        m_constant = m_outputRange.Denormalize(m_points[0].y);
    } else {
        m_singlePoint = 0;
    }
}

void ParticleCurve::SetConstant(float value) {
    // The value passes through the output range: with 0 to 10, 15 is stored as y = 1 and yields
    // 10.
    m_points.assign(1, Point{0.0f, m_outputRange.Normalize(value, true), 0.0f});
    Finalize();
}

float ParticleCurve::Evaluate(float input) {
    if (m_singlePoint) return m_constant;
    // A setting the file left empty: a neutral result.
    if (m_points.empty()) return 0.0f;
    float u;
    if (m_loop) {
        u = m_inputRange.Normalize(input, false);
        if (u < 0.0f || !std::isfinite(u)) u = 0.0f;
        // Keeps the fraction: for an input range of 0 to 2, input 5 gives 2.5 and then 0.5.
        u -= std::trunc(u);
    } else {
        u = m_inputRange.Normalize(input, true);
    }
    float y;
    if (m_hermite) {
        y = EvaluateSpline(u);
    } else {
        y = m_points.back().y;
        for (size_t i = 0; i + 1 < m_points.size(); ++i) {
            const Point& a = m_points[i];
            const Point& b = m_points[i + 1];
            // The interval is half-open, so two points sharing an x never match and the division
            // cannot be by zero.
            if (a.x <= u && u < b.x) {
                y = a.y + (u - a.x) / (b.x - a.x) * (b.y - a.y);
                break;
            }
        }
    }
    // A cubic may overshoot its end points; Denormalize limits the result to the output range.
    return m_outputRange.Denormalize(y);
}

void ParticleCurve::BuildSegments() {
    m_segments.clear();
    if (m_points.size() >= 2) {
        for (size_t i = 0; i + 1 < m_points.size(); ++i) {
            const Point& a = m_points[i];
            const Point& b = m_points[i + 1];
            const float h = b.x - a.x;
            Segment s;
            s.c0 = a.y;
            s.c1 = a.slope;
            if (h != 0.0f) {
                const float m = (b.y - a.y) / h;
                // These make the cubic meet both points and both slopes. From (0, 0) to (1, 1)
                // with slopes 0, m = 1, c2 = 1 and c3 = -2, so u = 0.5 yields 0.25 + 0.25 = 0.5.
                s.c2 = (m - a.slope) / h;
                s.c3 = (a.slope + b.slope - 2.0f * m) / (h * h);
            }
            m_segments.push_back(s);
        }
    }
    m_segmentsBuilt = 1;
}

float ParticleCurve::EvaluateSpline(float u) {
    if (m_points.size() == 1) return m_points[0].y;
    if (!m_segmentsBuilt) BuildSegments();
    if (m_segments.empty()) return 0.0f;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (u < m_points[i + 1].x) {
            const Segment& s = m_segments[i];
            const float d0 = u - m_points[i].x;
            const float d1 = u - m_points[i + 1].x;
            return s.c0 + s.c1 * d0 + s.c2 * d0 * d0 + s.c3 * d0 * d0 * d1;
        }
    }
    return m_points.back().y;
}

} // namespace TolvEngine

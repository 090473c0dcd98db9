/*
 * Stores one contour as owned points in insertion order and derives bounds and area by walking
 * them. Boolean operations are delegated to the clipper, with the class name asking for a
 * PolySimple result.
 */
#include "game/scenes/geometry/PolySimple.h"

#include "game/scenes/geometry/PolyClipper.h"

#include <cmath>

void PolySimple::AddPoint(std::unique_ptr<Point> point)
{
    // Null points are dropped here, so the loops below can dereference each entry unchecked.
    if (point)
        m_points.push_back(std::move(point));
}

void PolySimple::GetBounds(Rectangle2D& bounds) const
{
    double minX = 2147483647.0, minY = 2147483647.0;
    double maxX = -2147483648.0, maxY = -2147483648.0;
    for (const auto& p : m_points) {
        if (p->x < minX) minX = p->x;
        if (p->x > maxX) maxX = p->x;
        if (p->y < minY) minY = p->y;
        if (p->y > maxY) maxY = p->y;
    }
    bounds.SetRect(minX, minY, maxX - minX, maxY - minY);
}

double PolySimple::GetX(int i) const
{
    // An index out of range reads as 0.0, which a caller cannot tell from a real coordinate of 0.
    return (i >= 0 && i < int(m_points.size())) ? m_points[size_t(i)]->x : 0.0;
}

double PolySimple::GetY(int i) const
{
    return (i >= 0 && i < int(m_points.size())) ? m_points[size_t(i)]->y : 0.0;
}

void PolySimple::SetContributing(int i, bool contributing)
{
    if (i == 0)
        m_contributing = contributing;
}

std::unique_ptr<Poly> PolySimple::Intersection(Poly& other)
{
    return ClipIntersection(*this, other, GetClassName());
}

std::unique_ptr<Poly> PolySimple::Union(Poly& other)
{
    return ClipUnion(*this, other, GetClassName());
}

std::unique_ptr<Poly> PolySimple::Xor(Poly& other)
{
    return ClipXor(other, *this, GetClassName());
}

double PolySimple::GetArea() const
{
    const size_t n = m_points.size();
    if (n < 3)
        return 0.0;
    const Point& a = *m_points[0];
    double sum = 0.0;
    // Fans triangles out from point 0 and sums their signed doubled areas; fabs then removes the
    // winding direction. For (0,0), (2,0), (2,2), (0,2) the two triangles give 4 + 4 = 8, halved
    // to 4.
    for (size_t i = 1; i + 1 < n; ++i) {
        const Point& p = *m_points[i];
        const Point& q = *m_points[i + 1];
        sum += (q.x - p.x) * (a.y - p.y) - (q.y - p.y) * (a.x - p.x);
    }
    return std::fabs(sum) / 2.0;
}

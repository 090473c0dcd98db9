/*
 * Tests points against closed outlines by the parity of the edges that a ray towards smaller x
 * crosses. PointInPolygon walks the vertex ring once, and EdgeType judges each edge from the
 * position ClassifyPoint reports. A point on an edge ends the walk at once as inside.
 */
#include "game/scenes/geometry/GeometryPredicates.h"

#include <cmath>

double VectorLength(const Point& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

PointClass ClassifyPoint(const Point& p, const Point& p0, const Point& p1)
{
    const Point a{p1.x - p0.x, p1.y - p0.y};
    const Point b{p.x - p0.x, p.y - p0.y};
    // Cross product, negative on the left: (1,-1) against (0,0) -> (2,0) gives -2.
    const double s = a.x * b.y - a.y * b.x;
    if (s < 0.0)
        return kPointLeft;
    if (s > 0.0)
        return kPointRight;
    // Collinear from here on. Length ignores direction, so without this test first (-3,0) would
    // count as beyond that segment.
    if (a.x * b.x < 0.0 || a.y * b.y < 0.0)
        return kPointBehind;
    if (VectorLength(a) < VectorLength(b))
        return kPointBeyond;
    if (p.x == p0.x && p.y == p0.y)
        return kPointAtStart;
    if (p.x == p1.x && p.y == p1.y)
        return kPointAtEnd;
    return kPointBetween;
}

EdgeKind EdgeType(const Point& p, const Point& p0, const Point& p1)
{
    switch (ClassifyPoint(p, p0, p1)) {
    case kPointLeft:
        // The smaller y is excluded and the larger included, so an outline passing through a
        // vertex at the ray's height counts once, not twice.
        return (p0.y < p.y && p.y <= p1.y) ? kEdgeCrossing : kEdgeInessential;
    case kPointRight:
        return (p1.y < p.y && p.y <= p0.y) ? kEdgeCrossing : kEdgeInessential;
    case kPointBetween:
    case kPointAtStart:
    case kPointAtEnd:
        return kEdgeTouching;
    default:
        return kEdgeInessential;
    }
}

bool PointInPolygon(const Point& p, const VertexList& polygon)
{
    const Vertex* v = polygon.m_head;
    if (!v)
        return false;
    bool odd = false;
    do {
        const Vertex* next = v->Next();
        switch (EdgeType(p, *v, *next)) {
        case kEdgeTouching:
            return true;
        case kEdgeCrossing:
            odd = !odd;
            break;
        case kEdgeInessential:
            break;
        }
        v = next;
    } while (v != polygon.m_head);
    return odd;
}

bool AllInside(const VertexList& a, const VertexList& b)
{
    const Vertex* v = a.m_head;
    // An empty a passes, even against an empty b.
    if (!v)
        return true;
    do {
        if (!PointInPolygon(*v, b))
            return false;
        v = v->Next();
    } while (v != a.m_head);
    return true;
}

/*
 * Implements a ring of heap-allocated vertices entered through the head, plus bounds and centre
 * computed from it. Walks start at the head and stop on coming back to it, so the links must
 * always form a closed ring. The stored count is kept beside the links, and indexed access relies
 * on it being current.
 */
#include "game/scenes/geometry/VertexList.h"

#include <limits>

int VertexList::Recount()
{
    m_count = 0;
    if (!m_head)
        return 0;
    Vertex* v = m_head;
    // The head is both start and stop, so the test has to come after the first step.
    do {
        ++m_count;
        v = v->Next();
    } while (v != m_head);
    return m_count;
}

void VertexList::Delete()
{
    if (!m_head)
        return;
    Vertex* v = m_head->Next();
    while (v != m_head) {
        // The link must be read before its vertex is freed.
        Vertex* next = v->Next();
        delete v;
        v = next;
    }
    delete m_head;
    // Not left dangling: the destructor deletes again.
    m_head = nullptr;
}

void VertexList::Clear()
{
    Delete();
    m_head = nullptr;
    // Delete leaves the old count, so it is recounted to 0 here.
    Recount();
}

Point VertexList::PointAt(int n) const
{
    if (!m_head)
        return Point{};
    if (m_count > 0) {
        // In C++ the remainder keeps the sign of n: with 4 vertices, -1 gives -1, and adding 4
        // makes it 3, the vertex before the head.
        n %= m_count;
        if (n < 0)
            n += m_count;
    }
    const Vertex* v = m_head;
    for (int i = 0; i < n; ++i)
        v = v->Next();
    return Point{v->x, v->y};
}

void VertexList::CopyPoints(std::vector<Point>& out) const
{
    // Appends without clearing out. Each PointAt walks from the head again, so the cost grows with
    // the square of the count.
    for (int i = 0; i < m_count; ++i)
        out.push_back(PointAt(i));
}

void VertexList::AddPoint(const Point& p)
{
    Vertex* v = new Vertex(p);
    if (m_head) {
        // When the head is alone, after is the head itself, and the same four links still close a
        // ring of two.
        Node* after = m_head->m_next;
        v->m_prev = m_head;
        v->m_next = after;
        after->m_prev = v;
        m_head->m_next = v;
    }
    m_head = v;
    ++m_count;
}

void VertexList::CopyFrom(const VertexList& source)
{
    // Clearing first would destroy the source if a list were copied onto itself.
    if (&source == this)
        return;
    Clear();
    const Vertex* v = source.m_head;
    if (v) {
        // Adding makes each new vertex the head; the first one added is the
        // head's copy, so step back to it at the end.
        do {
            AddPoint(Point{v->x, v->y});
            v = v->Next();
        } while (v != source.m_head);
        m_head = m_head->Next();
    }
    Recount();
}

void VertexList::MoveTo(const Point& p)
{
    // With origin (10, 0) and p (15, 0) each vertex moves 5 to the right. An empty list still
    // takes p as its origin.
    const double dx = p.x - m_originX;
    const double dy = p.y - m_originY;
    if (m_head) {
        Vertex* v = m_head;
        do {
            v->x += dx;
            v->y += dy;
            v = v->Next();
        } while (v != m_head);
    }
    m_originX = p.x;
    m_originY = p.y;
}

void OutlineBounds(const VertexList& list, Point& min, Point& max, bool reset)
{
    if (reset) {
        const double big = std::numeric_limits<double>::max();
        min = Point{big, big};
        max = Point{-big, -big};
    }
    const Vertex* v = list.m_head;
    // After a reset an empty list leaves min above max, which marks that no point was seen.
    if (!v)
        return;
    do {
        if (v->x < min.x) min.x = v->x;
        if (v->y < min.y) min.y = v->y;
        if (v->x > max.x) max.x = v->x;
        if (v->y > max.y) max.y = v->y;
        v = v->Next();
    } while (v != list.m_head);
}

Point OutlineCentre(const VertexList& list)
{
    Point min, max;
    // For an empty list the two extremes cancel out, so the centre is (0, 0).
    OutlineBounds(list, min, max);
    return Point{(min.x + max.x) / 2.0, (min.y + max.y) / 2.0};
}

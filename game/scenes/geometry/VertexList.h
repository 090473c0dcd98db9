#pragma once
// A circular list of owned vertices: the outlines of rummage pieces, jigsaw
// pieces and item views.
#include "game/scenes/geometry/Vertex.h"

#include <vector>

class VertexList {
public:
    VertexList() = default;
    ~VertexList() { Delete(); }
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    // Counts by walking from the head.
    int Recount();
    // Frees every vertex (the owner is going away); the count is left as it was.
    void Delete();
    // Frees every vertex and leaves the list empty.
    void Clear();

    // n "next" steps from the head; wraps around. An empty list gives (0, 0).
    Point PointAt(int n) const;
    void CopyPoints(std::vector<Point>& out) const;
    // The new vertex goes right after the head and becomes the head, so after
    // adding p1 .. pn the head is pn and its next is p1.
    void AddPoint(const Point& p);
    // Replaces this list by a copy of the source in the same order from the same head.
    void CopyFrom(const VertexList& source);
    // Moves every vertex by (p - origin) and makes p the origin.
    void MoveTo(const Point& p);

    Vertex* m_head = nullptr;
    int m_count = 0;
    double m_originX = 0.0;
    double m_originY = 0.0;
};

// Minimum and maximum of all points. With reset the search starts from
// +/- the largest double, otherwise it widens the values given.
void OutlineBounds(const VertexList& list, Point& min, Point& max, bool reset = true);
// Centre of the outline's bounds.
Point OutlineCentre(const VertexList& list);

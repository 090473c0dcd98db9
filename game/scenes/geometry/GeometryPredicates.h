#pragma once
// Point-against-segment classification and the point-in-polygon test of the
// outlines. Comparisons are exact; a point on the border counts as inside.
#include "game/scenes/geometry/VertexList.h"

// Where a point lies against a directed segment p0 -> p1 (screen y grows downwards).
enum PointClass {
    kPointLeft = 0,
    kPointRight = 1,
    kPointBeyond = 2,
    kPointBehind = 3,
    kPointBetween = 4,
    kPointAtStart = 5,
    kPointAtEnd = 6,
};

enum EdgeKind {
    kEdgeCrossing,
    kEdgeTouching,
    kEdgeInessential,
};

double VectorLength(const Point& v);
PointClass ClassifyPoint(const Point& p, const Point& p0, const Point& p1);
EdgeKind EdgeType(const Point& p, const Point& p0, const Point& p1);
bool PointInPolygon(const Point& p, const VertexList& polygon);
// Every vertex of a lies inside b.
bool AllInside(const VertexList& a, const VertexList& b);

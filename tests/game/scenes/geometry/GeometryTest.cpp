/*
 * Checks the vertex ring, the point and edge tests, rectangles, polygon classes and a timed curve
 * against values worked out by hand. A ring starts at its head, which is the newest point after
 * adding, so a helper can turn it by one to count from the first point. Borders and empty input
 * get their own cases because the rules differ: a polygon counts its border as inside, a rectangle
 * leaves out its far edges.
 */
#include "game/scenes/geometry/GeometryPredicates.h"
#include "game/scenes/geometry/QuadBezier.h"
#include "game/scenes/geometry/Rectangle2D.h"
#include "game/scenes/geometry/VertexList.h"
#include "tests/game/scenes/geometry/PolyTestUtil.h"

#include <gtest/gtest.h>

using namespace geomtest;

namespace {

void Fill(VertexList& list, const Points& points, bool startAtFirst = true)
{
    for (const Point& p : points)
        list.AddPoint(p);
    // The ring closes on itself, so the node after the newest point is the first one added.
    // Without this step index 0 would be the last point. An empty list has no head to step from.
    if (startAtFirst && list.m_head)
        list.m_head = list.m_head->Next();
}

} // namespace

TEST(VertexListTest, AddPointMakesNewestTheHeadFollowedByFirst)
{
    VertexList list;
    Fill(list, {{1, 1}, {2, 2}, {3, 3}}, false);
    EXPECT_EQ(list.m_count, 3);
    EXPECT_EQ(list.PointAt(0).x, 3);
    EXPECT_EQ(list.PointAt(1).x, 1);
    EXPECT_EQ(list.PointAt(2).x, 2);
    EXPECT_EQ(list.Recount(), 3);
}

TEST(VertexListTest, PointAtCountWrapsToHead)
{
    VertexList list;
    Fill(list, {{1, 0}, {2, 0}, {3, 0}});
    // Indexes run on round the ring: with three points, 3 is the head again and 4 is the second
    // point. An empty list answers with zero.
    EXPECT_EQ(list.PointAt(3).x, list.PointAt(0).x);
    EXPECT_EQ(list.PointAt(4).x, 2);
    VertexList empty;
    EXPECT_EQ(empty.PointAt(0).x, 0);
}

TEST(VertexListTest, CopyFromKeepsHeadAndOrder)
{
    VertexList source;
    Fill(source, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    VertexList copy;
    Fill(copy, {{9, 9}});
    copy.CopyFrom(source);
    ASSERT_EQ(copy.m_count, 4);
    std::vector<Point> a, b;
    source.CopyPoints(a);
    copy.CopyPoints(b);
    ASSERT_EQ(a.size(), 4u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(source.PointAt(0).x, 1);
    // Deep copy: moving the copy leaves the source alone.
    copy.MoveTo(Point{5, 5});
    EXPECT_EQ(source.PointAt(0).x, 1);
}

TEST(VertexListTest, MoveToShiftsByPointMinusOrigin)
{
    VertexList list;
    Fill(list, {{0, 0}, {10, 0}, {10, 10}});
    list.m_originX = 2;
    list.m_originY = 3;
    // The shift is the target less the origin, (5 - 2, 5 - 3) = (3, 2), so (10, 0) lands on (13,
    // 2). The target then becomes the origin, which is why repeating the call moves nothing.
    list.MoveTo(Point{5, 5});
    EXPECT_EQ(list.PointAt(1).x, 13);
    EXPECT_EQ(list.PointAt(1).y, 2);
    EXPECT_EQ(list.m_originX, 5);
    list.MoveTo(Point{5, 5}); // already there: no move
    EXPECT_EQ(list.PointAt(1).x, 13);
    list.Clear();
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.m_head, nullptr);

    // Delete before the list goes away frees once.
    VertexList other;
    Fill(other, {{0, 0}, {1, 1}});
    other.Delete();
}

TEST(VertexListTest, BoundsAndCentre)
{
    VertexList list;
    Fill(list, {{-2, 4}, {6, 1}, {3, 9}});
    Point min, max;
    OutlineBounds(list, min, max);
    EXPECT_EQ(min.x, -2);
    EXPECT_EQ(min.y, 1);
    EXPECT_EQ(max.x, 6);
    EXPECT_EQ(max.y, 9);
    // The centre is the middle of the bounds, x (-2 + 6) / 2 = 2 and y (1 + 9) / 2 = 5, and not
    // the average of the points.
    Point c = OutlineCentre(list);
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 5);
    // Without reset the given bounds are widened.
    min = Point{-10, 0};
    max = Point{0, 20};
    OutlineBounds(list, min, max, false);
    EXPECT_EQ(min.x, -10);
    EXPECT_EQ(max.x, 6);
    EXPECT_EQ(max.y, 20);
}

TEST(GeometryPredicatesTest, ClassifyPointTable)
{
    // The edge runs to the right, so with y growing downwards its left is above it. Points on its
    // line are told apart by where they fall along it, and the two ends have classes of their own.
    const Point p0{0, 0}, p1{10, 0};
    struct Case {
        Point p;
        PointClass expected;
    } cases[] = {
        {{5, -1}, kPointLeft},  {{5, 1}, kPointRight},   {{15, 0}, kPointBeyond},
        {{-1, 0}, kPointBehind}, {{0, 0}, kPointAtStart}, {{10, 0}, kPointAtEnd},
        {{4, 0}, kPointBetween},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPoint(c.p, p0, p1), c.expected) << c.p.x << "," << c.p.y;
}

TEST(GeometryPredicatesTest, EdgeTypeCrossingNeedsHalfOpenSpan)
{
    // Left of an edge going down the screen.
    EXPECT_EQ(EdgeType(Point{5, 5}, Point{10, 0}, Point{10, 10}), kEdgeInessential);
    EXPECT_EQ(EdgeType(Point{15, 5}, Point{10, 0}, Point{10, 10}), kEdgeCrossing);
    // The test ray runs towards smaller x, and an edge owns its lower end but not its upper one: y
    // 10 crosses, y 0 does not. A vertex joining two edges on the way down is thus counted once.
    EXPECT_EQ(EdgeType(Point{15, 10}, Point{10, 0}, Point{10, 10}), kEdgeCrossing);
    EXPECT_EQ(EdgeType(Point{15, 0}, Point{10, 0}, Point{10, 10}), kEdgeInessential);
    EXPECT_EQ(EdgeType(Point{5, 5}, Point{10, 10}, Point{10, 0}), kEdgeInessential);
    EXPECT_EQ(EdgeType(Point{15, 5}, Point{10, 10}, Point{10, 0}), kEdgeCrossing);
    EXPECT_EQ(EdgeType(Point{10, 5}, Point{10, 10}, Point{10, 0}), kEdgeTouching);
}

TEST(GeometryPredicatesTest, PointInPolygonCountsBorderAsInside)
{
    VertexList square;
    Fill(square, Box(0, 0, 10, 10));
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{5, 5}, true},   {{0, 5}, true},    {{10, 10}, true}, {{0, 0}, true},  {{5, 10}, true},
        {{-1, 5}, false}, {{11, 5}, false},  {{5, -0.1}, false}, {{10.5, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.p, square), c.inside) << c.p.x << "," << c.p.y;

    VertexList inner;
    Fill(inner, Box(2, 2, 10, 8));
    EXPECT_TRUE(AllInside(inner, square));
    inner.MoveTo(Point{1, 0});
    EXPECT_FALSE(AllInside(inner, square));
    VertexList empty;
    EXPECT_FALSE(PointInPolygon(Point{0, 0}, empty));
}

TEST(RectangleTest, ContainsAndIntersects)
{
    const Rectangle2D r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(0, 0));
    // Near edges belong to the rectangle and far ones do not, so x 10 is outside. A rectangle with
    // the same edges is still contained, and one without width is neither contained nor
    // intersecting.
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_TRUE(r.Contains(Rectangle2D(0, 0, 10, 10)));
    EXPECT_FALSE(r.Contains(Rectangle2D(2, 2, 0, 3)));
    EXPECT_TRUE(r.Intersects(Rectangle2D(9, 9, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rectangle2D(10, 0, 5, 5)));
    EXPECT_FALSE(Rectangle2D(0, 0, 0, 10).Intersects(r));
    EXPECT_TRUE(Rectangle2D(0, 0, -1, 10).IsEmpty());
    EXPECT_EQ(r.GetMaxX(), 10);
}

TEST(PolyTest, AreaBelowThreePointsIsZero)
{
    EXPECT_EQ(MakeSimple({})->GetArea(), 0.0);
    EXPECT_EQ(MakeSimple({{0, 0}, {5, 5}})->GetArea(), 0.0);
    EXPECT_EQ(MakeSimple(Box(0, 0, 4, 5))->GetArea(), 20.0);
    // Orientation does not change the area.
    EXPECT_EQ(MakeSimple({{0, 0}, {0, 5}, {4, 5}, {4, 0}})->GetArea(), 20.0);
}

TEST(PolyTest, OuterMinusHole)
{
    auto p = MakeComplex({Box(0, 0, 10, 10), Box(2, 2, 5, 5)}, {false, true});
    EXPECT_EQ(p->GetNumInnerPoly(), 2);
    EXPECT_DOUBLE_EQ(p->GetArea(), 91.0);
    EXPECT_FALSE(p->IsHole()); // several contours: never a hole itself
}

TEST(PolyTest, EmptySimpleBounds)
{
    PolySimple p;
    Rectangle2D r;
    p.GetBounds(r);
    // With no points the box stays inside out, from 2147483647 down to -2147483648, so the width
    // is -4294967295. Callers must check for emptiness before using such bounds.
    EXPECT_EQ(r.GetX(), 2147483647.0);
    EXPECT_EQ(r.GetY(), 2147483647.0);
    EXPECT_EQ(r.GetWidth(), -4294967295.0);
    EXPECT_EQ(r.GetHeight(), -4294967295.0);
}

TEST(PolyTest, DefaultBoundsByContourCount)
{
    PolyDefault none;
    Rectangle2D r(1, 2, 3, 4);
    none.GetBounds(r);
    EXPECT_EQ(r.GetWidth(), 0.0);
    auto one = MakeDefault(Box(1, 2, 4, 8));
    one->GetBounds(r);
    EXPECT_EQ(r.GetX(), 1);
    EXPECT_EQ(r.GetHeight(), 6);
    auto two = MakeComplex({Box(0, 0, 1, 1), Box(5, 5, 6, 6)});
    Rectangle2D kept(7, 7, 7, 7);
    // With several contours the rectangle is left as it was, while a polygon without contours
    // clears it, so a caller must know the count before reading it.
    two->GetBounds(kept);
    EXPECT_EQ(kept.GetX(), 7);
}

TEST(PolyTest, DefaultRules)
{
    PolyDefault p;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.GetNumPoints(), 0);
    p.Add(1, 2);
    EXPECT_EQ(p.GetNumInnerPoly(), 1);
    EXPECT_EQ(p.GetX(0), 1);
    EXPECT_STREQ(p.GetInnerPoly(0)->GetClassName(), "PolySimple");

    // A hole with contours takes no more.
    p.SetIsHole(true);
    EXPECT_TRUE(p.IsHole());
    p.AddPoly(MakeSimple(Box(0, 0, 1, 1)));
    EXPECT_EQ(p.GetNumInnerPoly(), 1);

    p.SetIsHole(false);
    p.AddPoly(MakeSimple(Box(0, 0, 1, 1)));
    EXPECT_EQ(p.GetNumInnerPoly(), 2);
    p.SetIsHole(true); // ignored with two contours
    EXPECT_FALSE(p.IsHole());

    // Contributing: per contour to read, settable only with one contour.
    p.SetContributing(1, false);
    EXPECT_TRUE(p.IsContributing(1));
    EXPECT_FALSE(p.IsContributing(5));
    auto single = MakeDefault(Box(0, 0, 1, 1));
    single->SetContributing(0, false);
    EXPECT_FALSE(single->IsContributing(0));

    PolySimple s;
    // A PolySimple is its own single contour, so index 0 gives the object itself and index 1 null.
    // Setting the hole flag or the flag of another index is ignored, and a missing point reads as
    // 0.
    EXPECT_EQ(s.GetInnerPoly(0), &s);
    EXPECT_EQ(s.GetInnerPoly(1), nullptr);
    s.SetIsHole(true);
    EXPECT_FALSE(s.IsHole());
    s.SetContributing(1, false);
    EXPECT_TRUE(s.IsContributing(0));
    EXPECT_EQ(s.GetX(3), 0.0);
}

TEST(QuadBezierTest, RunsUntilTimeIsUpThenSitsOnEnd)
{
    QuadBezier q;
    q.start = {0, 0};
    q.control = {10, 0};
    q.end = {10, 10};
    q.duration = 1.0f;
    q.timeStep = 0.25f;
    QuadBezier::Vec p;
    EXPECT_TRUE(q.Evaluate(0.0f, p));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_TRUE(q.Evaluate(0.5f, p));
    // Half way, the weights are 0.25, 0.5 and 0.25: x is 0 + 5 + 2.5 = 7.5 and y is 2.5. Evaluate
    // leaves the curve's own clock alone, so Advance below still starts from 0.
    EXPECT_FLOAT_EQ(p.x, 7.5f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    int running = 0;
    while (q.Advance(p))
        ++running;
    EXPECT_EQ(running, 3); // 0.25, 0.5, 0.75; at 1.0 the time is up
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 10.0f);
    EXPECT_FALSE(q.Advance(p));
    EXPECT_EQ(p.x, 10.0f);

    QuadBezier still;
    still.end = {3, 4};
    // With no duration set the time is up at once, and the end point is still written to p.
    EXPECT_FALSE(still.Evaluate(0.0f, p));
    EXPECT_EQ(p.x, 3.0f);
}

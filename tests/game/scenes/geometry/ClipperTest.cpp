/*
 * Clips small polygons whose areas can be worked out by hand and checks the class, contour count
 * and area that come back. Point lists become polygons, which go through the member calls or
 * through the free functions that also take a class name. Null means there was nothing to clip,
 * while an empty polygon means the sweep left no area or the class could not hold the answer. Both
 * are normal answers, so the pointer is asserted before it is dereferenced.
 */
#include "game/scenes/geometry/PolyClipper.h"
#include "tests/game/scenes/geometry/PolyTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace geomtest;

TEST(ClipperTest, OverlappingSquaresGiveOneContourHeldByResult)
{
    auto a = MakeDefault(Box(0, 0, 10, 10));
    auto b = MakeDefault(Box(5, 5, 15, 15));
    // The squares share x 5 to 10 and y 5 to 10, so the area is 25. The result has the class of
    // the polygon the call is made on, as rs shows below.
    auto r = a->Intersection(*b);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetClassName(), "PolyDefault");
    ASSERT_EQ(r->GetNumInnerPoly(), 1);
    EXPECT_DOUBLE_EQ(r->GetArea(), 25.0);
    EXPECT_FALSE(r->IsHole());
    const Points pts = ContourPoints(*r);
    ASSERT_EQ(pts.size(), 4u);
    // Starts from its left end.
    EXPECT_EQ(pts[0].x, 5);
    EXPECT_EQ(pts[0].y, 5);
    for (const Point& p : pts) {
        EXPECT_TRUE(p.x == 5 || p.x == 10);
        EXPECT_TRUE(p.y == 5 || p.y == 10);
    }

    auto s = MakeSimple(Box(0, 0, 10, 10));
    auto rs = s->Intersection(*b);
    ASSERT_NE(rs, nullptr);
    EXPECT_STREQ(rs->GetClassName(), "PolySimple");
    EXPECT_DOUBLE_EQ(rs->GetArea(), 25.0);
}

TEST(ClipperTest, DisjointBoxesGiveNullAndLeaveInputsContributing)
{
    auto a = MakeDefault(Box(0, 0, 10, 10));
    auto b = MakeDefault(Box(20, 0, 30, 10));
    // Contours are left out of a sweep through their contributing flags, which must read true
    // again afterwards, or a later clip of the same polygon would miss them.
    EXPECT_EQ(a->Intersection(*b), nullptr);
    EXPECT_TRUE(a->IsContributing(0));
    EXPECT_TRUE(b->IsContributing(0));
    // A far contour of a complex polygon is left out of the sweep, the near one still meets.
    auto c = MakeComplex({Box(100, 100, 110, 110), Box(5, 5, 15, 15)});
    auto r = a->Intersection(*c);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->GetArea(), 25.0);
    EXPECT_TRUE(c->IsContributing(0));
}

TEST(ClipperTest, EdgeTouchingBoxesGiveEmptyPolygonOfNamedClass)
{
    for (const char* cls : {"PolyDefault", "PolySimple"}) {
        auto a = MakeSimple(Box(0, 0, 10, 10));
        auto b = MakeSimple(Box(10, 0, 20, 10));
        // A shared border encloses no area, yet the boxes do meet, so the result is an object and
        // not null. A null check alone would take it for a real overlap.
        auto r = ClipIntersection(*a, *b, cls);
        ASSERT_NE(r, nullptr) << cls;
        EXPECT_STREQ(r->GetClassName(), cls);
        EXPECT_TRUE(r->IsEmpty());
        // Corner touching too.
        auto c = MakeSimple(Box(10, 10, 20, 20));
        auto rc = ClipIntersection(*a, *c, cls);
        ASSERT_NE(rc, nullptr) << cls;
        EXPECT_TRUE(rc->IsEmpty());
    }
}

TEST(ClipperTest, HoleSurvivesIntersectionWithLargerSquare)
{
    auto holed = MakeComplex({Box(0, 0, 10, 10), Box(3, 3, 7, 7)}, {false, true});
    auto big = MakeDefault(Box(-5, -5, 15, 15));
    auto r = big->Intersection(*holed);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetNumInnerPoly(), 2);
    EXPECT_FALSE(r->GetInnerPoly(0)->IsHole());
    EXPECT_TRUE(r->GetInnerPoly(1)->IsHole());
    // A hole reports its own area as a positive 16, and the whole polygon subtracts it: 100 - 16 =
    // 84.
    EXPECT_DOUBLE_EQ(r->GetInnerPoly(0)->GetArea(), 100.0);
    EXPECT_DOUBLE_EQ(r->GetInnerPoly(1)->GetArea(), 16.0);
    EXPECT_DOUBLE_EQ(r->GetArea(), 84.0);
    // The hole flag of the input does not matter: parity decides.
    auto unflagged = MakeComplex({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
    auto r2 = ClipIntersection(*unflagged, *big, "PolyDefault");
    ASSERT_NE(r2, nullptr);
    EXPECT_DOUBLE_EQ(r2->GetArea(), 84.0);
}

namespace {

struct OpCase {
    const char* name;
    Points a;
    std::vector<Points> b; // contours of the second polygon
    double unionArea, xorArea, differenceArea;
    int unionContours, xorContours;
};

// A minus B through the operations offered: A and (A xor B).
std::unique_ptr<Poly> Difference(Poly& a, Poly& b)
{
    // Whatever lies in both has dropped out of the xor, so meeting it with a keeps the part of a
    // outside b. In the overlap case that is 75 of the xor's 150.
    auto x = ClipXor(a, b, "PolyDefault");
    if (!x)
        return nullptr;
    return ClipIntersection(a, *x, "PolyDefault");
}

int ContourCount(Poly* p)
{
    if (!p || p->IsEmpty())
        return 0;
    return int(Contours(*p).size());
}

} // namespace

TEST(ClipperTest, UnionXorDifferenceTable)
{
    // In cross, two bars of area 40 share 4, so the union is 76 and the xor of 72 falls into four
    // arms. In holed, the xor is 400 - 100 + 16 = 316 with three contours: the outer square, the
    // hole in it and the island inside that hole.
    const OpCase cases[] = {
        {"overlap", Box(0, 0, 10, 10), {Box(5, 5, 15, 15)}, 175, 150, 75, 1, 2},
        {"disjoint", Box(0, 0, 10, 10), {Box(20, 0, 30, 10)}, 200, 200, 100, 2, 2},
        {"contained", Box(0, 0, 10, 10), {Box(2, 2, 8, 8)}, 100, 64, 64, 1, 2},
        {"shared edge", Box(0, 0, 10, 10), {Box(10, 0, 20, 10)}, 200, 200, 100, 1, 1},
        {"same", Box(0, 0, 10, 10), {Box(0, 0, 10, 10)}, 100, 0, 0, 1, 0},
        {"cross", Box(0, 4, 20, 6), {Box(9, -5, 11, 15)}, 76, 72, 36, 1, 4},
        {"triangle over square", Box(0, 0, 10, 10), {{{5, -5}, {15, 5}, {5, 15}}}, 150, 100, 50, 1, 4},
        {"holed", Box(-5, -5, 15, 15), {Box(0, 0, 10, 10), Box(3, 3, 7, 7)}, 400, 316, 316, 1, 3},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeDefault(c.a);
        auto b = MakeComplex(c.b);
        auto u = ClipUnion(*a, *b, "PolyDefault");
        auto x = ClipXor(*a, *b, "PolyDefault");
        auto d = Difference(*a, *b);
        ASSERT_NE(u, nullptr);
        ASSERT_NE(x, nullptr);
        EXPECT_NEAR(u->GetArea(), c.unionArea, 1e-9);
        EXPECT_NEAR(x->GetArea(), c.xorArea, 1e-9);
        EXPECT_NEAR(AreaOf(d.get()), c.differenceArea, 1e-9);
        EXPECT_EQ(ContourCount(u.get()), c.unionContours);
        EXPECT_EQ(ContourCount(x.get()), c.xorContours);
    }
}

TEST(ClipperTest, TrivialResults)
{
    PolyDefault empty;
    auto a = MakeDefault(Box(0, 0, 10, 10));
    EXPECT_EQ(ClipIntersection(empty, *a, "PolyDefault"), nullptr);
    EXPECT_EQ(ClipIntersection(*a, empty, "PolyDefault"), nullptr);
    PolyDefault empty2;
    EXPECT_EQ(ClipUnion(empty, empty2, "PolyDefault"), nullptr);
    EXPECT_EQ(Clip(4, *a, *a, "PolyDefault"), nullptr); // no difference operation
    EXPECT_EQ(Clip(0, *a, *a, "PolyDefault"), nullptr);
    auto u = ClipUnion(empty, *a, "PolyDefault");
    ASSERT_NE(u, nullptr);
    EXPECT_DOUBLE_EQ(u->GetArea(), 100.0);
    // A polygon with itself.
    auto self = a->Intersection(*a);
    ASSERT_NE(self, nullptr);
    EXPECT_DOUBLE_EQ(self->GetArea(), 100.0);
    // Any other class name gives a PolySimple.
    auto other = ClipUnion(*a, *a, "Nonsense");
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->GetClassName(), "PolySimple");
    auto none = ClipUnion(*a, *a, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->GetClassName(), "PolySimple");
}

TEST(ClipperTest, SeveralContoursInPolySimpleResultStayEmpty)
{
    auto a = MakeSimple(Box(0, 0, 10, 10));
    auto b = MakeSimple(Box(20, 0, 30, 10));
    auto r = a->Union(*b);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetClassName(), "PolySimple");
    // The union has two contours and a PolySimple holds one, so it is left empty instead of
    // keeping half the answer. PolyDefault holds both, as in the disjoint row.
    EXPECT_TRUE(r->IsEmpty());
}

// Outlines from data files: each gives a defined result and never hangs.
TEST(ClipperTest, DegenerateInputs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Area goes by parity, not winding: the bow tie is two triangles of 25 that add up instead of
    // cancelling, and the doubled contour covers its inside twice, which counts as outside. The
    // spike runs out and back along one line and adds nothing.
    struct Case {
        const char* name;
        Points a;
        double expectedArea; // intersection with the square (0, 0)-(10, 10)
    } cases[] = {
        {"repeated points", {{2, 2}, {2, 2}, {8, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}, 36},
        {"collinear points", {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {8, 5}, {8, 8}, {2, 8}, {2, 5}}, 36},
        {"two points", {{2, 2}, {8, 8}}, 0},
        {"one point", {{5, 5}}, 0},
        {"all horizontal", {{1, 5}, {9, 5}, {4, 5}}, 0},
        {"all vertical", {{5, 1}, {5, 9}, {5, 4}}, 0},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50},
        {"figure eight touching", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, 50},
        {"spike", {{2, 2}, {8, 2}, {8, 8}, {20, 8}, {8, 8}, {2, 8}}, 36},
        {"nan", {{0, 0}, {nan, 5}, {10, 10}}, 0},
        {"infinite", {{0, 0}, {inf, 5}, {10, 10}}, 0},
        {"doubled contour", {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}, {8, 2}, {8, 8}, {2, 8}}, 0},
    };
    auto square = MakeDefault(Box(0, 0, 10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeDefault(c.a);
        auto r = ClipIntersection(*a, *square, "PolyDefault");
        // The square's edges are always there to sweep, so never null.
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->GetArea(), c.expectedArea, 1e-9);
        for (int op : {kClipUnion, kClipXor}) {
            auto o = Clip(op, *a, *square, "PolyDefault");
            ASSERT_NE(o, nullptr);
            // Whatever area a case has lies within the square, so the union stays 100 and the xor
            // loses exactly that area, for example 100 - 36 = 64 for the spike.
            EXPECT_NEAR(o->GetArea(), op == kClipUnion ? 100.0 : 100.0 - c.expectedArea, 1e-9);
        }
    }
}

TEST(ClipperTest, NothingToSweepGivesNull)
{
    // A single point and a flat line have no edge that spans any height. With no square to supply
    // edges, both operations give null, unlike the cases above.
    auto point = MakeDefault({{5, 5}});
    auto flat = MakeDefault({{1, 5}, {9, 5}, {4, 5}});
    EXPECT_EQ(ClipIntersection(*point, *flat, "PolyDefault"), nullptr);
    EXPECT_EQ(ClipUnion(*point, *flat, "PolyDefault"), nullptr);
}

TEST(ClipperTest, CollinearInputGivesCleanContour)
{
    auto a = MakeDefault({{2, 2}, {4, 2}, {6, 2}, {8, 2}, {8, 5}, {8, 8}, {2, 8}, {2, 5}});
    auto big = MakeDefault(Box(0, 0, 10, 10));
    auto r = a->Intersection(*big);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetNumPoints(), 4);
}

TEST(ClipperTest, SlantedEdgesAcrossManyBeamsMergeIntoOneSide)
{
    // The diamond's sides are cut by the square's vertex rows; the output
    // keeps only real corners.
    auto diamond = MakeDefault({{5, -2}, {12, 5}, {5, 12}, {-2, 5}});
    auto zig = MakeDefault({{0, 0}, {10, 0}, {10, 3}, {10, 7}, {10, 10}, {0, 10}, {0, 6}, {0, 1}});
    auto r = ClipIntersection(*diamond, *zig, "PolyDefault");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetNumInnerPoly(), 1);
    EXPECT_EQ(r->GetNumPoints(), 8);
    // The diamond cuts a triangle with legs of 3 off each corner, area 4.5, leaving 82 and eight
    // corners. The extra points of zig split the sweep but must not appear in the outline.
    EXPECT_NEAR(r->GetArea(), 100 - 4 * 4.5, 1e-9);
}

// Clip areas against computations that share nothing with the clipper: a
// vertical-slab integration for any polygons and a half-plane clip for
// convex pairs, plus the identities between the operations.
#include "game/scenes/geometry/PolyClipper.h"
#include "tests/game/scenes/geometry/PolyTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace geomtest;

namespace {

using Outlines = std::vector<Points>;

// Inside intervals (by crossing parity) of a vertical line at x.
std::vector<double> Crossings(const Outlines& poly, double x)
{
    // Each edge counts from its smaller x up to but not including its larger x. Two edges meeting
    // at a vertex are thus not both counted when the line passes through it, and a vertical edge
    // is left out, which also avoids a division by zero.
    std::vector<double> ys;
    for (const Points& c : poly)
        for (size_t i = 0; i < c.size(); ++i) {
            const Point& a = c[i];
            const Point& b = c[(i + 1) % c.size()];
            if ((a.x <= x && x < b.x) || (b.x <= x && x < a.x))
                ys.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x));
        }
    std::sort(ys.begin(), ys.end());
    return ys;
}

// Says whether a point belongs to the result, given whether it is inside a and inside b.
bool Wanted(int op, bool a, bool b)
{
    switch (op) {
    case kClipIntersection: return a && b;
    case kClipXor: return a != b;
    case kClipUnion: return a || b;
    default: return a && !b; // difference
    }
}
// Reaches the default branch of Wanted, so it has to differ from the three clip constants named
// there.
constexpr int kDifference = 0;

// Between successive critical x values (vertices and edge crossings) the
// covered length is linear in x, so the midpoint rule is exact.
double SlabArea(const Outlines& a, const Outlines& b, int op)
{
    // Gathers the x values where the picture can change: the vertices here and the crossings of
    // edges below.
    std::vector<double> xs;
    std::vector<std::pair<Point, Point>> edges;
    for (const Outlines* poly : {&a, &b})
        for (const Points& c : *poly)
            for (size_t i = 0; i < c.size(); ++i) {
                xs.push_back(c[i].x);
                edges.emplace_back(c[i], c[(i + 1) % c.size()]);
            }
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            // Solves p + t*r = q + u*s for each pair of edges. Parallel edges are skipped, since
            // an overlap begins and ends at vertices that are already in the list. For the same
            // reason crossings at an end point are left out.
            const Point p = edges[i].first, r{edges[i].second.x - p.x, edges[i].second.y - p.y};
            const Point q = edges[j].first, s{edges[j].second.x - q.x, edges[j].second.y - q.y};
            const double d = r.x * s.y - r.y * s.x;
            if (d == 0.0)
                continue;
            const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / d;
            const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / d;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)
                xs.push_back(p.x + t * r.x);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0.0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        // Lies strictly between two critical values, so the line does not run through a vertex.
        const double xm = (xs[k] + xs[k + 1]) / 2.0;
        const std::vector<double> ya = Crossings(a, xm), yb = Crossings(b, xm);
        // Marks each crossing with the polygon it belongs to, 0 for a and 1 for b, and walks them
        // upwards.
        std::vector<std::pair<double, int>> events;
        for (double y : ya) events.emplace_back(y, 0);
        for (double y : yb) events.emplace_back(y, 1);
        std::sort(events.begin(), events.end());
        bool inA = false, inB = false;
        double length = 0.0, from = 0.0;
        // For an intersection with a at 0..4 and b at 2..6, the result starts at 2 and ends at 4,
        // which adds a length of 2. Crossings at the same y add nothing, whatever their order,
        // because the distance between them is zero.
        for (const auto& [y, which] : events) {
            const bool before = Wanted(op, inA, inB);
            (which == 0 ? inA : inB) = !(which == 0 ? inA : inB);
            const bool after = Wanted(op, inA, inB);
            if (!before && after)
                from = y;
            else if (before && !after)
                length += y - from;
        }
        area += length * (xs[k + 1] - xs[k]);
    }
    return area;
}

// The sign depends on the direction of the outline, so callers that want a size take the absolute
// value.
double SignedArea(const Points& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return s / 2.0;
}

// Sutherland-Hodgman: the subject clipped by each edge line of a convex polygon.
Points HalfPlaneClip(Points subject, const Points& convex)
{
    // Turns the sign of the side test round for an outline that runs the other way, so that inside
    // is positive for both directions.
    const double orient = SignedArea(convex) > 0 ? 1.0 : -1.0;
    for (size_t i = 0; i < convex.size() && !subject.empty(); ++i) {
        const Point& a = convex[i];
        const Point& b = convex[(i + 1) % convex.size()];
        auto side = [&](const Point& p) { return orient * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
        Points out;
        for (size_t j = 0; j < subject.size(); ++j) {
            const Point& p = subject[j];
            const Point& q = subject[(j + 1) % subject.size()];
            const double sp = side(p), sq = side(q);
            // A point on the line counts as inside.
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                // The share of the way from p to q at which the line is met: sides of 3 and -1
                // give t = 0.75.
                const double t = sp / (sp - sq);
                out.push_back(Point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject.swap(out);
    }
    return subject;
}

// Points on a circle (convex) or at random radii (star-shaped, simple).
Points RandomPolygon(std::mt19937& rng, bool convex, bool grid)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Gives 3 to 14 corners. The draws come from one seeded generator, so an added or moved draw
    // changes the polygons that follow it.
    const int n = 3 + int(unit(rng) * 12);
    const double cx = unit(rng) * 100, cy = unit(rng) * 100, r = 10 + unit(rng) * 50;
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(unit(rng) * 2 * std::numbers::pi);
    // Sorted so that the corners go round the centre in order.
    std::sort(angles.begin(), angles.end());
    Points p;
    for (double a : angles) {
        const double radius = convex ? r : r * (0.3 + 0.7 * unit(rng));
        Point pt{cx + radius * std::cos(a), cy + radius * std::sin(a)};
        if (grid)
            pt = Point{std::round(pt.x / 5) * 5, std::round(pt.y / 5) * 5};
        p.push_back(pt);
    }
    // About half of the outlines run the other way, so the clipper is tried with both directions.
    if (unit(rng) < 0.5)
        std::reverse(p.begin(), p.end());
    return p;
}

// An operation may return no polygon at all, which counts as an empty area.
double Area(const std::unique_ptr<Poly>& p) { return p ? p->GetArea() : 0.0; }

// Checks the four operations on one pair twice: against the slab areas, and against one another.
void CheckPair(const Outlines& a, const Outlines& b, double tolerance)
{
    auto pa = MakeComplex(a);
    auto pb = MakeComplex(b);
    // Xor with nothing leaves the polygon itself, with holes by parity, so this is its area.
    const double areaA = SlabArea(a, {}, kClipXor);
    const double areaB = SlabArea(b, {}, kClipXor);
    // Grows with the larger polygon, but does not fall below the tolerance for an area of 1.
    const double tol = tolerance * std::max({1.0, areaA, areaB});

    const double i = Area(ClipIntersection(*pa, *pb, "PolyDefault"));
    const double u = Area(ClipUnion(*pa, *pb, "PolyDefault"));
    const double x = Area(ClipXor(*pa, *pb, "PolyDefault"));
    auto axb = ClipXor(*pa, *pb, "PolyDefault");
    // The difference is built from two other operations: what a shares with a xor b is the part of
    // a outside b. No xor result means the two cover the same area, and the difference is zero.
    const double d = axb ? Area(ClipIntersection(*pa, *axb, "PolyDefault")) : 0.0;

    EXPECT_NEAR(i, SlabArea(a, b, kClipIntersection), tol);
    EXPECT_NEAR(u, SlabArea(a, b, kClipUnion), tol);
    EXPECT_NEAR(x, SlabArea(a, b, kClipXor), tol);
    EXPECT_NEAR(d, SlabArea(a, b, kDifference), tol);
    // With areas 10 and 8 and an intersection of 3, the union is 15, the xor is 12 and the
    // difference is 7.
    EXPECT_NEAR(u, areaA + areaB - i, tol);
    EXPECT_NEAR(x, u - i, tol);
    EXPECT_NEAR(d, areaA - i, tol);
    // Symmetry of the operation in its arguments.
    EXPECT_NEAR(Area(ClipIntersection(*pb, *pa, "PolyDefault")), i, tol);
}

} // namespace

// Relative tolerance: rounding of crossing points only.
constexpr double kTolerance = 1e-9;

TEST(ClipperPropertyTest, ConvexPairsMatchHalfPlaneClip)
{
    // A fixed seed repeats the same polygons on each run with the same library, so the trace
    // number is enough to find a failing pair.
    std::mt19937 rng(12345);
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(n);
        const Points a = RandomPolygon(rng, true, false);
        const Points b = RandomPolygon(rng, true, false);
        auto pa = MakeDefault(a);
        auto pb = MakeDefault(b);
        // Either outline may run backwards, hence the absolute values.
        const double expected = std::fabs(SignedArea(HalfPlaneClip(a, b)));
        const double tol = kTolerance * std::max({1.0, std::fabs(SignedArea(a)), std::fabs(SignedArea(b))});
        auto r = pa->Intersection(*pb);
        EXPECT_NEAR(Area(r), expected, tol);
        // Two convex outlines meet in at most one convex contour.
        if (r && !r->IsEmpty()) {
            EXPECT_EQ(r->GetNumInnerPoly(), 1);
        }
        CheckPair({a}, {b}, kTolerance);
    }
}

TEST(ClipperPropertyTest, SimplePolygonsMatchSlabIntegration)
{
    // Star-shaped outlines may be concave, where the half-plane clip does not apply, so the slab
    // areas are the reference.
    std::mt19937 rng(777);
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(n);
        CheckPair({RandomPolygon(rng, false, false)}, {RandomPolygon(rng, false, false)}, kTolerance);
    }
}

// Grid coordinates give shared vertices, collinear and overlapping edges and
// self-touching outlines; several contours per polygon give holes by parity.
TEST(ClipperPropertyTest, DegenerateGridPolygonsMatchSlabIntegration)
{
    std::mt19937 rng(4242);
    for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(n);
        Outlines a{RandomPolygon(rng, false, true)};
        // Convex for even n and star-shaped for odd n.
        Outlines b{RandomPolygon(rng, n % 2 == 0, true)};
        // A second contour for a in every third round and for b in every fifth, so both have two
        // when n is a multiple of 15.
        if (n % 3 == 0)
            a.push_back(RandomPolygon(rng, false, true));
        if (n % 5 == 0)
            b.push_back(RandomPolygon(rng, true, true));
        CheckPair(a, b, kTolerance);
    }
}

// The clipper in four steps:
//   1. Reading: contributing contours become edges (horizontal ones carry no
//      inside/outside information between scanlines and are dropped).
//   2. Sweep: the scanbeams between successive vertex y values, cut again at
//      every edge crossing inside them, so that within a beam the active edges
//      keep their order. Walking a beam's edges with the parity of each input
//      gives the stretches where the operation's result is inside; each one is
//      a trapezoid whose boundary goes to the output.
//   3. Boundary: trapezoid sides that run both ways cancel, and on each
//      scanline the horizontal pieces from the beams below and above are
//      netted, so only the true outline of the result is left.
//   4. Contours: the outline pieces are linked end to start into closed
//      contours (at a vertex where contours touch, the tightest turn keeps them
//      apart), pieces along one line are merged, and the polygon of the named
//      class is built. Contours running clockwise in (x, y) are holes.
#include "game/scenes/geometry/PolyClipper.h"

#include "game/scenes/geometry/PolyDefault.h"
#include "game/scenes/geometry/PolySimple.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Beyond this the sweep's arithmetic could overflow; such contours are left out.
constexpr double kMaxCoordinate = 1e30;

enum { kSubject = 0, kClipPoly = 1 };

struct Edge {
    double xb, yb; // lower end
    double xt, yt; // upper end
    int poly;
};

struct Segment {
    Point a, b;
    long tag; // pieces with one tag lie on one line, running the same way
};

// Horizontal tags; side tags are 2 * edge + direction (>= 0).
constexpr long kTagRightward = -1;
constexpr long kTagLeftward = -2;

struct HorizontalPiece {
    double y, from, to;
};

struct ActiveEdge {
    int edge;
    double xa, xz, xm; // x at the bottom, the top and halfway up the current beam
};

bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

bool LessPoint(const Point& a, const Point& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

double XAt(const Edge& e, double y)
{
    if (y == e.yb)
        return e.xb;
    if (y == e.yt)
        return e.xt;
    // The ratio first: it lies in (0, 1), so a very short edge cannot overflow.
    return e.xb + (y - e.yb) / (e.yt - e.yb) * (e.xt - e.xb);
}

bool Inside(int operation, bool inSubject, bool inClip)
{
    switch (operation) {
    case kClipIntersection: return inSubject && inClip;
    case kClipXor: return inSubject != inClip;
    default: return inSubject || inClip;
    }
}

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

// Step 1: one contour's edges, repeated points (within the tolerance) merged.
void ReadContour(Poly& contour, int poly, std::vector<Edge>& edges)
{
    const int n = contour.GetNumPoints();
    std::vector<Point> points;
    points.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const Point p{contour.GetX(i), contour.GetY(i)};
        if (!Usable(p.x) || !Usable(p.y))
            return;
        if (!points.empty() && std::fabs(p.x - points.back().x) <= kClipEpsilon &&
            std::fabs(p.y - points.back().y) <= kClipEpsilon)
            continue;
        points.push_back(p);
    }
    while (points.size() > 1 && std::fabs(points.back().x - points.front().x) <= kClipEpsilon &&
           std::fabs(points.back().y - points.front().y) <= kClipEpsilon)
        points.pop_back();
    if (points.size() < 2)
        return;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        if (a.y == b.y)
            continue;
        if (a.y < b.y)
            edges.push_back(Edge{a.x, a.y, b.x, b.y, poly});
        else
            edges.push_back(Edge{b.x, b.y, a.x, a.y, poly});
    }
}

// Contours marked not contributing are skipped, and unmarked on the way.
void ReadPolygon(Poly& polygon, int poly, std::vector<Edge>& edges)
{
    const int count = polygon.GetNumInnerPoly();
    for (int i = 0; i < count; ++i) {
        Poly* inner = polygon.GetInnerPoly(i);
        if (!inner)
            continue;
        if (!inner->IsContributing(0)) {
            inner->SetContributing(0, true);
            continue;
        }
        ReadContour(*inner, poly, edges);
    }
}

void ContourBoxes(Poly& polygon, std::vector<Rectangle2D>& boxes)
{
    const int count = polygon.GetNumInnerPoly();
    boxes.assign(size_t(std::max(count, 0)), Rectangle2D());
    for (int i = 0; i < count; ++i)
        if (Poly* inner = polygon.GetInnerPoly(i))
            inner->GetBounds(boxes[size_t(i)]);
}

// Touching boxes overlap.
bool BoxesOverlap(const Rectangle2D& a, const Rectangle2D& b)
{
    return a.GetMaxX() >= b.GetX() && b.GetMaxX() >= a.GetX() && a.GetMaxY() >= b.GetY() &&
           b.GetMaxY() >= a.GetY();
}

// For an intersection, contours that cannot meet the other polygon are left out.
void MarkNonOverlapping(Poly& subject, Poly& clip)
{
    std::vector<Rectangle2D> sBoxes, cBoxes;
    ContourBoxes(subject, sBoxes);
    ContourBoxes(clip, cBoxes);
    std::vector<bool> sHit(sBoxes.size(), false), cHit(cBoxes.size(), false);
    for (size_t s = 0; s < sBoxes.size(); ++s)
        for (size_t c = 0; c < cBoxes.size(); ++c)
            if (BoxesOverlap(sBoxes[s], cBoxes[c]))
                sHit[s] = cHit[c] = true;
    for (size_t s = 0; s < sHit.size(); ++s)
        if (!sHit[s])
            subject.SetContributing(int(s), false);
    for (size_t c = 0; c < cHit.size(); ++c)
        if (!cHit[c])
            clip.SetContributing(int(c), false);
}

class Sweep {
public:
    Sweep(int operation, std::vector<Edge> edges) : m_operation(operation), m_edges(std::move(edges)) {}
    void Run();
    std::vector<Segment> Outline();

private:
    void SortActive(double ya, double yb);
    void Beam(double y0, double y1);
    void Trapezoid(const ActiveEdge& left, const ActiveEdge& right, double ya, double yb);

    int m_operation;
    std::vector<Edge> m_edges;
    std::vector<ActiveEdge> m_active;
    std::vector<Segment> m_sides;
    std::vector<HorizontalPiece> m_horizontals;
};

void Sweep::Run()
{
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.yb < b.yb; });
    std::vector<double> ys;
    ys.reserve(m_edges.size() * 2);
    for (const Edge& e : m_edges) {
        ys.push_back(e.yb);
        ys.push_back(e.yt);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    size_t next = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const double y0 = ys[k];
        const double y1 = ys[k + 1];
        std::erase_if(m_active, [&](const ActiveEdge& a) { return m_edges[size_t(a.edge)].yt <= y0; });
        while (next < m_edges.size() && m_edges[next].yb <= y0)
            m_active.push_back(ActiveEdge{int(next++), 0.0, 0.0, 0.0});
        if (!m_active.empty())
            Beam(y0, y1);
    }
}

// Insertion sort: from one beam to the next the order changes little. The
// order is taken halfway up the beam: at a cut through a crossing the two
// edges' x values may round either way, in the middle they are apart.
void Sweep::SortActive(double ya, double yb)
{
    const double ym = ya + (yb - ya) / 2.0;
    for (ActiveEdge& a : m_active) {
        const Edge& e = m_edges[size_t(a.edge)];
        a.xa = XAt(e, ya);
        a.xz = XAt(e, yb);
        a.xm = XAt(e, ym);
    }
    auto before = [](const ActiveEdge& p, const ActiveEdge& q) {
        if (p.xm != q.xm)
            return p.xm < q.xm;
        if (p.xz != q.xz)
            return p.xz < q.xz;
        return p.xa < q.xa;
    };
    for (size_t i = 1; i < m_active.size(); ++i) {
        const ActiveEdge key = m_active[i];
        size_t j = i;
        while (j > 0 && before(key, m_active[j - 1])) {
            m_active[j] = m_active[j - 1];
            --j;
        }
        m_active[j] = key;
    }
}

void Sweep::Beam(double y0, double y1)
{
    SortActive(y0, y1);
    // Edges that swap places inside the beam cross there: cut the beam at
    // every crossing. A crossing that rounds onto the beam's ends is left
    // alone; the boundary stays closed either way.
    std::vector<double> cuts{y0};
    bool ordered = true;
    for (size_t i = 1; i < m_active.size() && ordered; ++i)
        ordered = m_active[i - 1].xa <= m_active[i].xa && m_active[i - 1].xz <= m_active[i].xz;
    if (!ordered) {
        for (size_t i = 0; i < m_active.size(); ++i)
            for (size_t j = i + 1; j < m_active.size(); ++j) {
                const ActiveEdge& a = m_active[i];
                const ActiveEdge& b = m_active[j];
                const double gapBottom = b.xa - a.xa;
                const double gapTop = a.xz - b.xz;
                if (!((gapBottom > 0.0 && gapTop > 0.0) || (gapBottom < 0.0 && gapTop < 0.0)))
                    continue;
                const double t = gapBottom / (gapBottom + gapTop);
                const double y = y0 + t * (y1 - y0);
                if (y > y0 && y < y1)
                    cuts.push_back(y);
            }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    }
    cuts.push_back(y1);

    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double ya = cuts[c];
        const double yb = cuts[c + 1];
        if (cuts.size() > 2)
            SortActive(ya, yb);
        bool inSubject = false, inClip = false, inside = false;
        size_t left = 0;
        for (size_t i = 0; i < m_active.size(); ++i) {
            if (m_edges[size_t(m_active[i].edge)].poly == kSubject)
                inSubject = !inSubject;
            else
                inClip = !inClip;
            const bool now = Inside(m_operation, inSubject, inClip);
            if (now && !inside) {
                left = i;
            } else if (!now && inside) {
                Trapezoid(m_active[left], m_active[i], ya, yb);
            }
            inside = now;
        }
    }
}

// Boundary of one trapezoid, running anticlockwise in (x, y).
void Sweep::Trapezoid(const ActiveEdge& left, const ActiveEdge& right, double ya, double yb)
{
    m_horizontals.push_back(HorizontalPiece{ya, left.xa, right.xa});
    m_sides.push_back(Segment{{right.xa, ya}, {right.xz, yb}, long(right.edge) * 2 + 1});
    m_horizontals.push_back(HorizontalPiece{yb, right.xz, left.xz});
    m_sides.push_back(Segment{{left.xz, yb}, {left.xa, ya}, long(left.edge) * 2});
}

// Step 3: what is left of the trapezoid boundaries once shared parts cancel.
std::vector<Segment> Sweep::Outline()
{
    std::vector<Segment> out;

    // Sides: the same piece run up and down cancels.
    struct Side {
        Point low, high;
        int dir; // +1 upwards
        long tag;
    };
    std::vector<Side> sides;
    sides.reserve(m_sides.size());
    for (const Segment& s : m_sides) {
        if (s.a.y < s.b.y)
            sides.push_back(Side{s.a, s.b, 1, s.tag});
        else
            sides.push_back(Side{s.b, s.a, -1, s.tag});
    }
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) {
        if (!Same(a.low, b.low))
            return LessPoint(a.low, b.low);
        return LessPoint(a.high, b.high);
    });
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        int net = 0;
        long upTag = 0, downTag = 0;
        while (j < sides.size() && Same(sides[j].low, sides[i].low) && Same(sides[j].high, sides[i].high)) {
            net += sides[j].dir;
            (sides[j].dir > 0 ? upTag : downTag) = sides[j].tag;
            ++j;
        }
        for (int n = 0; n < std::abs(net); ++n) {
            if (net > 0)
                out.push_back(Segment{sides[i].low, sides[i].high, upTag});
            else
                out.push_back(Segment{sides[i].high, sides[i].low, downTag});
        }
        i = j;
    }

    // Scanlines: pieces from below run leftwards, from above rightwards; net them.
    std::stable_sort(m_horizontals.begin(), m_horizontals.end(),
                     [](const HorizontalPiece& a, const HorizontalPiece& b) { return a.y < b.y; });
    std::vector<double> xs;
    std::vector<int> net;
    for (size_t i = 0; i < m_horizontals.size();) {
        size_t j = i;
        xs.clear();
        while (j < m_horizontals.size() && m_horizontals[j].y == m_horizontals[i].y) {
            if (m_horizontals[j].from != m_horizontals[j].to) {
                xs.push_back(m_horizontals[j].from);
                xs.push_back(m_horizontals[j].to);
            }
            ++j;
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        net.assign(xs.size() + 1, 0);
        for (size_t k = i; k < j; ++k) {
            const HorizontalPiece& h = m_horizontals[k];
            if (h.from == h.to)
                continue;
            const int sign = h.to > h.from ? 1 : -1;
            const size_t lo = size_t(std::lower_bound(xs.begin(), xs.end(), std::min(h.from, h.to)) - xs.begin());
            const size_t hi = size_t(std::lower_bound(xs.begin(), xs.end(), std::max(h.from, h.to)) - xs.begin());
            net[lo] += sign;
            net[hi] -= sign;
        }
        const double y = m_horizontals[i].y;
        int running = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            running += net[k];
            for (int n = 0; n < std::abs(running); ++n) {
                if (running > 0)
                    out.push_back(Segment{{xs[k], y}, {xs[k + 1], y}, kTagRightward});
                else
                    out.push_back(Segment{{xs[k + 1], y}, {xs[k], y}, kTagLeftward});
            }
        }
        i = j;
    }
    return out;
}

struct Contour {
    std::vector<Point> points;
    bool hole = false;
};

double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Drops vertices inside a straight run (pieces of one source line, or exactly
// collinear neighbours, which also takes out spikes). tags[i] belongs to the
// piece from points[i] to the next point.
void Simplify(std::vector<Point>& points, std::vector<long>& tags, long& freshTag)
{
    const size_t n = points.size();
    if (n < 3)
        return;
    std::vector<size_t> prev(n), next(n), work(n);
    std::vector<bool> removed(n, false);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
        work[i] = n - 1 - i;
    }
    size_t alive = n;
    while (!work.empty() && alive > 2) {
        const size_t i = work.back();
        work.pop_back();
        if (removed[i])
            continue;
        const size_t a = prev[i];
        const size_t b = next[i];
        const bool sameLine = tags[a] == tags[i];
        if (!sameLine && !Same(points[a], points[i]) && Cross(points[a], points[i], points[b]) != 0.0)
            continue;
        removed[i] = true;
        --alive;
        next[a] = b;
        prev[b] = a;
        if (!sameLine)
            tags[a] = freshTag--;
        work.push_back(b);
        work.push_back(a);
    }
    std::vector<Point> kept;
    std::vector<long> keptTags;
    size_t first = 0;
    while (removed[first])
        ++first;
    size_t i = first;
    do {
        kept.push_back(points[i]);
        keptTags.push_back(tags[i]);
        i = next[i];
    } while (i != first && kept.size() <= n);
    points.swap(kept);
    tags.swap(keptTags);
}

double SignedArea(const std::vector<Point>& points)
{
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// Step 4: closed contours from the outline pieces.
std::vector<Contour> LinkContours(const std::vector<Segment>& segments)
{
    std::vector<size_t> byStart(segments.size());
    for (size_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](size_t a, size_t b) { return LessPoint(segments[a].a, segments[b].a); });

    std::vector<bool> used(segments.size(), false);
    std::vector<Contour> contours;
    long freshTag = -3;
    for (size_t first = 0; first < segments.size(); ++first) {
        if (used[first])
            continue;
        std::vector<Point> points;
        std::vector<long> tags;
        const Point start = segments[first].a;
        size_t cur = first;
        bool closed = false;
        for (size_t steps = 0; steps < segments.size(); ++steps) {
            used[cur] = true;
            points.push_back(segments[cur].a);
            tags.push_back(segments[cur].tag);
            const Point p = segments[cur].b;
            if (Same(p, start)) {
                closed = true;
                break;
            }
            // Of the pieces leaving p, the first clockwise from the way back.
            const double back = std::atan2(segments[cur].a.y - p.y, segments[cur].a.x - p.x);
            auto range = std::equal_range(byStart.begin(), byStart.end(), segments.size(),
                [&](size_t a, size_t b) {
                    const Point& pa = a == segments.size() ? p : segments[a].a;
                    const Point& pb = b == segments.size() ? p : segments[b].a;
                    return LessPoint(pa, pb);
                });
            size_t best = segments.size();
            double bestTurn = 0.0;
            for (auto it = range.first; it != range.second; ++it) {
                if (used[*it])
                    continue;
                const Segment& s = segments[*it];
                double turn = back - std::atan2(s.b.y - p.y, s.b.x - p.x);
                if (turn <= 0.0)
                    turn += 2.0 * std::numbers::pi;
                if (best == segments.size() || turn < bestTurn) {
                    best = *it;
                    bestTurn = turn;
                }
            }
            if (best == segments.size())
                break; // cannot happen for a closed outline; drop the piece
            cur = best;
        }
        if (!closed)
            continue;
        Simplify(points, tags, freshTag);
        if (points.size() <= 2)
            continue;
        // Start from the left end.
        const auto leftEnd = std::min_element(points.begin(), points.end(), LessPoint);
        std::rotate(points.begin(), leftEnd, points.end());
        Contour c;
        c.hole = SignedArea(points) < 0.0;
        c.points = std::move(points);
        contours.push_back(std::move(c));
    }
    return contours;
}

std::unique_ptr<Poly> NewPolygon(const char* className)
{
    if (className && std::strcmp(className, "PolyDefault") == 0)
        return std::make_unique<PolyDefault>();
    return std::make_unique<PolySimple>();
}

} // namespace

std::unique_ptr<Poly> Clip(int operation, Poly& subject, Poly& clip, const char* className)
{
    if (operation != kClipIntersection && operation != kClipXor && operation != kClipUnion)
        return nullptr;
    const bool subjectEmpty = subject.IsEmpty();
    const bool clipEmpty = clip.IsEmpty();
    if (subjectEmpty && clipEmpty)
        return nullptr;
    if ((subjectEmpty || clipEmpty) && operation == kClipIntersection)
        return nullptr;
    if (operation == kClipIntersection)
        MarkNonOverlapping(subject, clip);

    std::vector<Edge> edges;
    ReadPolygon(subject, kSubject, edges);
    ReadPolygon(clip, kClipPoly, edges);
    if (edges.empty())
        return nullptr;

    Sweep sweep(operation, std::move(edges));
    sweep.Run();
    const std::vector<Contour> contours = LinkContours(sweep.Outline());

    std::unique_ptr<Poly> result = NewPolygon(className);
    if (contours.size() == 1) {
        for (const Point& p : contours[0].points)
            result->Add(p.x, p.y);
        if (contours[0].hole)
            result->SetIsHole(true);
    } else {
        for (const Contour& c : contours) {
            std::unique_ptr<Poly> piece = NewPolygon(className);
            if (c.hole)
                piece->SetIsHole(true);
            for (const Point& p : c.points)
                piece->Add(p.x, p.y);
            result->AddPoly(std::move(piece));
        }
    }
    return result;
}

std::unique_ptr<Poly> ClipIntersection(Poly& first, Poly& second, const char* className)
{
    return Clip(kClipIntersection, first, second, className);
}

std::unique_ptr<Poly> ClipUnion(Poly& first, Poly& second, const char* className)
{
    return Clip(kClipUnion, first, second, className);
}

std::unique_ptr<Poly> ClipXor(Poly& first, Poly& second, const char* className)
{
    return Clip(kClipXor, first, second, className);
}

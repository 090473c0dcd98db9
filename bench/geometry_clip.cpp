// The rummage scene's worst case: one dragged piece tested against 430 pieces
// each frame, every test building both outline polygons and intersecting them.
// BM_RummageBoundsOnly is the reference: the same loop stopping at the
// bounding-box test.
#include "game/scenes/geometry/PolyDefault.h"
#include "game/scenes/geometry/VertexList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Seeded random outlines become polygons through Build, and three loops time overlap work on them.
// The two rummage loops slide piece 0 sideways and compare it with pieces 1 to 429, one by full
// intersection with area sums, the other by bounding rectangles. Both build the held polygon once
// per frame and the other polygon once per test, so the gap between their times is the cost of
// what follows the building. The third loop clips one fixed pair that is built before timing
// starts.
constexpr int kPieces = 430;
constexpr int kRays = 12;

// Outlines like the traced ones: 12 rays from the centre of a piece image.
std::vector<std::vector<Point>> MakePieces(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<Point>> pieces;
    for (int p = 0; p < kPieces; ++p) {
        const double cx = 180 + unit(rng) * 700, cy = 150 + unit(rng) * 450;
        const double r = 20 + unit(rng) * 40;
        std::vector<Point> outline;
        for (int k = 0; k < kRays; ++k) {
            // The angle falls from 360 degrees in steps of 30: k = 0 gives 360, k = 1 gives 330
            // and k = 11 gives 30. That is one turn without a repeated closing point.
            const double a = (360.0 - 30.0 * k) * std::numbers::pi / 180.0;
            // Each ray is between half of r and r long, cut to a whole number: r = 40 with a draw
            // of 0.5 gives 40 * 0.75 = 30.
            const double len = std::trunc(r * (0.5 + 0.5 * unit(rng)));
            outline.push_back(Point{std::trunc(cx + len * std::cos(a)), std::trunc(cy + len * std::sin(a))});
        }
        pieces.push_back(outline);
    }
    return pieces;
}

std::unique_ptr<PolyDefault> Build(const std::vector<Point>& outline)
{
    auto p = std::make_unique<PolyDefault>();
    for (const Point& pt : outline)
        p->Add(pt.x, pt.y);
    return p;
}

void BM_RummageFrame(benchmark::State& state)
{
    const auto pieces = MakePieces(99);
    std::vector<Point> moving = pieces[0];
    int frame = 0;
    for (auto _ : state) {
        // Drag the piece across the heap.
        const double dx = std::fmod(frame++ * 3.0, 600.0);
        // The shift goes into a fresh copy, because adding dx to the original would pile up from
        // frame to frame.
        std::vector<Point> shifted = moving;
        for (Point& p : shifted)
            p.x += dx;
        auto held = Build(shifted);
        double overlap = 0.0;
        int overlapping = 0;
        for (int i = 1; i < kPieces; ++i) {
            auto other = Build(pieces[size_t(i)]);
            auto hit = held->Intersection(*other);
            if (hit && hit->GetNumInnerPoly() > 0) {
                overlap += hit->GetArea() + held->GetArea() + other->GetArea();
                ++overlapping;
            }
        }
        benchmark::DoNotOptimize(overlap);
        state.counters["overlapping"] = overlapping;
    }
}
BENCHMARK(BM_RummageFrame);

void BM_RummageBoundsOnly(benchmark::State& state)
{
    const auto pieces = MakePieces(99);
    std::vector<Point> moving = pieces[0];
    int frame = 0;
    for (auto _ : state) {
        // The offset runs 0, 3, 6 up to 597 and returns to 0 after 200 frames, the same path as in
        // BM_RummageFrame.
        const double dx = std::fmod(frame++ * 3.0, 600.0);
        std::vector<Point> shifted = moving;
        for (Point& p : shifted)
            p.x += dx;
        auto held = Build(shifted);
        Rectangle2D hb;
        held->GetBounds(hb);
        int near = 0;
        for (int i = 1; i < kPieces; ++i) {
            auto other = Build(pieces[size_t(i)]);
            Rectangle2D ob;
            other->GetBounds(ob);
            // The comparisons are inclusive, so rectangles that only touch count as near; the
            // combined condition adds 0 or 1.
            near += hb.GetMaxX() >= ob.GetX() && ob.GetMaxX() >= hb.GetX() && hb.GetMaxY() >= ob.GetY() &&
                    ob.GetMaxY() >= hb.GetY();
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_RummageBoundsOnly);

void BM_ClipOverlappingPair(benchmark::State& state)
{
    const auto pieces = MakePieces(5);
    std::vector<Point> b = pieces[0];
    for (Point& p : b)
        p.x += 15;
    auto pa = Build(pieces[0]);
    auto pb = Build(b);
    for (auto _ : state)
        benchmark::DoNotOptimize(pa->Intersection(*pb));
}
BENCHMARK(BM_ClipOverlappingPair);

} // namespace

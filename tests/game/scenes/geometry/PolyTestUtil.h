#pragma once
// Building polygons from point lists in the clipper tests.
#include "game/scenes/geometry/PolyDefault.h"
#include "game/scenes/geometry/PolySimple.h"

#include <memory>
#include <vector>

namespace geomtest {

using Points = std::vector<Point>;

inline std::unique_ptr<PolyDefault> MakeDefault(const Points& points, bool hole = false)
{
    auto p = std::make_unique<PolyDefault>();
    for (const Point& pt : points)
        p->Add(pt.x, pt.y);
    p->SetIsHole(hole);
    return p;
}

inline std::unique_ptr<PolySimple> MakeSimple(const Points& points)
{
    auto p = std::make_unique<PolySimple>();
    for (const Point& pt : points)
        p->Add(pt.x, pt.y);
    return p;
}

inline Points Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A polygon of several contours; holes are flagged for reading, though the
// clipper goes by parity alone.
inline std::unique_ptr<PolyDefault> MakeComplex(const std::vector<Points>& contours,
                                                const std::vector<bool>& holes = {})
{
    auto p = std::make_unique<PolyDefault>();
    for (size_t i = 0; i < contours.size(); ++i)
        p->AddPoly(MakeDefault(contours[i], i < holes.size() && holes[i]));
    return p;
}

inline Points ContourPoints(Poly& contour)
{
    Points out;
    for (int i = 0; i < contour.GetNumPoints(); ++i)
        out.push_back(Point{contour.GetX(i), contour.GetY(i)});
    return out;
}

// Contours of a clip result: the result itself when it holds one, else its inner polygons.
inline std::vector<Poly*> Contours(Poly& result)
{
    std::vector<Poly*> out;
    if (result.GetNumInnerPoly() == 1) {
        out.push_back(&result);
        return out;
    }
    for (int i = 0; i < result.GetNumInnerPoly(); ++i)
        out.push_back(result.GetInnerPoly(i));
    return out;
}

inline double AreaOf(Poly* p) { return p ? p->GetArea() : 0.0; }

} // namespace geomtest

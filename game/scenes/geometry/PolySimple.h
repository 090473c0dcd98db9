#pragma once
// One contour: its points in order. It is its own inner polygon 0 and never a hole.
#include "game/scenes/geometry/Poly.h"

#include <vector>

class PolySimple : public Poly {
public:
    void Clear() override { m_points.clear(); }
    void AddPoint(std::unique_ptr<Point> point) override;
    bool IsEmpty() const override { return m_points.empty(); }
    // From minimum 2147483647 and maximum -2147483648: an empty contour's
    // bounds are those values with nothing between.
    void GetBounds(Rectangle2D& bounds) const override;
    Poly* GetInnerPoly(int i) override { return i == 0 ? this : nullptr; }
    int GetNumInnerPoly() const override { return 1; }
    int GetNumPoints() const override { return int(m_points.size()); }
    double GetX(int i) const override;
    double GetY(int i) const override;
    bool IsContributing(int i) const override { return i == 0 && m_contributing; }
    void SetContributing(int i, bool contributing) override;
    std::unique_ptr<Poly> Intersection(Poly& other) override;
    std::unique_ptr<Poly> Union(Poly& other) override;
    std::unique_ptr<Poly> Xor(Poly& other) override;
    double GetArea() const override;
    const char* GetClassName() const override { return "PolySimple"; }

private:
    std::vector<std::unique_ptr<Point>> m_points;
    bool m_contributing = true;
};

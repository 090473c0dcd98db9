#pragma once
// A polygon of inner polygons: with one it behaves as that contour, with
// several it is a complex polygon of outer contours and holes.
#include "game/scenes/geometry/Poly.h"

#include <vector>

class PolyDefault : public Poly {
public:
    void Clear() override { m_polys.clear(); }
    // Refused (and released) once this polygon holds contours and is a hole.
    void AddPoly(std::unique_ptr<Poly> poly) override;
    // Goes to inner polygon 0, created as a PolySimple when missing.
    void AddPoint(std::unique_ptr<Point> point) override;
    bool IsEmpty() const override { return m_polys.empty(); }
    // None: (0, 0, 0, 0); one: its bounds; several: left as it was.
    void GetBounds(Rectangle2D& bounds) const override;
    Poly* GetInnerPoly(int i) override;
    int GetNumInnerPoly() const override { return int(m_polys.size()); }
    int GetNumPoints() const override;
    double GetX(int i) const override;
    double GetY(int i) const override;
    // The flag counts only while there are fewer than two inner polygons.
    bool IsHole() const override { return m_polys.size() < 2 && m_isHole; }
    void SetIsHole(bool isHole) override;
    bool IsContributing(int i) const override;
    void SetContributing(int i, bool contributing) override;
    std::unique_ptr<Poly> Intersection(Poly& other) override;
    std::unique_ptr<Poly> Union(Poly& other) override;
    std::unique_ptr<Poly> Xor(Poly& other) override;
    // Holes count negative.
    double GetArea() const override;
    const char* GetClassName() const override { return "PolyDefault"; }

private:
    bool m_isHole = false;
    std::vector<std::unique_ptr<Poly>> m_polys;
};

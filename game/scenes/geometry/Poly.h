#pragma once
// The polygon interface shared by single contours (PolySimple) and sets of
// contours with holes (PolyDefault). In Poly itself every operation does
// nothing and answers 0, false or null.
#include "game/scenes/geometry/Rectangle2D.h"
#include "game/scenes/geometry/Vertex.h"

#include <memory>

class Poly {
public:
    Poly() = default;
    virtual ~Poly() = default;
    Poly(const Poly&) = delete;
    Poly& operator=(const Poly&) = delete;

    virtual void Clear() {}
    // Takes ownership; a polygon that does not accept it releases it.
    virtual void AddPoly(std::unique_ptr<Poly>) {}
    virtual void AddPoint(std::unique_ptr<Point>) {}
    virtual void Add(double x, double y) { AddPoint(std::make_unique<Point>(Point{x, y})); }
    virtual bool IsEmpty() const { return false; }
    virtual void GetBounds(Rectangle2D&) const {}
    virtual Poly* GetInnerPoly(int) { return nullptr; }
    virtual int GetNumInnerPoly() const { return 0; }
    virtual int GetNumPoints() const { return 0; }
    virtual double GetX(int) const { return 0.0; }
    virtual double GetY(int) const { return 0.0; }
    virtual bool IsHole() const { return false; }
    virtual void SetIsHole(bool) {}
    // Contributing marks are the clipper's: set while it leaves out contours.
    virtual bool IsContributing(int) const { return false; }
    virtual void SetContributing(int, bool) {}
    // New polygons owned by the caller, or null (see PolyClipper.h).
    virtual std::unique_ptr<Poly> Intersection(Poly&) { return nullptr; }
    virtual std::unique_ptr<Poly> Union(Poly&) { return nullptr; }
    virtual std::unique_ptr<Poly> Xor(Poly&) { return nullptr; }
    virtual double GetArea() const { return 0.0; }
    virtual const char* GetClassName() const { return ""; }
};

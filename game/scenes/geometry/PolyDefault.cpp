/*
 * Keeps a list of owned inner polygons and answers point queries from inner polygon 0, whatever
 * else the list holds. The area is the one figure summed over the whole list. Boolean operations
 * go to the clipper with this polygon as the second operand, and its class name makes the result a
 * PolyDefault too.
 */
#include "game/scenes/geometry/PolyDefault.h"

#include "game/scenes/geometry/PolyClipper.h"
#include "game/scenes/geometry/PolySimple.h"

void PolyDefault::AddPoly(std::unique_ptr<Poly> poly)
{
    // IsHole() is true only below two inner polygons, so this refuses a second contour when the
    // hole flag is set. The first one is accepted even for a hole.
    if (!poly || (!m_polys.empty() && IsHole()))
        return;
    m_polys.push_back(std::move(poly));
}

void PolyDefault::AddPoint(std::unique_ptr<Point> point)
{
    if (m_polys.empty())
        m_polys.push_back(std::make_unique<PolySimple>());
    m_polys[0]->AddPoint(std::move(point));
}

void PolyDefault::GetBounds(Rectangle2D& bounds) const
{
    if (m_polys.empty())
        bounds.SetRect(0.0, 0.0, 0.0, 0.0);
    else if (m_polys.size() == 1)
        m_polys[0]->GetBounds(bounds);
}

Poly* PolyDefault::GetInnerPoly(int i)
{
    return (i >= 0 && i < int(m_polys.size())) ? m_polys[size_t(i)].get() : nullptr;
}

int PolyDefault::GetNumPoints() const
{
    return m_polys.empty() ? 0 : m_polys[0]->GetNumPoints();
}

double PolyDefault::GetX(int i) const
{
    return m_polys.empty() ? 0.0 : m_polys[0]->GetX(i);
}

double PolyDefault::GetY(int i) const
{
    return m_polys.empty() ? 0.0 : m_polys[0]->GetY(i);
}

void PolyDefault::SetIsHole(bool isHole)
{
    if (m_polys.size() < 2)
        m_isHole = isHole;
}

bool PolyDefault::IsContributing(int i) const
{
    if (i < 0 || i >= int(m_polys.size()))
        return false;
    // i has already picked the contour, so the inner polygon is asked about its own index 0.
    return m_polys[size_t(i)]->IsContributing(0);
}

void PolyDefault::SetContributing(int i, bool contributing)
{
    if (m_polys.size() == 1)
        m_polys[0]->SetContributing(i, contributing);
}

std::unique_ptr<Poly> PolyDefault::Intersection(Poly& other)
{
    return ClipIntersection(other, *this, GetClassName());
}

std::unique_ptr<Poly> PolyDefault::Union(Poly& other)
{
    return ClipUnion(other, *this, GetClassName());
}

std::unique_ptr<Poly> PolyDefault::Xor(Poly& other)
{
    return ClipXor(other, *this, GetClassName());
}

double PolyDefault::GetArea() const
{
    double area = 0.0;
    // A PolySimple is never a hole and adds; a nested PolyDefault flagged as a hole subtracts. An
    // outer contour of 100 with a hole of 20 gives 80.
    for (const auto& p : m_polys)
        area += p->IsHole() ? -p->GetArea() : p->GetArea();
    return area;
}

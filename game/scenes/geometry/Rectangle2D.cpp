/*
 * Stores a rectangle as corner and size, and tests it against points and other rectangles.
 */
#include "game/scenes/geometry/Rectangle2D.h"

void Rectangle2D::SetRect(double x, double y, double w, double h)
{
    m_x = x;
    m_y = y;
    m_width = w;
    m_height = h;
}

bool Rectangle2D::Contains(double px, double py) const
{
    return m_x <= px && px < m_x + m_width && m_y <= py && py < m_y + m_height;
}

bool Rectangle2D::Contains(const Rectangle2D& o) const
{
    // A rectangle without area neither contains anything nor is contained.
    if (IsEmpty() || o.m_width <= 0.0 || o.m_height <= 0.0)
        return false;
    // Edges may coincide, so a non-empty rectangle contains itself.
    return m_x <= o.m_x && m_y <= o.m_y && o.m_x + o.m_width <= m_x + m_width &&
           o.m_y + o.m_height <= m_y + m_height;
}

bool Rectangle2D::Intersects(const Rectangle2D& o) const
{
    if (IsEmpty() || o.m_width <= 0.0 || o.m_height <= 0.0)
        return false;
    // Strict comparisons: x ranges 0 to 10 and 10 to 20 only touch and do not intersect.
    return o.m_x + o.m_width > m_x && o.m_y + o.m_height > m_y && o.m_x < m_x + m_width &&
           o.m_y < m_y + m_height;
}

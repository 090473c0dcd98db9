/*
 * Layers an abstract rectangle interface over a plain shape base, with one implementation that
 * stores corner and size as doubles. The derived edges and the tests are computed from those four
 * values on demand, so SetRect has nothing else to update.
 */
#pragma once
// Axis-aligned rectangles: the bounds of polygons.

class Shape {
public:
    virtual ~Shape() = default;
};

class RectangularShape : public Shape {
public:
    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void SetRect(double x, double y, double w, double h) = 0;
    // Built on the virtual getters, so it holds for whatever storage a derived class uses.
    double GetMaxX() const { return GetX() + GetWidth(); }
    double GetMaxY() const { return GetY() + GetHeight(); }
};

class Rectangle2D : public RectangularShape {
public:
    Rectangle2D() = default;
    Rectangle2D(double x, double y, double w, double h) : m_x(x), m_y(y), m_width(w), m_height(h) {}

    double GetX() const override { return m_x; }
    double GetY() const override { return m_y; }
    double GetWidth() const override { return m_width; }
    double GetHeight() const override { return m_height; }
    // A negative size counts as empty as well as zero.
    bool IsEmpty() const override { return m_width <= 0.0 || m_height <= 0.0; }
    void SetRect(double x, double y, double w, double h) override;

    // Half-open: x <= px < x + w and y <= py < y + h.
    bool Contains(double px, double py) const;
    // Shared edges are allowed; false if either rectangle is empty.
    bool Contains(const Rectangle2D& other) const;
    // Needs a common area, so touching edges do not count.
    bool Intersects(const Rectangle2D& other) const;

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};

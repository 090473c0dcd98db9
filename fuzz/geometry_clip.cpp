// Fuzz target: random contours (small grid coordinates for coincidences, or
// raw doubles for NaN, infinities and huge values) through every clip
// operation and the outline tests.
#include "game/scenes/geometry/GeometryPredicates.h"
#include "game/scenes/geometry/PolyClipper.h"
#include "game/scenes/geometry/PolyDefault.h"
#include "game/scenes/geometry/PolySimple.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Hands out the input piece by piece. Past the end each read gives 0, so input of any length, even
// none, decodes to two polygons.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    double Coordinate(bool raw)
    {
        // One byte covers -32 to 31.75 in steps of 0.25, coarse enough for points and edges to
        // coincide often.
        if (!raw)
            return double(int8_t(Byte())) / 4.0;
        double d = 0.0;
        uint8_t bytes[sizeof d] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The top bit of the shape byte picks a PolySimple; otherwise the low two bits give 1 to 4
// contours. Bit 0x40 matters only with one contour, whose points then go straight into the
// polygon: 0x40 does that, while 0x42 gives three nested contours.
std::unique_ptr<Poly> ReadPolygon(Reader& in, bool raw)
{
    const uint8_t shape = in.Byte();
    const int contours = 1 + shape % 4;
    if (shape & 0x80) {
        auto simple = std::make_unique<PolySimple>();
        const int n = in.Byte() % 24;
        for (int i = 0; i < n; ++i) {
            // Read into a variable first, because C++ leaves the order of argument evaluation open
            // and both reads advance the reader.
            const double x = in.Coordinate(raw);
            simple->Add(x, in.Coordinate(raw));
        }
        return simple;
    }
    auto poly = std::make_unique<PolyDefault>();
    for (int c = 0; c < contours && !in.Empty(); ++c) {
        auto contour = std::make_unique<PolyDefault>();
        const uint8_t head = in.Byte();
        contour->SetIsHole(head & 0x80);
        // The same byte gives hole flag and count: 0x85 is a hole with 133 % 24 = 13 points.
        const int n = head % 24;
        for (int i = 0; i < n; ++i) {
            const double x = in.Coordinate(raw);
            contour->Add(x, in.Coordinate(raw));
        }
        if (contours == 1 && (shape & 0x40)) {
            for (int i = 0; i < contour->GetNumPoints(); ++i)
                poly->Add(contour->GetX(i), contour->GetY(i));
        } else {
            poly->AddPoly(std::move(contour));
        }
    }
    return poly;
}

void Use(const std::unique_ptr<Poly>& p)
{
    if (!p)
        return;
    // The volatile store keeps the compiler from dropping the calculation.
    volatile double area = p->GetArea();
    (void)area;
    Rectangle2D r;
    p->GetBounds(r);
    for (int i = 0; i < p->GetNumInnerPoly(); ++i)
        if (Poly* inner = p->GetInnerPoly(i))
            (void)inner->GetArea();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    const uint8_t flags = in.Byte();
    const bool raw = flags & 1;
    const char* cls = (flags & 2) ? "PolyDefault" : "PolySimple";
    auto a = ReadPolygon(in, raw);
    // Takes what the first polygon left over; with nothing left it is an empty PolyDefault.
    auto b = ReadPolygon(in, raw);

    for (int op = 0; op <= 4; ++op) {
        Use(Clip(op, *a, *b, cls));
        // Both orders run, as swapping the operands may change the result.
        Use(Clip(op, *b, *a, cls));
    }
    Use(a->Intersection(*b));
    Use(a->Union(*b));
    Use(a->Xor(*b));
    // A polygon against itself makes all edges coincide.
    Use(a->Intersection(*a));
    // Results fed back in, as chained operations do.
    if (auto x = ClipXor(*a, *b, "PolyDefault"))
        Use(ClipIntersection(*a, *x, cls));

    VertexList outline;
    for (int i = 0; i < a->GetNumPoints(); ++i)
        outline.AddPoint(Point{a->GetX(i), a->GetY(i)});
    // On the coarse grid these points often fall exactly on the outline's edges or corners.
    for (int i = 0; i < b->GetNumPoints(); ++i)
        (void)PointInPolygon(Point{b->GetX(i), b->GetY(i)}, outline);
    return 0;
}

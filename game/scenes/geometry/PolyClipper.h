#pragma once
// Boolean operations on polygons (intersection, exclusive or, union) by a
// scanbeam sweep. Inside and outside follow from the crossing parity of the
// contours' edges, so orientation and hole flags of the inputs do not matter.
// Results are new polygons owned by the caller, or null.
#include "game/scenes/geometry/Poly.h"

#include <memory>

enum ClipOperation {
    kClipIntersection = 1,
    kClipXor = 2,
    kClipUnion = 3,
};

// Coordinates closer than this are the same point.
constexpr double kClipEpsilon = 2.220446049250313e-16;

// The result is a PolyDefault for class name "PolyDefault", else a PolySimple.
// Null for an unknown operation, for empty inputs (see Clip in the source)
// and when no edge is left to sweep; an empty polygon when the sweep yields
// no contour of more than 2 vertices.
std::unique_ptr<Poly> Clip(int operation, Poly& subject, Poly& clip, const char* className);
std::unique_ptr<Poly> ClipIntersection(Poly& first, Poly& second, const char* className);
std::unique_ptr<Poly> ClipUnion(Poly& first, Poly& second, const char* className);
std::unique_ptr<Poly> ClipXor(Poly& first, Poly& second, const char* className);

// The two sheet shapes of a page turn. Offsets are fractions of the sheet's
// width and height; row 0 is the top edge, row 1 the bottom edge, and the
// lifted part of a sheet grows on both edges (it comes nearer).
#include "game/shell/book/PhotoAlbum.h"

#include <cmath>

using namespace TolvEngine;

namespace {

constexpr float kPi = 3.14159265f;

// The turn's progress c (1 at the start, 0.5 at its end) and the curl's radius r.
struct Curl {
    float c, r;
    explicit Curl(double t) {
        c = float((3.1 - t) / 3.1);
        r = (0.4f - std::fabs(c - 0.9f)) * 0.5f;
    }
};

// Column positions along the sheet, from its spine side, and the mirror sign.
struct Columns {
    int32_t n;
    float step, m;
    bool reversed;
    Columns(const Distortion_Mesh& mesh, bool rev)
        : n(mesh.GetColumns()), step(n > 1 ? 1.0f / float(n - 1) : 0.0f), m(rev ? -1.0f : 1.0f), reversed(rev) {}
    float X(int32_t i) const { return float(reversed ? n - 1 - i : i) * step; }
};

void Place(Distortion_Mesh& mesh, int32_t column, float dx, float h) {
    mesh.SetVertexPosition(0, column, dx, -h);
    mesh.SetVertexPosition(1, column, dx, h);
}

} // namespace

void PhotoAlbum::MyHandler::Distort(Distortion_Mesh& mesh) {
    const Curl k(t);
    const Columns cols(mesh, reversed);
    const float c = k.c, r = k.r, e = c + r * kPi / 2;
    for (int32_t i = 0; i < cols.n; ++i) {
        const float x = cols.X(i);
        if (x <= c) {
            Place(mesh, i, 0, 0);
        } else if (x <= e || e > 1) {
            const float s = (x - c) / r;
            Place(mesh, i, (r * std::sin(s) - (x - c)) * cols.m, r * (1 - std::cos(s)));
        } else {
            Place(mesh, i, (r + c - x) * cols.m, r);
        }
    }
}

void PhotoAlbum::MyHandler2::Distort(Distortion_Mesh& mesh) {
    const Curl k(t);
    const Columns cols(mesh, reversed);
    const float c = k.c, r = k.r, Q = r * kPi / 2, P = r * kPi;
    if (c > 1 - Q) {
        const float a = (1 - c) / r, b = c + r * std::sin(a);
        for (int32_t i = 0; i < cols.n; ++i) {
            const float x = cols.X(i);
            Place(mesh, i, x >= b ? 0.0f : (b - x) * cols.m, 0);
        }
        return;
    }
    const float E = c + r, g = 1 - c - Q;
    for (int32_t i = 0; i < cols.n; ++i) {
        const float x = cols.X(i);
        if (x >= E) {
            Place(mesh, i, 0, 0);
        } else if (x > g) {
            Place(mesh, i, (E - x) * cols.m, 0);
        } else if (x > g - Q) {
            const float u = x - g + Q, s = u / r;
            Place(mesh, i, (r * std::sin(s) - u + 2 * c + P - 1) * cols.m, r * (1 + std::cos(s)));
        } else {
            Place(mesh, i, (2 * c + P - 1) * cols.m, r * (2 + (x - g + Q) / (g + Q)));
        }
    }
}

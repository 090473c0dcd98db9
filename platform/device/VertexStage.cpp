/*
 * Turns raw vertex bytes into screen vertices in stages. DecodeFvf works out the byte offsets that
 * the readers depend on, so it has to succeed first. Vertices already in pixels need only
 * ReadTransformed; TransformVertex takes the others to clip space and colours them, ClipTriangle
 * cuts triangles at the depth planes, and Project maps the result to the viewport. Project divides
 * by w, so its input should have passed InsideDepthRange or ClipTriangle. No state is kept between
 * calls.
 */
#include "platform/device/VertexStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::raster {

// Adds up offsets in the order the fields lie in memory. Position, normal, diffuse and one texture
// set give normal 12, diffuse 24, tex 28 and size 36. The caller's layout is written only on
// success.
bool DecodeFvf(uint32_t fvf, VertexLayout* layout)
{
    VertexLayout l;
    l.fvf = fvf;
    uint32_t position = fvf & kFvfPositionMask;
    if (position == kFvfXyz)
        l.size = 12;
    else if (position == kFvfXyzRhw) {
        l.size = 16;
        l.transformed = true;
    } else
        return false;
    if (fvf & kFvfNormal) {
        // Pixel-space vertices bypass the lighting that would use a normal, so the combination is
        // refused.
        if (l.transformed)
            return false;
        l.normal = static_cast<int>(l.size);
        l.size += 12;
    }
    if (fvf & kFvfDiffuse) {
        l.diffuse = static_cast<int>(l.size);
        l.size += 4;
    }
    // Specular gets no offset because nothing here reads it, but its four bytes must count or the
    // texture offset would be wrong.
    if (fvf & kFvfSpecular)
        l.size += 4;
    uint32_t texCount = (fvf & kFvfTexCountMask) >> 8;
    if (texCount > 8)
        return false;
    if (texCount > 0)
        l.tex = static_cast<int>(l.size);
    // Each set counts as two floats. Only the first set's offset is recorded; later ones just
    // widen the stride.
    l.size += 8 * texCount;
    *layout = l;
    return true;
}

// Copying the bytes avoids alignment and aliasing trouble, since a vertex can start at any
// address.
static float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

static uint32_t ReadWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The buffer must hold layout.size bytes. Fields the layout lacks keep the defaults of
// ScreenVertex.
ScreenVertex ReadTransformed(const uint8_t* vertex, const VertexLayout& layout)
{
    ScreenVertex s;
    s.x = ReadFloat(vertex);
    s.y = ReadFloat(vertex + 4);
    s.z = ReadFloat(vertex + 8);
    s.rhw = ReadFloat(vertex + 12);
    if (layout.diffuse >= 0)
        s.diffuse = ReadWord(vertex + layout.diffuse);
    if (layout.tex >= 0) {
        s.u = ReadFloat(vertex + layout.tex);
        s.v = ReadFloat(vertex + layout.tex + 4);
    }
    return s;
}

// Vertices are row vectors here, so the product applies a first and then b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

namespace {

struct Vec {
    float x, y, z;
};

// With w = 1 the translation in row 3 applies, as positions need; with w = 0 it drops out, as
// directions need.
Vec Transform3(const Matrix4& m, Vec v, float w)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + w * m.m[3][2]};
}

float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec Normalized(Vec v)
{
    float len = std::sqrt(Dot(v, v));
    // A zero vector stays zero instead of becoming NaN, so it later yields no diffuse light.
    return len > 0 ? Vec{v.x / len, v.y / len, v.z / len} : Vec{0, 0, 0};
}

// Alpha is the top byte, then red, green and blue: 0x80FF0000 gives r = 1 and a = 128/255.
ColorValue FromWord(uint32_t c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Fixed-function lighting: emissive, global ambient, then per light an ambient
// and a diffuse term with distance attenuation; specular is not drawn.
void Light(const TransformState& s, Vec position, Vec normal, bool hasNormal, const ColorValue* vertexDiffuse,
           ClipVertex* out)
{
    const DeviceMaterial& m = s.material;
    // A vertex colour replaces the material's diffuse colour, and with it the source of the output
    // alpha.
    ColorValue diffuse = vertexDiffuse ? *vertexDiffuse : m.diffuse;
    ColorValue global = FromWord(s.ambient);
    float r = m.emissive.r + global.r * m.ambient.r;
    float g = m.emissive.g + global.g * m.ambient.g;
    float b = m.emissive.b + global.b * m.ambient.b;
    for (const ActiveLight& al : s.lights) {
        const DeviceLight& l = al.light;
        Vec toLight;
        float attenuation = 1;
        if (l.type == LightType::Directional) {
            // The stored direction points away from the light, while the dot product below needs
            // the vector towards it.
            toLight = Normalized({-l.direction.x, -l.direction.y, -l.direction.z});
        } else {
            Vec d{l.position.x - position.x, l.position.y - position.y, l.position.z - position.z};
            float dist = std::sqrt(Dot(d, d));
            // Beyond its range a light adds nothing, not even its ambient term. A range of zero or
            // less means no cutoff.
            if (l.range > 0 && dist > l.range)
                continue;
            // With factors 1, 0 and 0.5 at distance 2 the sum is 1 + 0 + 2 = 3, so a third of the
            // light arrives. A sum that is not positive gives full strength instead of a division
            // by zero.
            float denom = l.attenuation0 + l.attenuation1 * dist + l.attenuation2 * dist * dist;
            attenuation = denom > 0 ? 1.0f / denom : 1.0f;
            toLight = Normalized(d);
        }
        // Surfaces facing away are held at zero, so they cannot subtract light. Without a normal
        // only the ambient terms remain.
        float lambert = hasNormal ? std::max(0.0f, Dot(normal, toLight)) : 0.0f;
        r += attenuation * (l.ambient.r * m.ambient.r + l.diffuse.r * diffuse.r * lambert);
        g += attenuation * (l.ambient.g * m.ambient.g + l.diffuse.g * diffuse.g * lambert);
        b += attenuation * (l.ambient.b * m.ambient.b + l.diffuse.b * diffuse.b * lambert);
    }
    // Clamping waits until all lights are summed, because several together may exceed 1.
    out->r = std::clamp(r, 0.0f, 1.0f) * 255.0f;
    out->g = std::clamp(g, 0.0f, 1.0f) * 255.0f;
    out->b = std::clamp(b, 0.0f, 1.0f) * 255.0f;
    out->a = std::clamp(diffuse.a, 0.0f, 1.0f) * 255.0f;
}

} // namespace

ClipVertex TransformVertex(const uint8_t* vertex, const VertexLayout& layout, const TransformState& s)
{
    ClipVertex c;
    Vec p{ReadFloat(vertex), ReadFloat(vertex + 4), ReadFloat(vertex + 8)};
    const Matrix4& m = s.worldViewProjection;
    c.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    c.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    c.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    c.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    ColorValue vertexDiffuse;
    bool hasDiffuse = layout.diffuse >= 0;
    // This colour stands when lighting is off; Light overwrites it otherwise. An unlit vertex
    // without diffuse keeps the white default.
    if (hasDiffuse) {
        uint32_t d = ReadWord(vertex + layout.diffuse);
        vertexDiffuse = FromWord(d);
        c.b = static_cast<float>(d & 0xFF);
        c.g = static_cast<float>((d >> 8) & 0xFF);
        c.r = static_cast<float>((d >> 16) & 0xFF);
        c.a = static_cast<float>(d >> 24);
    }
    if (s.lighting) {
        Vec world = Transform3(s.world, p, 1);
        Vec normal{0, 0, 0};
        bool hasNormal = layout.normal >= 0;
        if (hasNormal) {
            const uint8_t* n = vertex + layout.normal;
            // The world matrix may scale, so the normal is brought back to unit length for the dot
            // product in Light.
            normal = Normalized(Transform3(s.world, {ReadFloat(n), ReadFloat(n + 4), ReadFloat(n + 8)}, 0));
        }
        Light(s, world, normal, hasNormal, hasDiffuse ? &vertexDiffuse : nullptr, &c);
    }
    if (layout.tex >= 0) {
        c.u = ReadFloat(vertex + layout.tex);
        c.v = ReadFloat(vertex + layout.tex + 4);
    }
    return c;
}

// Both planes count as inside, and a NaN in z or w fails the test.
bool InsideDepthRange(const ClipVertex& v) { return v.w > 0 && v.z >= 0 && v.z <= v.w; }

// Needs w > 0. For x = 1, w = 2 and a width of 640, x becomes (0.5 + 1) * 0.5 * 640 = 480. Y is
// flipped because screen rows grow downwards.
ScreenVertex Project(const ClipVertex& v, const TransformState& s)
{
    ScreenVertex out;
    float rhw = 1.0f / v.w;
    out.x = (v.x * rhw + 1.0f) * 0.5f * s.viewportWidth;
    out.y = (1.0f - v.y * rhw) * 0.5f * s.viewportHeight;
    out.z = v.z * rhw;
    out.rhw = rhw;
    auto byte = [](float f) {
        // Non-finite channels become 0, since converting NaN to an integer has no defined result.
        return std::isfinite(f) ? static_cast<uint32_t>(std::lrint(std::clamp(f, 0.0f, 255.0f))) : 0u;
    };
    out.diffuse = (byte(v.a) << 24) | (byte(v.r) << 16) | (byte(v.g) << 8) | byte(v.b);
    out.u = v.u;
    out.v = v.v;
    return out;
}

// Every field is blended linearly, which is correct only before the divide by w; clipping
// therefore precedes Project.
static ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    ClipVertex o;
    o.x = mix(a.x, b.x);
    o.y = mix(a.y, b.y);
    o.z = mix(a.z, b.z);
    o.w = mix(a.w, b.w);
    o.r = mix(a.r, b.r);
    o.g = mix(a.g, b.g);
    o.b = mix(a.b, b.b);
    o.a = mix(a.a, b.a);
    o.u = mix(a.u, b.u);
    o.v = mix(a.v, b.v);
    return o;
}

// Keeps the part where distance >= 0.
template <typename Distance>
static void ClipAgainst(std::vector<ClipVertex>& poly, Distance dist)
{
    std::vector<ClipVertex> out;
    out.reserve(poly.size() + 2);
    // Walks the edges in order, wrapping from the last vertex to the first, so the winding is
    // preserved.
    for (size_t i = 0; i < poly.size(); ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % poly.size()];
        float da = dist(a), db = dist(b);
        if (da >= 0)
            out.push_back(a);
        // The signs differ here, so da - db cannot be zero. With da = 3 and db = -1, t is 0.75,
        // the point where the distance reaches 0.
        if ((da >= 0) != (db >= 0))
            out.push_back(Lerp(a, b, da / (da - db)));
    }
    poly.swap(out);
}

// Replaces the contents of polygon with nothing or a convex outline of up to five vertices, as
// each plane can add one. The sides of the view are not clipped here.
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::vector<ClipVertex>* polygon)
{
    polygon->assign({a, b, c});
    ClipAgainst(*polygon, [](const ClipVertex& v) { return v.z; });
    if (!polygon->empty())
        ClipAgainst(*polygon, [](const ClipVertex& v) { return v.w - v.z; });
    // Points behind the eye may survive with w <= 0 only on degenerate input.
    for (const ClipVertex& v : *polygon)
        if (!(v.w > 0)) {
            // The negated comparison also catches NaN. One bad vertex discards the whole polygon,
            // so Project gets no w it cannot divide by.
            polygon->clear();
            return;
        }
}

} // namespace platform::raster

// The rasterizer. Sections:
//   1. pixel rules: comparisons, the texture stage, sampling, the span writer
//   2. triangles (exact fixed-point edges, top-left rule, general shading)
//   3. rectangles (the fast paths the 2D quads take)
//   4. lines and fills
#include "platform/device/Raster.h"

#include "platform/device/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::raster {

namespace {

// Vertex positions snap to 1/256 pixel; coordinates beyond a million pixels are clamped.
constexpr int kSubBits = 8;
constexpr int64_t kSubOne = 1 << kSubBits;
// The clamp bounds the integer arithmetic: 2^20 pixels are 2^28 sub-pixel units, differences reach
// 2^29, and the products of two differences stay below 2^59, well inside int64_t.
constexpr double kMaxCoord = 1 << 20;
// Pixels handled per pass of the span stages.
constexpr int kChunk = 256;

// C++ division truncates toward zero, so negative values need the correction. b must be positive.
// FloorDiv(-1, 256) is -1 and CeilDiv(-1, 256) is 0, while CeilDiv(1, 256) is 1.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// lrint under the default rounding mode for |d| <= 2^30, without a library
// call: adding 1.5 * 2^52 leaves round(d) in the low bits of the mantissa.
int32_t RoundToInt(double d)
{
    // The extra half in 1.5 keeps the exponent of the sum the same for negative d, so the low 32
    // bits are the two's complement result. Ties go to even: 2.5 gives 2 and 3.5 gives 4.
    double shifted = d + 6755399441055744.0;
    int64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(bits);
}

// Turns a coordinate into 1/256 pixel units, 10.5 becoming 2688. NaN and infinity return false and
// leave out untouched, so callers must drop the shape.
bool Snap(float v, int64_t* out)
{
    if (!std::isfinite(v))
        return false;
    double d = std::clamp(static_cast<double>(v), -kMaxCoord, kMaxCoord);
    *out = RoundToInt(d * kSubOne);
    return true;
}

// The incoming value stands on the left and the stored or reference value on the right. Function
// codes not listed pass, as "always" does.
bool Compare(uint32_t func, uint32_t value, uint32_t reference)
{
    switch (func) {
    case kCmpNever: return false;
    case kCmpLess: return value < reference;
    case kCmpEqual: return value == reference;
    case kCmpLessEqual: return value <= reference;
    case kCmpGreater: return value > reference;
    case kCmpNotEqual: return value != reference;
    case kCmpGreaterEqual: return value >= reference;
    default: return true;
    }
}

// The low four bits choose the source; higher bits of arg are ignored.
uint32_t StageArg(const Pipeline& p, uint32_t arg, uint32_t tex, uint32_t diffuse)
{
    switch (arg & 0xF) {
    case kTaTexture: return tex;
    case kTaTFactor: return p.textureFactor;
    default: return diffuse; // diffuse, and "current" on the first stage
    }
}

// Operations other than the three named ones are computed as a modulate.
uint32_t StageOp(const Pipeline& p, uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t tex, uint32_t diffuse)
{
    switch (op) {
    case kTopDisable: return diffuse;
    case kTopSelectArg1: return StageArg(p, arg1, tex, diffuse);
    case kTopSelectArg2: return StageArg(p, arg2, tex, diffuse);
    default: return Modulate(StageArg(p, arg1, tex, diffuse), StageArg(p, arg2, tex, diffuse));
    }
}

// The stage-0 result. A stage without a texture reads it as opaque white.
uint32_t Combine(const Pipeline& p, uint32_t tex, uint32_t diffuse)
{
    // A disabled colour operation switches off the whole stage: diffuse passes through with its
    // alpha, and the alpha operation is not looked at. Otherwise both operations run on full words
    // and each contributes its own bits.
    uint32_t color = StageOp(p, p.colorOp, p.colorArg1, p.colorArg2, tex, diffuse);
    uint32_t alpha = p.colorOp == kTopDisable ? diffuse
                                              : StageOp(p, p.alphaOp, p.alphaArg1, p.alphaArg2, tex, diffuse);
    return (alpha & 0xFF000000u) | (color & 0x00FFFFFFu);
}

// Follows the same rules as Combine, so a texture that cannot influence the result is not sampled:
// an operation selecting argument 2 ignores argument 1, and a disabled colour operation makes the
// alpha operation irrelevant.
bool UsesTexture(const Pipeline& p)
{
    auto uses = [](uint32_t op, uint32_t a1, uint32_t a2) {
        if (op == kTopDisable)
            return false;
        bool one = op != kTopSelectArg2 && (a1 & 0xF) == kTaTexture;
        bool two = op != kTopSelectArg1 && (a2 & 0xF) == kTaTexture;
        return one || two;
    };
    return p.texture && (uses(p.colorOp, p.colorArg1, p.colorArg2) ||
                         (p.colorOp != kTopDisable && uses(p.alphaOp, p.alphaArg1, p.alphaArg2)));
}

// Maps any texel index into [0, size); size must not be zero. Modes other than clamp wrap. The
// remainder takes the sign of i, hence the correction: with size 8, index -1 gives remainder -1
// and ends at 7.
int32_t Address(int32_t i, uint32_t size, uint32_t mode)
{
    int32_t n = static_cast<int32_t>(size);
    if (mode == kAddressClamp)
        return std::clamp(i, 0, n - 1);
    int32_t m = i % n;
    return m < 0 ? m + n : m;
}

const uint32_t* TexRow(const PixelStore& t, int32_t y) { return reinterpret_cast<const uint32_t*>(t.Row(y)); }

uint32_t SamplePoint(const Pipeline& p, const PixelStore& t, int32_t u, int32_t v)
{
    return TexRow(t, Address(v >> 16, t.height, p.addressV))[Address(u >> 16, t.width, p.addressU)];
}

uint32_t SampleLinear(const Pipeline& p, const PixelStore& t, int32_t u, int32_t v)
{
    // Texel centres lie at half coordinates, so the sample moves back by half a texel before it is
    // split. For u = 1.5 (0x18000) this gives 0x10000: texel 1 with fraction 0, thus texel 1
    // unmixed. Each neighbour is addressed separately, so a pair may straddle the wrap.
    int32_t tu = u - 0x8000, tv = v - 0x8000;
    int32_t x0 = tu >> 16, y0 = tv >> 16;
    const uint32_t* r0 = TexRow(t, Address(y0, t.height, p.addressV));
    const uint32_t* r1 = TexRow(t, Address(y0 + 1, t.height, p.addressV));
    int32_t a = Address(x0, t.width, p.addressU), b = Address(x0 + 1, t.width, p.addressU);
    return Bilinear(r0[a], r0[b], r1[a], r1[b], BilinearFraction(tu), BilinearFraction(tv));
}

// Asks for the cache lines of bytes at first. Inlined by force: the compiler
// takes a function of nothing but prefetches for one without effects and
// drops its calls.
[[gnu::always_inline]] inline void PrefetchBytes(const uint8_t* first, int64_t bytes)
{
    for (int64_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(first + offset, 0, 3);
}

// Texel coordinates: 16.16 fixed point in texels.
int32_t ToTexelFixed(double texels)
{
    if (!std::isfinite(texels))
        return 0;
    // The bound is 2^30, or 16384 texels. It keeps within the range of RoundToInt and leaves room
    // in int32_t for the half-texel shift.
    double f = std::clamp(texels * 65536.0, -1073741824.0, 1073741824.0);
    return RoundToInt(f);
}

uint32_t BlendFactor(uint32_t factor, uint32_t srcAlpha)
{
    switch (factor) {
    case kBlendZero: return 0;
    case kBlendSrcAlpha: return srcAlpha;
    case kBlendInvSrcAlpha: return 255 - srcAlpha;
    default: return 255;
    }
}

// Both products are summed before the one rounding, and adding 127 rounds to nearest. With the
// matching factors this yields the same bytes as BlendSrcOver and BlendAdd, which is what lets the
// fast kinds replace it. The minimum matters for sums such as one/one: 200 + 100 stops at 255.
uint32_t BlendGeneral(const Pipeline& p, uint32_t d, uint32_t s)
{
    uint32_t sa = s >> 24;
    uint32_t sf = BlendFactor(p.srcBlend, sa), df = BlendFactor(p.destBlend, sa), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = (Channel(s, shift) * sf + Channel(d, shift) * df + 127) / 255;
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// General applies every per-pixel rule. The other kinds are shortcuts for states where the outcome
// is the same; Keep stands for zero/one blending, which leaves the target as it is.
enum class WriteKind { General, Copy, SrcOver, Add, Keep };

// How a span of shaded pixels reaches the target. Alpha 0 changes nothing
// under source-over, additive and zero/one blending, so the usual alpha test
// (reference 1, greater-or-equal) needs no per-pixel check there.
WriteKind ChooseWrite(const Pipeline& p)
{
    // The depth test needs a decision for each pixel, so it excludes the shortcuts. Turning
    // fastPaths off sends all spans through the general writer.
    if (!p.fastPaths || p.depthTest)
        return WriteKind::General;
    bool noTest = !p.alphaTest || p.alphaFunc == kCmpAlways;
    // True when the alpha test can reject nothing but alpha 0: greater-or-equal with reference 0
    // or 1, or greater with reference 0.
    bool zeroAlphaOnly = noTest || (p.alphaFunc == kCmpGreaterEqual && p.alphaRef <= 1) ||
                         (p.alphaFunc == kCmpGreater && p.alphaRef == 0);
    // Without blending, a pixel of alpha 0 would overwrite the target, so here even the usual
    // alpha test needs the general writer.
    if (!p.blend)
        return noTest ? WriteKind::Copy : WriteKind::General;
    if (!zeroAlphaOnly)
        return WriteKind::General;
    if (p.srcBlend == kBlendSrcAlpha && p.destBlend == kBlendInvSrcAlpha)
        return WriteKind::SrcOver;
    if (p.srcBlend == kBlendSrcAlpha && p.destBlend == kBlendOne)
        return WriteKind::Add;
    if (p.srcBlend == kBlendZero && p.destBlend == kBlendOne)
        return WriteKind::Keep;
    return WriteKind::General;
}

// Alpha test, depth test and write, blend, store: one pixel at a time.
void WriteGeneral(const Pipeline& p, const Target& t, int32_t x, int32_t y, int count, const uint32_t* src,
                  const uint16_t* z)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(t.color->Row(y)) + x;
    // Depth is touched only while the depth test is on, so depthWrite alone has no effect. A
    // target without a depth store is acceptable as long as depthTest is off.
    uint16_t* depth = p.depthTest ? reinterpret_cast<uint16_t*>(t.depth->Row(y)) + x : nullptr;
    for (int i = 0; i < count; ++i) {
        uint32_t s = src[i];
        // The alpha test comes before the depth test so that a rejected pixel leaves no depth
        // behind to hide later drawing.
        if (p.alphaTest && !Compare(p.alphaFunc, s >> 24, p.alphaRef))
            continue;
        if (depth) {
            if (!Compare(p.depthFunc, z[i], depth[i]))
                continue;
            if (p.depthWrite)
                depth[i] = z[i];
        }
        dst[i] = p.blend ? BlendGeneral(p, dst[i], s) : s;
    }
}

// The span must already be clipped to the target, since no bounds are checked here. z is read by
// the general writer alone.
void WriteSpan(const Pipeline& p, WriteKind kind, const Target& t, int32_t x, int32_t y, int count,
               const uint32_t* src, const uint16_t* z)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(t.color->Row(y)) + x;
    switch (kind) {
    case WriteKind::Copy: std::memcpy(dst, src, static_cast<size_t>(count) * 4); break;
    case WriteKind::SrcOver: p.kernels->blendSrcOver(dst, src, count); break;
    case WriteKind::Add: p.kernels->blendAdd(dst, src, count); break;
    case WriteKind::Keep: break;
    case WriteKind::General: WriteGeneral(p, t, x, y, count, src, z); break;
    }
}

const SpanKernels& KernelsOf(const Pipeline& p) { return p.kernels ? *p.kernels : PlainKernels(); }

// ---------------------------------------------------------------- triangles

struct SnappedVertex {
    // Sub-pixel position together with the caller's vertex, so that sorting by y carries the
    // attributes along.
    int64_t x, y;
    const ScreenVertex* v;
};

// Walks the pixel column where an edge crosses each row: the first pixel whose
// centre is at or right of the edge, exactly, by integer steps.
struct EdgeWalk {
    // The crossing is kept as the ceiling q and the distance r = q * d - n, with 0 <= r < d
    // between steps. An edge going one pixel right over two rows has d = 131072, qs = 0 and rs =
    // 65536: from q = 0, r = 0 the steps give q = 1, r = 65536, then q = 1, r = 0, for crossings
    // at 0.5 and 1.
    int64_t q = 0, r = 0, qs = 0, rs = 0, d = 1;

    // bottom must lie strictly below top, because d is a divisor. row may be any row of the edge,
    // so a clipped triangle starts at its first visible row with the same values that stepping
    // would have reached.
    void Init(const SnappedVertex& top, const SnappedVertex& bottom, int64_t row)
    {
        int64_t dx = bottom.x - top.x, dy = bottom.y - top.y;
        d = dy * kSubOne;
        int64_t n = top.x * dy + (row * kSubOne - top.y) * dx;
        q = CeilDiv(n, d);
        r = q * d - n;
        int64_t step = kSubOne * dx;
        qs = FloorDiv(step, d);
        rs = step - qs * d;
    }
    void Step()
    {
        q += qs;
        r -= rs;
        // One correction is enough because rs is less than d.
        if (r < 0) {
            r += d;
            ++q;
        }
    }
};

struct Plane {
    double a0 = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return a0 + dx * x + dy * y; }
};

// Solves for the linear function through three points. The points must not lie on one line, since
// det is a divisor; DrawTriangle has already rejected a zero cross product.
Plane MakePlane(const double* xs, const double* ys, const double* vals)
{
    Plane p;
    double det = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    double d1 = vals[1] - vals[0], d2 = vals[2] - vals[0];
    // Equal values take an exact constant plane, so rounding cannot make a flat attribute vary
    // over the triangle.
    if (d1 == 0 && d2 == 0) {
        p.a0 = vals[0];
        return p;
    }
    p.dx = (d1 * (ys[2] - ys[0]) - d2 * (ys[1] - ys[0])) / det;
    p.dy = (d2 * (xs[1] - xs[0]) - d1 * (xs[2] - xs[0])) / det;
    p.a0 = vals[0] - p.dx * xs[0] - p.dy * ys[0];
    return p;
}

// Shades one row at a time for a single triangle. With perspective on, the planes u, v and c hold
// attributes multiplied by rhw and w holds rhw itself; z is plain because depth is linear on the
// screen. c[k] belongs to the byte at bit 8 * k of the colour.
struct TriangleShader {
    const Pipeline& p;
    const Target& t;
    WriteKind kind;
    bool texture, linear, perspective, flatColor;
    uint32_t flat = 0;
    Plane z, w, u, v, c[4];

    // Covers [x0, x1), which must be clipped already, in pieces that fit the stack buffers.
    void Span(int32_t y, int32_t x0, int32_t x1)
    {
        uint32_t src[kChunk];
        uint16_t zs[kChunk];
        const PixelStore* tex = p.texture;
        for (int32_t xs = x0; xs < x1; xs += kChunk) {
            int n = static_cast<int>(std::min<int32_t>(kChunk, x1 - xs));
            for (int i = 0; i < n; ++i) {
                double px = xs + i, py = y;
                // Dividing by the interpolated rhw undoes the weighting. Halfway between u = 0
                // with rhw 1 and u = 1 with rhw 0.5, the planes give 0.25 and 0.75, so u is 1/3
                // and not 1/2.
                double inv = perspective ? 1.0 / w.At(px, py) : 1.0;
                if (!std::isfinite(inv))
                    inv = 0;
                uint32_t diffuse = flat;
                if (!flatColor) {
                    diffuse = 0;
                    for (int k = 0; k < 4; ++k) {
                        double ch = c[k].At(px, py) * inv;
                        // Extrapolation and rounding can leave the byte range; the clamp comes
                        // before the conversion, which would otherwise spill into the neighbouring
                        // channels.
                        ch = std::isfinite(ch) ? std::clamp(ch, 0.0, 255.0) : 0.0;
                        diffuse |= static_cast<uint32_t>(std::lrint(ch)) << (8 * k);
                    }
                }
                uint32_t texel = 0xFFFFFFFF;
                if (texture) {
                    int32_t tu = ToTexelFixed(u.At(px, py) * inv * tex->width);
                    int32_t tv = ToTexelFixed(v.At(px, py) * inv * tex->height);
                    texel = linear ? SampleLinear(p, *tex, tu, tv) : SamplePoint(p, *tex, tu, tv);
                }
                src[i] = Combine(p, texel, diffuse);
                zs[i] = DepthToUnits(static_cast<float>(z.At(px, py)));
            }
            WriteSpan(p, kind, t, xs, y, n, src, zs);
        }
    }
};

// With y pointing down, a positive cross product means the vertices run clockwise on the screen.
bool Culled(uint32_t mode, int64_t cross)
{
    return (mode == kCullCw && cross > 0) || (mode == kCullCcw && cross < 0);
}

} // namespace

uint16_t DepthToUnits(float z)
{
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(z > 0.0f))
        return 0;
    if (z >= 1.0f)
        return 0xFFFF;
    // Halves round to even: 0.5 * 65535 is 32767.5 and becomes 32768.
    return static_cast<uint16_t>(std::lrint(static_cast<double>(z) * 65535.0));
}

void DrawTriangle(const Pipeline& p, const Target& t, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c)
{
    SnappedVertex s[3] = {{0, 0, &a}, {0, 0, &b}, {0, 0, &c}};
    for (auto& sv : s)
        if (!Snap(sv.v->x, &sv.x) || !Snap(sv.v->y, &sv.y))
            return;
    // Winding is taken in the caller's vertex order, so this must precede the sort by y. A zero
    // product is a triangle without area and would also break the planes.
    int64_t cross = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
    if (cross == 0 || Culled(p.cullMode, cross))
        return;

    int32_t width = static_cast<int32_t>(t.color->width), height = static_cast<int32_t>(t.color->height);
    // Attribute planes over the snapped positions.
    double xs[3], ys[3];
    for (int i = 0; i < 3; ++i) {
        xs[i] = static_cast<double>(s[i].x) / kSubOne;
        ys[i] = static_cast<double>(s[i].y) / kSubOne;
    }
    // The initialisers follow the member order of TriangleShader. The flags set below must be in
    // place before the planes are built, because the plane helper reads sh.perspective.
    TriangleShader sh{p, t, ChooseWrite(p), UsesTexture(p), false, false, false, 0, {}, {}, {}, {}, {}};
    // Equal rhw values would cancel out, so the division is skipped. A vertex with rhw of zero or
    // less also turns perspective off, leaving plain linear interpolation.
    sh.perspective = !(a.rhw == b.rhw && b.rhw == c.rhw) && a.rhw > 0 && b.rhw > 0 && c.rhw > 0;
    sh.flatColor = a.diffuse == b.diffuse && b.diffuse == c.diffuse;
    sh.flat = a.diffuse;
    auto plane = [&](auto get, bool weighted) {
        double vals[3];
        for (int i = 0; i < 3; ++i)
            vals[i] = get(*s[i].v) * (weighted && sh.perspective ? s[i].v->rhw : 1.0);
        return MakePlane(xs, ys, vals);
    };
    sh.z = plane([](const ScreenVertex& v) { return static_cast<double>(v.z); }, false);
    sh.w = plane([](const ScreenVertex& v) { return static_cast<double>(v.rhw); }, false);
    sh.u = plane([](const ScreenVertex& v) { return static_cast<double>(v.u); }, true);
    sh.v = plane([](const ScreenVertex& v) { return static_cast<double>(v.v); }, true);
    for (int k = 0; k < 4; ++k)
        sh.c[k] = plane([k](const ScreenVertex& v) { return static_cast<double>(Channel(v.diffuse, 8 * k)); }, true);
    if (sh.texture) {
        // Magnification filter unless the texture shrinks on screen.
        double su = std::max(std::abs(sh.u.dx), std::abs(sh.u.dy)) * p.texture->width;
        double sv = std::max(std::abs(sh.v.dx), std::abs(sh.v.dy)) * p.texture->height;
        // The plane slopes times the texture size are texels per pixel: a 64-texel width across 32
        // pixels gives 2, hence the minification filter. Under perspective the slopes are those of
        // weighted values and the step varies, so the magnification filter is used.
        uint32_t filter = (su > 1.0 || sv > 1.0) && !sh.perspective ? p.minFilter : p.magFilter;
        sh.linear = filter == kFilterLinear;
    }

    std::sort(std::begin(s), std::end(s), [](const SnappedVertex& l, const SnappedVertex& r) { return l.y < r.y; });
    // A row belongs to the triangle when its centre is at or below the top and strictly above the
    // bottom. A bottom at exactly 10.0 excludes row 10 and a top at 10.0 includes it, so stacked
    // triangles neither overlap nor leave a gap.
    int64_t rowTop = CeilDiv(s[0].y, kSubOne), rowMid = CeilDiv(s[1].y, kSubOne), rowEnd = CeilDiv(s[2].y, kSubOne);
    // Drawing is also limited to the target's row band. Edges and planes are evaluated for
    // absolute rows, so the band does not alter the pixels within it.
    int64_t first = std::max<int64_t>({rowTop, 0, t.rowBegin});
    int64_t last = std::min<int64_t>({rowEnd, height, t.rowEnd});
    if (first >= last)
        return;
    // After the sort, a positive product puts the middle vertex to the right of the long edge.
    bool longIsLeft = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x) > 0;

    EdgeWalk longEdge, shortEdge;
    // The long edge runs through both halves and is set up once; the short edge is set up anew for
    // each half.
    longEdge.Init(s[0], s[2], first);
    int64_t y = first;
    for (int half = 0; half < 2; ++half) {
        const SnappedVertex& top = half == 0 ? s[0] : s[1];
        const SnappedVertex& bottom = half == 0 ? s[1] : s[2];
        int64_t end = std::min<int64_t>(half == 0 ? rowMid : rowEnd, last);
        // Skips halves without visible rows. This also keeps a horizontal short edge out of
        // EdgeWalk::Init, where it would give a zero divisor.
        if (y >= end)
            continue;
        shortEdge.Init(top, bottom, y);
        for (; y < end; ++y) {
            // Both limits come from the same ceiling rule, left inclusive and right exclusive, so
            // a pixel centre on a shared edge is drawn by just one of the two triangles.
            int64_t left = longIsLeft ? longEdge.q : shortEdge.q;
            int64_t right = longIsLeft ? shortEdge.q : longEdge.q;
            left = std::max<int64_t>(left, 0);
            right = std::min<int64_t>(right, width);
            if (left < right)
                sh.Span(static_cast<int32_t>(y), static_cast<int32_t>(left), static_cast<int32_t>(right));
            // Both edges step on every row, even when the clipped span is empty, or they would
            // fall behind y.
            longEdge.Step();
            shortEdge.Step();
        }
    }
}

// ---------------------------------------------------------------- rectangles

namespace {

// Modulate is texel times diffuse, Diffuse is one colour for the whole rectangle, and General runs
// Combine on each pixel.
enum class StageMode { Modulate, Diffuse, General };


StageMode ChooseStage(const Pipeline& p, bool texture)
{
    auto isDiffuse = [](uint32_t arg) { return (arg & 0xF) == kTaDiffuse || (arg & 0xF) == kTaCurrent; };
    auto modulates = [&](uint32_t op, uint32_t a1, uint32_t a2) {
        return op == kTopModulate && (((a1 & 0xF) == kTaTexture && isDiffuse(a2)) ||
                                      ((a2 & 0xF) == kTaTexture && isDiffuse(a1)));
    };
    auto selectsDiffuse = [&](uint32_t op, uint32_t a1, uint32_t a2) {
        return (op == kTopSelectArg1 && isDiffuse(a1)) || (op == kTopSelectArg2 && isDiffuse(a2));
    };
    if (p.colorOp == kTopDisable)
        return StageMode::Diffuse;
    // A missing texture reads as white, and white times diffuse is exactly diffuse, so no sampling
    // is needed. The argument order does not matter to a product.
    if (modulates(p.colorOp, p.colorArg1, p.colorArg2) && modulates(p.alphaOp, p.alphaArg1, p.alphaArg2))
        return texture ? StageMode::Modulate : StageMode::Diffuse;
    if (selectsDiffuse(p.colorOp, p.colorArg1, p.colorArg2) && selectsDiffuse(p.alphaOp, p.alphaArg1, p.alphaArg2))
        return StageMode::Diffuse;
    return StageMode::General;
}

struct RowSampler {
    const Pipeline& p;
    const PixelStore& tex;
    const SpanKernels& k;
    bool linear;

    // With the padded rows a filtered pair may start one texel before the row
    // and end on the texel after it.
    int32_t Low() const { return p.padded ? -1 : 0; }
    // Exclusive bound for the left texel of a pair, since the texel after it is read too. At width
    // 8 the left texel may be 0 to 6, or -1 to 7 with padded rows.
    int32_t High() const { return static_cast<int32_t>(tex.width) - (p.padded ? 0 : 1); }
    bool InRange(int32_t t) const { return (t >> 16) >= Low() && (t >> 16) < High(); }

    // A filtered span at whole-texel steps: the pixels [head, tail) whose four
    // texels lie inside the rows, its two rows at the first texel and the
    // constant weights. False when the span does not step that way.
    bool FixedSpan(int32_t u, int32_t du, int32_t v, int n, int* head, int* tail, int32_t* first, const uint32_t** r0,
                   const uint32_t** r1, uint32_t* fx, uint32_t* fy) const
    {
        if (!linear || du != 0x10000 || (p.addressU != kAddressClamp && !p.padded))
            return false;
        // The column grows by one with each pixel, so the bounds follow directly. For width 8
        // without padding, x = -2 and n = 12, head is 2 and tail is 9: pixels 2 to 8 start at
        // texels 0 to 6.
        int32_t tu = u - 0x8000, tv = v - 0x8000;
        int32_t x = tu >> 16;
        *head = std::clamp(Low() - x, 0, n);
        *tail = std::clamp(High() - x, *head, n);
        *first = x;
        return Rows(tv, r0, r1, fx, fy, tu);
    }

    // The same for any step: pixels [head, tail) in range, rows at texel 0.
    bool SteppedSpan(int32_t u, int32_t du, int32_t v, int n, int* head, int* tail, const uint32_t** r0,
                     const uint32_t** r1, uint32_t* fy) const
    {
        if (!linear || (p.addressU != kAddressClamp && !p.padded))
            return false;
        int32_t tu = u - 0x8000;
        int h = 0, e = n;
        // The coordinate moves in one direction, so trimming both ends leaves a middle that is
        // wholly in range. If nothing qualifies, head equals tail.
        while (h < e && !InRange(tu + h * du))
            ++h;
        while (e > h && !InRange(tu + (e - 1) * du))
            --e;
        *head = h;
        *tail = e;
        uint32_t fx;
        return Rows(v - 0x8000, r0, r1, &fx, fy, 0);
    }

    // Rows for the kernels: padded when there is a padded copy.
    const uint32_t* KernelRow(int32_t y) const
    {
        int32_t row = Address(y, tex.height, p.addressV);
        // Skipping the padding texel makes index 0 mean texel 0 in both layouts, and index -1
        // readable in the padded one.
        return p.padded ? TexRow(*p.padded, row) + 1 : TexRow(tex, row);
    }

    bool Rows(int32_t tv, const uint32_t** r0, const uint32_t** r1, uint32_t* fx, uint32_t* fy, int32_t tu) const
    {
        int32_t y0 = tv >> 16;
        *r0 = KernelRow(y0);
        *r1 = KernelRow(y0 + 1);
        *fx = BilinearFraction(tu);
        *fy = BilinearFraction(tv);
        return true;
    }

    // Texels of one span: a pointer into the texture when no filtering is
    // needed, else filled into scratch.
    const uint32_t* Fetch(int32_t u, int32_t du, int32_t v, int n, uint32_t* scratch) const
    {
        bool clampU = p.addressU == kAddressClamp;
        int32_t w = static_cast<int32_t>(tex.width);
        if (!linear) {
            const uint32_t* row = TexRow(tex, Address(v >> 16, tex.height, p.addressV));
            int32_t x0 = u >> 16;
            // Unfiltered whole-texel steps inside the row need no copy. The result may therefore
            // point into the texture, so callers must treat it as read-only and may not assume it
            // is scratch.
            if (du == 0x10000 && clampU && x0 >= 0 && x0 + n <= w)
                return row + x0;
            for (int i = 0; i < n; ++i)
                scratch[i] = row[Address((u + i * du) >> 16, tex.width, p.addressU)];
            return scratch;
        }
        int32_t tv = v - 0x8000, tu = u - 0x8000;
        int32_t y0 = tv >> 16;
        uint32_t fy = BilinearFraction(tv);
        const uint32_t* r0 = TexRow(tex, Address(y0, tex.height, p.addressV));
        const uint32_t* r1 = TexRow(tex, Address(y0 + 1, tex.height, p.addressV));
        // Filters one pixel with both columns addressed separately, so it is valid for any
        // coordinate. The kernels below take over where the texels are known to lie inside the
        // rows.
        auto one = [&](int32_t t) {
            int32_t x = t >> 16;
            int32_t a = Address(x, tex.width, p.addressU), b = Address(x + 1, tex.width, p.addressU);
            return Bilinear(r0[a], r0[b], r1[a], r1[b], BilinearFraction(t), fy);
        };
        if (!clampU && !p.padded) {
            for (int i = 0; i < n; ++i)
                scratch[i] = one(tu + i * du);
            return scratch;
        }
        int head = 0, tail = n;
        while (head < tail && !InRange(tu + head * du))
            ++head;
        while (tail > head && !InRange(tu + (tail - 1) * du))
            --tail;
        for (int i = 0; i < head; ++i)
            scratch[i] = one(tu + i * du);
        for (int i = tail; i < n; ++i)
            scratch[i] = one(tu + i * du);
        if (tail > head) {
            int32_t t = tu + head * du;
            const uint32_t* k0 = KernelRow(y0);
            const uint32_t* k1 = KernelRow(y0 + 1);
            if (du == 0x10000) {
                uint32_t fx = BilinearFraction(t);
                int32_t x = t >> 16;
                // With both fractions zero, filtering returns the first texel unchanged, so the
                // row itself can serve as the result.
                if (fx == 0 && fy == 0 && head == 0 && tail == n)
                    return k0 + x;
                k.bilinearFixed(scratch + head, k0 + x, k1 + x, fx, fy, tail - head);
            } else {
                // High() + 1 is the count of texels readable from index 0 onward: the width, or
                // one more with padding.
                k.bilinearStepped(scratch + head, k0, k1, t, du, fy, High() + 1, tail - head);
            }
        }
        return scratch;
    }
};

} // namespace

// False means nothing was drawn and the quad can still go another way; each such return comes
// before the first write. True means it is finished, including when it was culled or lies outside
// the target.
bool DrawRectangle(const Pipeline& p, const Target& t, const ScreenVertex& a, const ScreenVertex& b,
                   const ScreenVertex& c, const ScreenVertex& d)
{
    if (!p.fastPaths)
        return false;
    const ScreenVertex* q[4] = {&a, &b, &c, &d};
    int64_t x[4], y[4];
    for (int i = 0; i < 4; ++i)
        if (!Snap(q[i]->x, &x[i]) || !Snap(q[i]->y, &y[i]))
            return false;
    // Depth, rhw and colour must be equal at all corners, as they are treated as constants below.
    // Equal rhw also means that texture coordinates run linearly.
    for (int i = 1; i < 4; ++i)
        if (q[i]->z != a.z || q[i]->rhw != a.rhw || q[i]->diffuse != a.diffuse)
            return false;
    // The corners go around the quad, with the first side either horizontal or vertical. In both
    // cases u must follow x and v must follow y; a quad whose texture is turned by 90 degrees is
    // left to other code.
    bool across = y[0] == y[1] && x[1] == x[2] && y[2] == y[3] && x[3] == x[0] && a.v == b.v && c.v == d.v &&
                  b.u == c.u && d.u == a.u;
    bool down = x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0] && a.u == b.u && c.u == d.u &&
                b.v == c.v && d.v == a.v;
    if (!(across || down) || x[0] == x[2] || y[0] == y[2])
        return false;
    int64_t cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (Culled(p.cullMode, cross))
        return true;

    // a and c are opposite corners.
    bool aLeft = x[0] < x[2], aTop = y[0] < y[2];
    // Coordinates are exchanged together with their texture values, so a mirrored quad simply gets
    // uL greater than uR and a negative step.
    int64_t xl = aLeft ? x[0] : x[2], xr = aLeft ? x[2] : x[0];
    int64_t yt = aTop ? y[0] : y[2], yb = aTop ? y[2] : y[0];
    double uL = aLeft ? a.u : c.u, uR = aLeft ? c.u : a.u;
    double vT = aTop ? a.v : c.v, vB = aTop ? c.v : a.v;
    // The ceiling rule of the triangles: a quad from 10.25 to 20.25 covers columns 11 to 20, with
    // c1 = 21 exclusive.
    int64_t c0 = std::max<int64_t>(CeilDiv(xl, kSubOne), 0);
    int64_t c1 = std::min<int64_t>(CeilDiv(xr, kSubOne), t.color->width);
    int64_t r0 = std::max<int64_t>({CeilDiv(yt, kSubOne), 0, t.rowBegin});
    int64_t r1 = std::min<int64_t>({CeilDiv(yb, kSubOne), t.color->height, t.rowEnd});
    if (c0 >= c1 || r0 >= r1)
        return true;

    const SpanKernels& k = KernelsOf(p);
    bool texture = UsesTexture(p);
    StageMode mode = ChooseStage(p, texture);
    WriteKind kind = ChooseWrite(p);
    double left = static_cast<double>(xl) / kSubOne, top = static_cast<double>(yt) / kSubOne;
    double w = static_cast<double>(xr - xl) / kSubOne, h = static_cast<double>(yb - yt) / kSubOne;
    uint32_t diffuse = a.diffuse;
    uint16_t z = DepthToUnits(a.z);

    int32_t du = 0, u0 = 0;
    bool linear = false;
    if (texture) {
        double texW = p.texture->width, texH = p.texture->height;
        double dudx = (uR - uL) * texW / w, dvdy = (vB - vT) * texH / h;
        // Stepped 16.16 coordinates must not overflow along the row.
        constexpr double kLimit = 1 << 13;
        if (std::abs(uL * texW) > kLimit || std::abs(uR * texW) > kLimit || std::abs(dudx) > 64.0)
            return false;
        du = ToTexelFixed(dudx);
        // Starts at the centre of the first visible column, so clipping does not shift the
        // picture. With left at -3 and half a texel per pixel, column 0 begins 1.5 texels into the
        // quad.
        u0 = ToTexelFixed(uL * texW + (static_cast<double>(c0) - left) * dudx);
        bool shrinks = std::abs(dudx) > 1.0 || std::abs(dvdy) > 1.0;
        linear = (shrinks ? p.minFilter : p.magFilter) == kFilterLinear;
    }
    // The reference must be bound to something; without a texture the target fills the place, and
    // no path below samples it then.
    RowSampler sampler{p, texture ? *p.texture : *t.color, k, linear};
    double vPerRow = (vB - vT) / h, texHeight = texture ? p.texture->height : 0;

    uint32_t texels[kChunk], colors[kChunk];
    uint16_t zs[kChunk];
    // Ask for the target rows a few ahead (see kPrefetchRows).
    auto prefetch = [&](int64_t row) __attribute__((always_inline)) {
        if (row < r1 && c1 - c0 <= kPrefetchWidest)
            PrefetchBytes(t.color->Row(static_cast<uint32_t>(row)) + c0 * 4, (c1 - c0) * 4);
    };
    auto prefetchFirst = [&] {
        for (int64_t row = r0; row < r0 + kPrefetchRows; ++row)
            prefetch(row);
    };

    // The usual sprite: one span a row, filtered and blended by one kernel
    // call, every pixel's texels inside the rows. Only the texel row changes
    // from row to row.
    bool over = kind == WriteKind::SrcOver;
    // Spans wider than one chunk are left to the general loop below, as are other stage and write
    // modes.
    if (mode == StageMode::Modulate && linear && (over || kind == WriteKind::Add) && c1 - c0 <= kChunk) {
        int n = static_cast<int>(c1 - c0), head = 0, tail = 0;
        int32_t first = 0;
        const uint32_t *row0, *row1;
        uint32_t fx = 0, fy = 0;
        // Only the columns matter here, so v is passed as 0; the rows and fy returned are
        // discarded and worked out again for each row.
        bool fixed = sampler.FixedSpan(u0, du, 0, n, &head, &tail, &first, &row0, &row1, &fx, &fy);
        bool stepped = !fixed && sampler.SteppedSpan(u0, du, 0, n, &head, &tail, &row0, &row1, &fy);
        // Every pixel must have its texels inside the rows, because this path has no per-pixel
        // addressing for the ends.
        if ((fixed || stepped) && head == 0 && tail == n) {
            int32_t width = sampler.High() + 1;
            const PixelStore& rows = p.padded ? *p.padded : *p.texture;
            int32_t offset = p.padded ? 1 : 0;
            int32_t lastRow = static_cast<int32_t>(p.texture->height) - 1;
            bool clampV = p.addressV == kAddressClamp;
            // Locals: the stores into the batch may alias the stores' records.
            const uint8_t* texelBytes = rows.bytes.data();
            size_t texelPitch = static_cast<size_t>(rows.pitch);
            uint32_t texHeightRows = p.texture->height, addressV = p.addressV;
            uint8_t* targetBytes = t.color->bytes.data() + c0 * 4;
            size_t targetPitch = static_cast<size_t>(t.color->pitch);
            auto rowAt = [&](int32_t y) __attribute__((always_inline)) {
                int32_t at = clampV ? std::clamp(y, 0, lastRow) : Address(y, texHeightRows, addressV);
                return reinterpret_cast<const uint32_t*>(texelBytes + static_cast<size_t>(at) * texelPitch) + offset;
            };
            auto dstRow = [&](int64_t row) __attribute__((always_inline)) {
                return reinterpret_cast<uint32_t*>(targetBytes + static_cast<size_t>(row) * targetPitch);
            };
            auto texels = [&](int64_t row) __attribute__((always_inline)) {
                return (vT + (static_cast<double>(row) - top) * vPerRow) * texHeight;
            };
            // The texel coordinate runs steadily down the quad: when the first
            // and the last row need no range check, no row between does.
            constexpr double kInside = 1 << 14;
            // Below 2^14 texels the 16.16 value stays under 2^30, the range of RoundToInt, so the
            // clamp can be dropped. NaN fails the comparison and takes the checked conversion.
            bool direct = std::abs(texels(r0)) < kInside && std::abs(texels(r1 - 1)) < kInside;
            // The rows go to the kernels in batches (they ask for the target
            // rows ahead themselves); whole-texel steps read from the
            // column of the first pixel, other steps from texel 0.
            constexpr int kBatch = 64;
            FilteredRow batch[kBatch];
            // A fixed span adds the column of pixel 0, which may be -1 with padding; the offset in
            // rowAt keeps that inside the row.
            int32_t at = fixed ? first : 0;
            for (int64_t row = r0; row < r1;) {
                int m = 0;
                // Fills up to 64 rows and goes on where it stopped: 150 rows are sent as 64, 64
                // and 22.
                for (; m < kBatch && row < r1; ++m, ++row) {
                    double v = texels(row);
                    int32_t tv = (direct ? RoundToInt(v * 65536.0) : ToTexelFixed(v)) - 0x8000;
                    // Both rows are addressed separately, so at the bottom a clamped texture
                    // blends its last row with itself and a wrapped one continues at row 0.
                    batch[m] = {dstRow(row), rowAt(tv >> 16) + at, rowAt((tv >> 16) + 1) + at, BilinearFraction(tv)};
                }
                if (fixed)
                    (over ? k.bilinearFixedOver : k.bilinearFixedAdd)(batch, m, fx, diffuse, n);
                else
                    (over ? k.bilinearSteppedOver : k.bilinearSteppedAdd)(batch, m, u0 - 0x8000, du, diffuse, width,
                                                                          n);
            }
            return true;
        }
    }
    // The span by span path: depth for the general writer.
    std::fill(std::begin(zs), std::end(zs), z);
    prefetchFirst();
    for (int64_t row = r0; row < r1; ++row) {
        prefetch(row + kPrefetchRows);
        int32_t v = 0;
        if (texture)
            v = ToTexelFixed((vT + (static_cast<double>(row) - top) * vPerRow) * texHeight);
        for (int64_t col = c0; col < c1; col += kChunk) {
            int n = static_cast<int>(std::min<int64_t>(kChunk, c1 - col));
            // Computed from the start of the row for each chunk, so chunk borders leave no trace
            // in the coordinates.
            int32_t u = u0 + static_cast<int32_t>(col - c0) * du;
            const uint32_t* src = nullptr;
            if (mode == StageMode::Diffuse) {
                std::fill(colors, colors + n, diffuse);
                src = colors;
            } else if (mode == StageMode::Modulate) {
                // Draws one piece of the chunk through Fetch. White diffuse skips the product
                // because it changes nothing; otherwise the result goes to colors, since the
                // fetched pointer may belong to the texture. zs needs no offset because all its
                // entries are equal.
                auto part = [&](int off, int len) {
                    if (len <= 0)
                        return;
                    const uint32_t* texelSrc = sampler.Fetch(u + off * du, du, v, len, texels);
                    if (diffuse != 0xFFFFFFFF) {
                        k.modulate(colors, texelSrc, diffuse, len);
                        texelSrc = colors;
                    }
                    WriteSpan(p, kind, t, static_cast<int32_t>(col) + off, static_cast<int32_t>(row), len, texelSrc,
                              zs);
                };
                const uint32_t *row0, *row1;
                uint32_t fx, fy;
                int head, tail;
                int32_t first;
                uint32_t* dst = reinterpret_cast<uint32_t*>(t.color->Row(static_cast<uint32_t>(row))) + col;
                // Edge pixels whose footprint leaves the texture take the clamped path.
                bool blends = over || kind == WriteKind::Add;
                // Tries whole-texel steps first, then any step. The kernel filters and blends the
                // middle [head, tail) in one call, while part handles both ends; the three pieces
                // together cover each pixel once.
                if (blends && sampler.FixedSpan(u, du, v, n, &head, &tail, &first, &row0, &row1, &fx, &fy) &&
                    head < tail) {
                    part(0, head);
                    // first is the column of pixel 0, so head must be added to both the target and
                    // the texel pointers.
                    FilteredRow span{dst + head, row0 + first + head, row1 + first + head, fy};
                    (over ? k.bilinearFixedOver : k.bilinearFixedAdd)(&span, 1, fx, diffuse, tail - head);
                    part(tail, n - tail);
                } else if (blends && sampler.SteppedSpan(u, du, v, n, &head, &tail, &row0, &row1, &fy) &&
                           head < tail) {
                    part(0, head);
                    // Here the row pointers stay at texel 0 and the starting coordinate is
                    // advanced by head steps instead.
                    FilteredRow span{dst + head, row0, row1, fy};
                    (over ? k.bilinearSteppedOver : k.bilinearSteppedAdd)(&span, 1, u - 0x8000 + head * du, du,
                                                                          diffuse, sampler.High() + 1, tail - head);
                    part(tail, n - tail);
                } else {
                    part(0, n);
                }
                // The modulate branch has already written its pixels; falling through would write
                // the span again.
                continue;
            } else {
                const uint32_t* tx = texture ? sampler.Fetch(u, du, v, n, texels) : nullptr;
                for (int i = 0; i < n; ++i)
                    colors[i] = Combine(p, tx ? tx[i] : 0xFFFFFFFF, diffuse);
                src = colors;
            }
            WriteSpan(p, kind, t, static_cast<int32_t>(col), static_cast<int32_t>(row), n, src, zs);
        }
    }
    return true;
}

// ---------------------------------------------------------------- lines and fills

void DrawLine(const Pipeline& p, const Target& t, const ScreenVertex& a, const ScreenVertex& b)
{
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    double ax = std::clamp<double>(a.x, -kMaxCoord, kMaxCoord), ay = std::clamp<double>(a.y, -kMaxCoord, kMaxCoord);
    double bx = std::clamp<double>(b.x, -kMaxCoord, kMaxCoord), by = std::clamp<double>(b.y, -kMaxCoord, kMaxCoord);
    double dx = bx - ax, dy = by - ay;
    // Stepping along the longer axis gives one pixel per column or row without gaps. If the longer
    // extent is zero, both are, and nothing is drawn.
    bool xMajor = std::abs(dx) >= std::abs(dy);
    double major0 = xMajor ? ax : ay, delta = xMajor ? dx : dy;
    if (delta == 0)
        return;
    // Pixels whose centre lies in [start, end) along the direction of the line.
    int64_t first, last;
    // The start is included and the end is not, in either direction: 2 to 5 draws 2, 3, 4 and 5 to
    // 2 draws 3, 4, 5. Joined segments thus do not draw their common point twice.
    if (delta > 0) {
        first = static_cast<int64_t>(std::ceil(major0));
        last = static_cast<int64_t>(std::ceil(major0 + delta)) - 1;
    } else {
        first = static_cast<int64_t>(std::floor(major0 + delta)) + 1;
        last = static_cast<int64_t>(std::floor(major0));
    }
    int32_t width = static_cast<int32_t>(t.color->width), height = static_cast<int32_t>(t.color->height);
    int64_t limit = xMajor ? width : height;
    // Clipping the major axis before the loop bounds its length by the target size, however long
    // the line is.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, limit - 1);
    WriteKind kind = ChooseWrite(p);
    bool texture = UsesTexture(p);
    for (int64_t m = first; m <= last; ++m) {
        double f = (static_cast<double>(m) - major0) / delta;
        double minor = xMajor ? ay + f * dy : ax + f * dx;
        // Nearest pixel on the minor axis, with halves going up. It can still fall outside the
        // target or the row band, so it is checked for each pixel.
        int64_t n = static_cast<int64_t>(std::floor(minor + 0.5));
        int64_t px = xMajor ? m : n, py = xMajor ? n : m;
        if (px < 0 || py < 0 || px >= width || py >= height || py < t.rowBegin || py >= t.rowEnd)
            continue;
        uint32_t diffuse = 0;
        for (int k = 0; k < 4; ++k) {
            // Colour, texture and depth are all interpolated linearly by f; rhw is not used for
            // lines.
            double ch = Channel(a.diffuse, 8 * k) + f * (static_cast<double>(Channel(b.diffuse, 8 * k)) -
                                                        Channel(a.diffuse, 8 * k));
            diffuse |= static_cast<uint32_t>(std::lrint(std::clamp(ch, 0.0, 255.0))) << (8 * k);
        }
        uint32_t texel = 0xFFFFFFFF;
        if (texture) {
            int32_t tu = ToTexelFixed((a.u + f * (b.u - a.u)) * p.texture->width);
            int32_t tv = ToTexelFixed((a.v + f * (b.v - a.v)) * p.texture->height);
            texel = p.magFilter == kFilterLinear ? SampleLinear(p, *p.texture, tu, tv)
                                                 : SamplePoint(p, *p.texture, tu, tv);
        }
        uint32_t src = Combine(p, texel, diffuse);
        uint16_t z = DepthToUnits(static_cast<float>(a.z + f * (b.z - a.z)));
        WriteSpan(p, kind, t, static_cast<int32_t>(px), static_cast<int32_t>(py), 1, &src, &z);
    }
}

// The rectangle excludes its right and bottom edges. It must already lie inside the store, with
// left not beyond right, and the store must have four bytes per pixel.
void FillColor(PixelStore& store, const DeviceRect& rect, uint32_t color)
{
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(store.Row(y));
        std::fill(row + rect.left, row + rect.right, color);
    }
}

// Copies a texture with one extra texel at each end of every row, so a filtered pair can cross the
// border without addressing. False for other pixel sizes or when the allocation fails.
bool PadRows(const PixelStore& texture, uint32_t addressU, PixelStore* out)
{
    uint32_t w = texture.width;
    if (BytesPerPixel(texture.format) != 4)
        return false;
    if ((out->width != w + 2 || out->height != texture.height) && !out->Allocate(w + 2, texture.height, texture.format))
        return false;
    // The extra texels follow the address mode: wrapped, a row A B C D becomes D A B C D A;
    // clamped, A A B C D D. The copy therefore suits just the mode and texel contents it was built
    // from.
    int32_t before = Address(-1, w, addressU), after = Address(static_cast<int32_t>(w), w, addressU);
    for (uint32_t y = 0; y < texture.height; ++y) {
        const uint32_t* src = TexRow(texture, static_cast<int32_t>(y));
        uint32_t* dst = reinterpret_cast<uint32_t*>(out->Row(y));
        dst[0] = src[before];
        std::memcpy(dst + 1, src, static_cast<size_t>(w) * 4);
        dst[w + 1] = src[after];
    }
    return true;
}

void FillDepth(PixelStore& store, const DeviceRect& rect, float z)
{
    // Uses the same conversion as drawing, so a depth compare for equality against the filled
    // value works. The store holds 16-bit units, and the rectangle must be clipped as for
    // FillColor.
    uint16_t units = DepthToUnits(z);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(store.Row(y));
        std::fill(row + rect.left, row + rect.right, units);
    }
}

} // namespace platform::raster

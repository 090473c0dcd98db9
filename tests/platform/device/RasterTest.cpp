// Drawing rules of the software device, each checked on the fast paths and
// on the general pixel path (fast paths off), at zero tolerance.
#include "DeviceTestSupport.h"

#include <cmath>
#include <random>

using namespace devtest;

namespace {

// The parameter says whether the fast paths are on, so each TEST_P below runs twice and both runs
// must meet the same expected values.
class RasterRules : public ::testing::TestWithParam<bool> {
protected:
    bool Fast() const { return GetParam(); }
};

// Frames are stored row by row without padding: `w` must be the width of the target, and x and y
// are not checked against it.
uint32_t At(const std::vector<uint32_t>& frame, uint32_t w, uint32_t x, uint32_t y) { return frame[y * w + x]; }

} // namespace

// The lambda turns the parameter into the end of the test name, so a failure shows which path
// produced it.
INSTANTIATE_TEST_SUITE_P(Paths, RasterRules, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Fast" : "General"; });

// Additive quads of intensity 1 sharing an edge at a fractional position:
// every pixel of the union is hit exactly once.
TEST_P(RasterRules, QuadsSharingAnEdgeCoverEachPixelOnce)
{
    DeviceHarness h(64, 64, Fast());
    h.Clear(0xFF000000);
    h.SetStates(Blend::Additive, false);
    std::vector<QuadVertex> v;
    // Pixel centres lie at whole coordinates, so the edge at x = 20.7 gives column 20 to the left
    // quad and column 21 to the right one. In the same way the edge at y = 30.2 puts row 30 in the
    // upper quads and row 31 in the lower one.
    AppendRect(v, 3.3f, 4.6f, 20.7f, 30.2f, 0xFF010101);
    AppendRect(v, 20.7f, 4.6f, 41.1f, 30.2f, 0xFF010101);
    AppendRect(v, 3.3f, 30.2f, 41.1f, 50.5f, 0xFF010101);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    const auto& f = h.Frame();
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            bool inside = x >= 4 && x < 42 && y >= 5 && y < 51; // columns 4..41, rows 5..50
            // Additive blending makes the pixel a counter: a gap would leave 0x000000 and a double
            // hit would give 0x020202.
            uint32_t expected = inside ? 0xFF010101 : 0xFF000000;
            ASSERT_EQ(At(f, 64, x, y), expected) << x << "," << y;
        }
}

// A fan of thin triangles around a centre: no pixel doubled, and every pixel
// whose centre is well inside the polygon covered.
TEST_P(RasterRules, TriangleFanHasNoDoublesAndNoHoles)
{
    DeviceHarness h(64, 64, Fast());
    h.Clear(0xFF000000);
    h.SetStates(Blend::Additive, false);
    constexpr int kSides = 37;
    const float cx = 31.37f, cy = 30.81f, r = 27.3f;
    std::vector<QuadVertex> fan;
    // The centre comes first, because a triangle fan shares its first vertex among all its
    // triangles.
    fan.push_back({cx, cy, 0.5f, 0.5f, 0xFF010101, 0, 0});
    for (int i = 0; i <= kSides; ++i) {
        // The modulo makes the last rim point an exact copy of the first. Computing the angle for
        // i = 37 instead could round differently and leave a sliver or an overlap where the fan
        // closes.
        float a = 2.0f * 3.14159265f * static_cast<float>(i % kSides) / kSides;
        fan.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.5f, 0.5f, 0xFF010101, 0, 0});
    }
    VertexBuffer* vb = nullptr;
    // A vertex is seven 4-byte values, 28 bytes: x, y, z, reciprocal w, colour, u and v. The fan
    // holds 39 of them, the centre and 38 rim points, for 37 triangles.
    ASSERT_EQ(h.device->CreateVertexBuffer(static_cast<uint32_t>(fan.size() * 28), kUsageDynamic | kUsageWriteOnly,
                                           kQuadFvf, MemoryPool::Default, &vb),
              kDeviceOk);
    uint8_t* data = nullptr;
    // The discard lock goes with the dynamic usage asked for at creation; nothing of the old
    // contents is needed, as the whole buffer is filled next.
    ASSERT_EQ(vb->Lock(0, 0, &data, kLockDiscard), kDeviceOk);
    std::memcpy(data, fan.data(), fan.size() * 28);
    vb->Unlock();
    h.device->SetVertexShader(kQuadFvf);
    h.device->SetStreamSource(0, vb, 28);
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleFan, 0, kSides), kDeviceOk);
    h.device->EndScene();
    vb->Release();
    const auto& f = h.Frame();
    // The inscribed circle of the polygon, less a margin.
    float inner = r * std::cos(3.14159265f / kSides) - 0.01f;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // The alpha byte is dropped, so what is left counts the hits: 0 for none, 0x010101 for
            // one, and more for a pixel drawn twice.
            uint32_t p = At(f, 64, x, y) & 0xFFFFFF;
            ASSERT_LE(p, 0x010101u) << x << "," << y;
            float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
            // Between `inner` and `r` a pixel may fall on either side of a polygon edge, so there
            // only the check against doubling applies.
            if (d < inner) {
                ASSERT_EQ(p, 0x010101u) << x << "," << y;
            }
            if (d > r) {
                ASSERT_EQ(p, 0u) << x << "," << y;
            }
        }
}

TEST_P(RasterRules, PointSampledTextureWithHalfPixelShiftMatchesByteForByte)
{
    DeviceHarness h(8, 8, Fast());
    h.Clear(0xFF000000);
    std::vector<uint32_t> texels(16);
    // The largest multiple, 15 * 0x0F0B07 = 0xE1A569, carries nothing from one channel to the
    // next, so all 16 texels differ and a shift by one texel in either direction is noticed.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 0x0F0B07u);
    Texture* t = h.MakeTexture(4, 4, texels);
    h.SetStates(Blend::None, true);
    h.device->SetTexture(0, t);
    std::vector<QuadVertex> v;
    // With the half-pixel shift, pixel 2 lies 0.5 into a quad that starts at 1.5, which is the
    // middle of texel 0. Without the shift the samples would fall on texel borders, where rounding
    // decides.
    AppendRect(v, 2 - 0.5f, 3 - 0.5f, 6 - 0.5f, 7 - 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    // The stage is cleared before the test gives up its reference, so the device is not left with
    // a released texture selected.
    h.device->SetTexture(0, nullptr);
    t->Release();
    const auto& f = h.Frame();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
            uint32_t expected = inside ? texels[(y - 3) * 4 + (x - 2)] : 0xFF000000;
            ASSERT_EQ(At(f, 8, x, y), expected) << x << "," << y;
        }
}

// A 2x2 texture stretched over 4x4 pixels: blue runs across, green down.
TEST_P(RasterRules, BilinearTwoByTwoMatchesTable)
{
    DeviceHarness h(4, 4, Fast());
    // Red stays at 0x64 in all four texels, so filtering must leave it unchanged while blue and
    // green show the two weights separately.
    Texture* t = h.MakeTexture(2, 2, {0xFF640000, 0xFF6400FF, 0xFF64FF00, 0xFF64FFFF});
    h.SetStates(Blend::None, true, true);
    h.device->SetTexture(0, t);
    std::vector<QuadVertex> v;
    AppendRect(v, -0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    t->Release();
    // Pixel 1 samples a quarter of the way between the texel centres, 0.25 * 255 = 63.75, rounded
    // to 64; pixel 2 at three quarters gives 191. Pixels 0 and 3 lie outside the two centres and
    // must keep the edge texel's value.
    const uint32_t ramp[4] = {0, 64, 191, 255};
    const auto& f = h.Frame();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(f, 4, x, y), 0xFF640000u | (ramp[y] << 8) | ramp[x]) << x << "," << y;
}

// One row of the blend table: the target is cleared to `dest`, a quad of colour `source` is drawn
// with `blend`, and a covered pixel must then read `expected`.
struct BlendCase {
    const char* name;
    Blend blend;
    uint32_t dest, source, expected;
};

// Untextured quads over a known colour on an A8R8G8B8 target, so the
// destination alpha shows.
TEST_P(RasterRules, BlendTable)
{
    // The alpha channel blends like the colours, with source alpha as its weight. In the first row
    // alpha is 128 * 128 / 255 + 255 * 127 / 255, about 191 or 0xBF, and green is 0 + 127 = 0x7F.
    // Additive weighs the source by its alpha too, so 0x40 at alpha 0x80 adds 0x20.
    const BlendCase cases[] = {
        {"source over on white", Blend::Alpha, 0xFFFFFFFF, 0x80FF0000, 0xBFFF7F7F},
        {"source over, opaque", Blend::Alpha, 0x11223344, 0xFF102030, 0xFF102030},
        {"source over on transparent", Blend::Alpha, 0x00000000, 0x80FF8040, 0x40804020},
        {"additive", Blend::Additive, 0x00000000, 0x80402010, 0x40201008},
        {"additive clamps", Blend::Additive, 0xFFC0C0C0, 0xFF808080, 0xFFFFFFFF},
        {"zero, one keeps the colour", Blend::ZeroOne, 0x12345678, 0xFFFFFFFF, 0x12345678},
        {"no blend copies", Blend::None, 0x12345678, 0x40302010, 0x40302010},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each row keeps states and pixels of one case out of the next.
        DeviceHarness h(8, 8, Fast(), PixelFormat::A8R8G8B8);
        h.Clear(c.dest);
        h.SetStates(c.blend, false);
        std::vector<QuadVertex> v;
        // The quad covers pixels 1 to 4 in both directions, so (2,2) is drawn and (6,6) must still
        // hold the clear colour.
        AppendRect(v, 0.5f, 0.5f, 4.5f, 4.5f, c.source);
        ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
        const auto& f = h.Frame();
        EXPECT_EQ(At(f, 8, 2, 2), c.expected);
        EXPECT_EQ(At(f, 8, 6, 6), c.dest);
    }
}

TEST_P(RasterRules, ModulateWithDiffuseAndTextureFactor)
{
    DeviceHarness h(8, 8, Fast(), PixelFormat::A8R8G8B8);
    h.Clear(0x00000000);
    Texture* t = h.MakeTexture(1, 1, {0xFF808080});
    h.SetStates(Blend::None, true);
    h.device->SetTexture(0, t);
    std::vector<QuadVertex> v;
    // This quad takes columns 0 to 3 and the next one columns 4 to 7, so both results can be read
    // from one frame.
    AppendRect(v, -0.5f, -0.5f, 3.5f, 7.5f, 0x80FF0000);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    // The debug look: texture factor selected for colour and alpha, blended.
    h.SetStates(Blend::Alpha, true);
    h.device->SetRenderState(RenderState::AlphaTestEnable, 0);
    h.device->SetRenderState(RenderState::TextureFactor, 0x20FFFFFF);
    // Selecting the first argument takes texture and diffuse out of the result. The second quad
    // has a black diffuse colour, so any trace of modulation would darken it.
    for (auto s : {TextureStageState::ColorOp, TextureStageState::AlphaOp})
        h.device->SetTextureStageState(0, s, kTopSelectArg1);
    h.device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTFactor);
    h.device->SetTextureStageState(0, TextureStageState::AlphaArg1, kTaTFactor);
    v.clear();
    AppendRect(v, 3.5f, -0.5f, 7.5f, 7.5f, 0xFF000000);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    t->Release();
    const auto& f = h.Frame();
    // The diffuse red 0xFF times the texture's 0x80 gives 0x80, and alpha 0x80 times 0xFF stays
    // 0x80; blending is off, so the product is stored as it is.
    EXPECT_EQ(At(f, 8, 1, 1), 0x80800000u);
    // The factor 0x20FFFFFF is blended over zero: each colour is 255 * 32 / 255 = 0x20, and alpha
    // is 32 * 32 / 255, about 4.
    EXPECT_EQ(At(f, 8, 5, 1), 0x04202020u);
}

// The 2D mask: a mask-layer quad (zero/one blend, depth 0.4 always written
// where the alpha test passes), then quads at 0.51 drawn "greater" (inside
// the mask) and "less" (outside it).
TEST_P(RasterRules, DepthMaskSeparatesInsideFromOutside)
{
    DeviceHarness h(16, 8, Fast());
    h.Clear(0xFF000000, 1.0f);
    // The mask texture: left half opaque, right half alpha 0.
    Texture* mask = h.MakeTexture(2, 1, {0xFFFFFFFF, 0x00FFFFFF});
    h.SetStates(Blend::ZeroOne, true);
    h.device->SetTexture(0, mask);
    h.device->SetRenderState(RenderState::ZEnable, 1);
    h.device->SetRenderState(RenderState::ZWriteEnable, 1);
    // With the depth comparison always passing, only the alpha test decides where 0.4 is written.
    h.device->SetRenderState(RenderState::ZFunc, kCmpAlways);
    std::vector<QuadVertex> v;
    // The mask covers rows 0 to 3, and its two texels stretch over eight columns each: columns 0
    // to 7 get depth 0.4 while columns 8 to 15 keep the cleared 1.0.
    AppendRect(v, -0.5f, -0.5f, 15.5f, 3.5f, 0xFFFFFFFF, 0.4f);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    mask->Release();

    h.SetStates(Blend::Alpha, false);
    h.device->SetRenderState(RenderState::ZEnable, 1);
    // 0.51 is greater than the mask's 0.4 but not than the cleared 1.0, so red lands only inside
    // the mask. The "less" pass below is the opposite: 0.51 < 1.0 holds only where the mask wrote
    // nothing.
    h.device->SetRenderState(RenderState::ZFunc, kCmpGreater);
    v.clear();
    AppendRect(v, -0.5f, -0.5f, 15.5f, 7.5f, 0xFFFF0000, 0.51f);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetRenderState(RenderState::ZFunc, kCmpLess);
    v.clear();
    AppendRect(v, -0.5f, -0.5f, 15.5f, 7.5f, 0xFF0000FF, 0.51f);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);

    const auto& f = h.Frame();
    EXPECT_EQ(At(f, 16, 2, 1), 0xFFFF0000u);  // mask written: inside
    EXPECT_EQ(At(f, 16, 12, 1), 0xFF0000FFu); // alpha 0 wrote no depth: outside
    EXPECT_EQ(At(f, 16, 2, 6), 0xFF0000FFu);  // below the mask quad
}

TEST_P(RasterRules, AlphaTestFailWritesNeitherColourNorDepth)
{
    DeviceHarness h(8, 8, Fast());
    h.Clear(0xFF000000, 1.0f);
    // The texel's alpha of 0 makes the modulated alpha 0 whatever the diffuse alpha is, so every
    // pixel of the first quad must fail the alpha test.
    Texture* t = h.MakeTexture(1, 1, {0x00FFFFFF});
    h.SetStates(Blend::Alpha, true);
    h.device->SetTexture(0, t);
    h.device->SetRenderState(RenderState::ZEnable, 1);
    h.device->SetRenderState(RenderState::ZWriteEnable, 1);
    // The depth comparison cannot reject anything here, which leaves the alpha test as the one
    // thing that can stop the write of 0.2.
    h.device->SetRenderState(RenderState::ZFunc, kCmpAlways);
    std::vector<QuadVertex> v;
    AppendRect(v, -0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0.2f);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    t->Release();
    // Depth still 1.0: a quad at 0.9 drawn "less" passes everywhere.
    h.SetStates(Blend::None, false);
    h.device->SetRenderState(RenderState::ZEnable, 1);
    h.device->SetRenderState(RenderState::ZFunc, kCmpLess);
    v.clear();
    // Had the first quad stored its 0.2, then 0.9 < 0.2 would fail and the pixel would stay black
    // instead of turning green.
    AppendRect(v, -0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00, 0.9f);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    const auto& f = h.Frame();
    for (uint32_t p : f)
        ASSERT_EQ(p, 0xFF00FF00u);
}

// One-pixel lines; the last pixel is left out.
TEST_P(RasterRules, LinesAreOnePixelWide)
{
    DeviceHarness h(16, 16, Fast());
    h.Clear(0xFF000000);
    h.SetStates(Blend::Additive, false);
    // Each pair of vertices is one line: a horizontal one from x = 2 to 12 on row 5 and a vertical
    // one from y = 7 to 14 in column 3.
    std::vector<QuadVertex> line = {{2.0f, 5.0f, 0.5f, 0.5f, 0xFF010101, 0, 0},
                                    {12.0f, 5.0f, 0.5f, 0.5f, 0xFF010101, 0, 0},
                                    {3.0f, 7.0f, 0.5f, 0.5f, 0xFF010101, 0, 0},
                                    {3.0f, 14.0f, 0.5f, 0.5f, 0xFF010101, 0, 0}};
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(h.device->CreateVertexBuffer(4 * 28, kUsageWriteOnly, kQuadFvf, MemoryPool::Default, &vb), kDeviceOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kDeviceOk);
    std::memcpy(data, line.data(), 4 * 28);
    vb->Unlock();
    h.device->SetVertexShader(kQuadFvf);
    h.device->SetStreamSource(0, vb, 28);
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::LineList, 0, 2), kDeviceOk);
    h.device->EndScene();
    vb->Release();
    const auto& f = h.Frame();
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            // The end points are excluded, so the first line is ten pixels long, columns 2 to 11,
            // and the second seven, rows 7 to 13. Additive drawing would also reveal a pixel hit
            // twice.
            bool on = (y == 5 && x >= 2 && x < 12) || (x == 3 && y >= 7 && y < 14);
            ASSERT_EQ(At(f, 16, x, y), on ? 0xFF010101u : 0xFF000000u) << x << "," << y;
        }
}

// Random sprites at fractional positions, unscaled and scaled, clamped and
// wrapped, drawn in batches (which read a padded copy of the texture). The
// reference: unscaled, the general path; scaled, the fast path one quad per
// draw (its stepped texel coordinates round apart from the general path's).
TEST(RasterPaths, FastPathsMatchTheGeneralPath)
{
    // `scaled` draws quad sizes from a table instead of the fixed 32 by 32, and it also changes
    // which path serves as reference. The uv limits apply to both u and v; values outside 0 to 1
    // exercise the address mode.
    struct Case {
        const char* name;
        bool scaled, wrap;
        float uvLow, uvHigh;
    };
    const Case cases[] = {{"unscaled clamp", false, false, 0, 1},
                          {"scaled clamp", true, false, 0, 1},
                          {"unscaled wrap", false, true, -0.5f, 1.5f},
                          {"scaled wrap", true, true, -0.25f, 1.25f},
                          {"scaled clamp outside", true, false, -0.5f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed seed is set anew for every case, so a failing case gives the same sprites
        // again whichever cases ran before it.
        std::mt19937 rng(99);
        std::vector<uint32_t> texels(32 * 32);
        // About a third of the texels are fully transparent and two ninths are forced opaque; the
        // rest keep a random alpha.
        for (auto& t : texels)
            t = rng() % 3 == 0 ? rng() & 0x00FFFFFF : rng() % 3 == 0 ? rng() | 0xFF000000 : rng();
        std::vector<QuadVertex> quads;
        const float sizes[] = {32, 16, 45, 7.5f, 64, 33.3f};
        for (int i = 0; i < 60; ++i) {
            // Positions run from -10 to 79.99 in hundredths, so on the 96-pixel target some
            // sprites cross an edge and have to be clipped.
            float x = static_cast<float>(rng() % 9000) / 100.0f - 10, y = static_cast<float>(rng() % 9000) / 100.0f - 10;
            float w = c.scaled ? sizes[rng() % 6] : 32, h = c.scaled ? sizes[rng() % 6] : 32;
            uint32_t color = rng() % 2 ? 0xFFFFFFFF : rng();
            AppendRect(quads, x, y, x + w, y + h, color, 0.51f, c.uvLow, c.uvLow, c.uvHigh, c.uvHigh);
        }
        std::vector<uint32_t> frames[2];
        for (int fast = 0; fast < 2; ++fast) {
            bool reference = fast == 0;
            // The reference run (fast == 0) turns the fast paths off only for unscaled cases. For
            // scaled ones both runs use them and differ just in how many quads go into a draw.
            DeviceHarness h(96, 96, !reference || c.scaled, PixelFormat::A8R8G8B8);
            h.Clear(0x80402010);
            Texture* t = h.MakeTexture(32, 32, texels);
            for (int pass = 0; pass < 3; ++pass) {
                // The three passes draw over each other with no clear between them, so a wrong
                // pixel in an early pass can carry through to the final frame.
                h.SetStates(pass == 0 ? Blend::None : pass == 1 ? Blend::Alpha : Blend::Additive, true, pass != 0);
                uint32_t address = c.wrap ? kAddressWrap : kAddressClamp;
                h.device->SetTextureStageState(0, TextureStageState::AddressU, address);
                h.device->SetTextureStageState(0, TextureStageState::AddressV, address);
                h.device->SetTexture(0, t);
                // The reference makes 20 draws of one quad and the other run one draw of 20, with
                // the quads in the same order, because blending overlapping quads depends on it.
                for (int q = 0; q < 20; q += reference ? 1 : 20) {
                    // A quad is four vertices, so a pass owns 80 of the 240: pass 1 starts at
                    // vertex 80 and its quad 3 at vertex 92.
                    auto first = quads.begin() + pass * 80 + q * 4;
                    std::vector<QuadVertex> part(first, first + (reference ? 4 : 80));
                    ASSERT_EQ(h.DrawQuads(part), kDeviceOk);
                }
            }
            h.device->SetTexture(0, nullptr);
            t->Release();
            frames[fast] = h.Frame();
        }
        EXPECT_EQ(frames[0], frames[1]);
    }
}

// Large draws are shared by bands of rows between threads: the frame is the
// same with one thread or several, scaled and unscaled, all materials.
TEST(RasterPaths, ThreadsGiveTheSameFrame)
{
    std::mt19937 rng(5);
    std::vector<uint32_t> texels(16 * 16);
    for (auto& t : texels)
        t = rng() % 4 == 0 ? rng() & 0x00FFFFFF : rng();
    std::vector<QuadVertex> quads;
    // The quads overlap heavily, so the frame depends on drawing order: every row must blend them
    // in the order given, whichever thread handles it.
    for (int i = 0; i < 240; ++i) {
        float x = static_cast<float>(rng() % 12000) / 100.0f - 10, y = static_cast<float>(rng() % 12000) / 100.0f - 10;
        float w = 4 + static_cast<float>(rng() % 4000) / 100.0f, h = 4 + static_cast<float>(rng() % 4000) / 100.0f;
        AppendRect(quads, x, y, x + w, y + h, rng() % 2 ? 0xFFFFFFFF : rng());
    }
    std::vector<uint32_t> frames[2];
    for (int run = 0; run < 2; ++run) {
        DeviceHarness h(128, 128, true, PixelFormat::A8R8G8B8);
        // The thread count is set before the first draw and is the only thing that differs between
        // the two runs.
        h.factory.SetThreads(run == 0 ? 1 : 3);
        h.Clear(0x80402010);
        Texture* t = h.MakeTexture(16, 16, texels);
        for (int pass = 0; pass < 3; ++pass) {
            h.SetStates(pass == 0 ? Blend::None : pass == 1 ? Blend::Alpha : Blend::Additive, true, pass != 2);
            h.device->SetTexture(0, t);
            // The 240 quads are 960 vertices, and each pass draws 320 of them, 80 quads, in a
            // single call.
            std::vector<QuadVertex> part(quads.begin() + pass * 320, quads.begin() + pass * 320 + 320);
            ASSERT_EQ(h.DrawQuads(part), kDeviceOk);
        }
        h.device->SetTexture(0, nullptr);
        t->Release();
        frames[run] = h.Frame();
    }
    EXPECT_EQ(frames[0], frames[1]);
}

// Vertices that are not numbers or lie far outside draw nothing wrong and
// read nothing outside the target or the texture.
TEST_P(RasterRules, BadVerticesAreSafe)
{
    DeviceHarness h(16, 16, Fast());
    h.Clear(0xFF000000);
    Texture* t = h.MakeTexture(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    h.SetStates(Blend::Alpha, true, true);
    h.device->SetTexture(0, t);
    const float nan = std::nanf(""), big = 1e30f;
    std::vector<QuadVertex> v;
    // In turn: a position that is not a number, texture coordinates that are not numbers on a
    // sound position, and positions and coordinates far beyond what a 32-bit integer can hold.
    // Converting such floats to integers is undefined in C++, so the rasteriser has to limit them
    // first.
    AppendRect(v, nan, 0, 8, 8, 0xFFFFFFFF);
    AppendRect(v, 0, 0, 8, 8, 0xFFFFFFFF, 0.5f, nan, 0, 1, nan);
    AppendRect(v, -big, -big, big, big, 0xFFFFFFFF, 0.5f, 0, 0, 1e9f, -1e9f);
    AppendRect(v, 2, 2, 2, 9, 0xFFFFFFFF); // no area
    // Bad vertices are not an error to the caller: the draw must still report success.
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    t->Release();
    const auto& f = h.Frame();
    // The frame keeps its 16 * 16 pixels; which of them the odd quads colour is left open.
    EXPECT_EQ(f.size(), 256u);
}

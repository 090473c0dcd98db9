// The 2D device's benchmark frame: clear, a 1024x768 opaque background,
// 1,500 alpha-blended 64x64 bilinear sprites at fractional positions and
// 300 additive particles (a 64x64 texture shrunk to 32x32), drawn as the
// batcher draws them (one vertex upload, one draw per batch). At 1920x1080
// the logical 1024x768 picture goes through the letterbox scale (1.40625,
// offset 240), so every quad is scaled and filtered.
//
// Beside it, the same frame composited by pixman (premultiplied, so the
// bytes differ; the work is the same) and the bandwidth floor: a plain
// memcpy of every pixel row the frame touches.
#include "bench/BenchDevice.h"
#include "platform/device/SoftwareDevice.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace platform;
using namespace benchdevice;

namespace {

// The index offsets in Draw and the masks in BM_PixmanFrame rest on these counts. One background
// quad plus 1,500 sprites and 300 particles makes 1,801 quads, whose 7,204 vertices fit 16-bit
// indices.
constexpr int kSprites = 1500;
constexpr int kParticles = 300;
constexpr float kLogicalW = 1024, kLogicalH = 768;

// A square in the logical 1024x768 picture: top left corner, side length and a tint with alpha in
// the top byte.
struct Placed {
    float x, y, size;
    uint32_t color;
};

// A soft disc: transparent corners, an opaque middle, a ramp between.
std::vector<uint32_t> SpriteTexels(int size, uint32_t rgb)
{
    std::vector<uint32_t> t(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the middle of the texture, measured in radii:
            // for size 64 the corner pixel gives about 1.39, beyond the rim at 1.
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            // Opaque up to two thirds of the radius, then a straight fall to zero at the rim: d =
            // 0.75 gives 0.75, stored as alpha 191.
            float a = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f);
            // The colour is stored unmultiplied, in transparent pixels too; PixmanImage multiplies
            // it by alpha for its own copy.
            t[y * size + x] = (static_cast<uint32_t>(a * 255) << 24) | rgb;
        }
    return t;
}

// The pixels and placements that the device, pixman and memcpy frames share, so that their times
// are for the same picture.
struct Scene {
    std::vector<uint32_t> background, sprite, particle;
    std::vector<Placed> sprites, particles;

    Scene()
    {
        // The fixed seed, with braced lists evaluated left to right, puts the quads in the same
        // places on each run. Adding or reordering a draw from rng moves everything after it.
        std::mt19937 rng(7);
        background.resize(1024 * 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                background[y * 1024 + x] = 0xFF000000u | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x ^ y) & 0xFF);
        sprite = SpriteTexels(64, 0xC08040);
        particle = SpriteTexels(64, 0xFFE0A0);
        // Gives steps of a hundred-thousandth of the range and stays below it: for 960 the largest
        // value is about 959.99, so a 64-pixel sprite ends inside the 1024 width.
        auto frac = [&](float range) { return static_cast<float>(rng() % 100000) / 100000.0f * range; };
        // Even sprites are tinted and odd ones plain white. BM_PixmanFrame chooses its mask by the
        // same parity, so change both together.
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back({frac(kLogicalW - 64), frac(kLogicalH - 64), 64, i % 2 ? 0xFFFFFFFFu : 0xC0FFC080u});
        for (int i = 0; i < kParticles; ++i)
            particles.push_back({frac(kLogicalW - 32), frac(kLogicalH - 32), 32, 0xFF000000u | static_cast<uint32_t>(rng() & 0xFFFFFF)});
    }
};

// Built on the first call, which the benchmarks make before their timed loops.
const Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Maps a logical point to the screen as offsetX + x * scale and y * scale; there is no vertical
// offset.
struct Letterbox {
    float scale, offsetX;
};

Letterbox LetterboxFor(int width, int height)
{
    // A width of 1024 counts as unscaled whatever the height.
    if (width == 1024)
        return {1.0f, 0.0f};
    // The height decides the scale: 1080 / 768 = 1.40625 makes the picture 1,440 wide, leaving
    // (1920 - 1440) / 2 = 240 on each side. The floor keeps the offset on a whole pixel.
    float scale = static_cast<float>(height) / kLogicalH;
    return {scale, std::floor((width - kLogicalW * scale) / 2)};
}

void AppendQuad(std::vector<QuadVertex>& v, const Letterbox& lb, float x, float y, float w, float h, uint32_t color)
{
    // The half-pixel shift lines texel centres up with pixel centres that lie on whole
    // coordinates. At 1920x1080 the background runs from 239.5 to 1679.5.
    float x0 = lb.offsetX + x * lb.scale - 0.5f, y0 = y * lb.scale - 0.5f;
    float x1 = lb.offsetX + (x + w) * lb.scale - 0.5f, y1 = (y + h) * lb.scale - 0.5f;
    // The corners go round from the top left, the order MakeQuadIndices needs for its triangles 0,
    // 1, 2 and 0, 2, 3.
    v.push_back({x0, y0, 0.51f, 0.5f, color, 0, 0});
    v.push_back({x1, y0, 0.51f, 0.5f, color, 1, 0});
    v.push_back({x1, y1, 0.51f, 0.5f, color, 1, 1});
    v.push_back({x0, y1, 0.51f, 0.5f, color, 0, 1});
}

// Owns the device with its buffers and textures, and keeps the frame's vertices. The constructor
// lays the quads out once as background, sprites, particles; Draw uploads them again each time and
// finds its batches by that order.
class DeviceFrame {
public:
    DeviceFrame(int width, int height, int threads = 1)
    {
        const Scene& s = TheScene();
        m_device = CreateFrameDevice(m_factory, width, height, threads);
        m_background = MakeTexture(m_device, 1024, 768, s.background);
        m_sprite = MakeTexture(m_device, 64, 64, s.sprite);
        m_particle = MakeTexture(m_device, 64, 64, s.particle);
        Letterbox lb = LetterboxFor(width, height);
        m_scaled = lb.scale != 1.0f;
        AppendQuad(m_vertices, lb, 0, 0, kLogicalW, kLogicalH, 0xFFFFFFFF);
        for (const Placed& q : s.sprites)
            AppendQuad(m_vertices, lb, q.x, q.y, q.size, q.size, q.color);
        for (const Placed& q : s.particles)
            AppendQuad(m_vertices, lb, q.x, q.y, q.size, q.size, q.color);
        uint32_t quads = static_cast<uint32_t>(m_vertices.size() / 4);
        // 28 is the size of a QuadVertex, seven four-byte fields, and the stride BeginQuadFrame
        // sets; 1,801 quads take 201,712 bytes.
        m_device->CreateVertexBuffer(quads * 4 * 28, kUsageDynamic | kUsageWriteOnly, 0x144, MemoryPool::Default, &m_vb);
        m_ib = MakeQuadIndices(m_device, quads);
        SetFrameStates(m_device);
    }
    ~DeviceFrame()
    {
        // The texture is unbound before it is released, and the device goes last because the rest
        // was created from it. The factory is a member, so it outlives this body.
        m_device->SetTexture(0, nullptr);
        m_vb->Release();
        m_ib->Release();
        m_background->Release();
        m_sprite->Release();
        m_particle->Release();
        m_device->Release();
    }

    // The batches blend with what is already there, so their order matters: the opaque background,
    // the sprites over it, then the particles added on top.
    void Draw()
    {
        BeginQuadFrame(m_device, m_vb, m_ib, m_vertices);
        // The background: opaque, filtered only when scaled.
        Material(false, kBlendOne, m_scaled);
        m_device->SetTexture(0, m_background);
        m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2);
        Material(true, kBlendInvSrcAlpha, true);
        m_device->SetTexture(0, m_sprite);
        // Each quad takes six indices, so starting at 6 skips the background.
        m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * kSprites, 6, 2 * kSprites);
        Material(true, kBlendOne, true);
        m_device->SetTexture(0, m_particle);
        // The first particle index is 6 * 1,501 = 9,006, past the background and the sprites.
        m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * kParticles, 6 * (1 + kSprites),
                                       2 * kParticles);
        m_device->EndScene();
    }

    Device* device() { return m_device; }

private:
    void Material(bool blend, uint32_t dest, bool linear) { SetMaterial(m_device, blend, dest, linear); }

    SoftwareDeviceFactory m_factory;
    Device* m_device = nullptr;
    VertexBuffer* m_vb = nullptr;
    IndexBuffer* m_ib = nullptr;
    Texture *m_background = nullptr, *m_sprite = nullptr, *m_particle = nullptr;
    std::vector<QuadVertex> m_vertices;
    bool m_scaled = false;
};

// Set-up stays outside the loop: the time covers the vertex upload and the three draws, but no
// Present.
void BM_DeviceFrame(benchmark::State& state)
{
    DeviceFrame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      static_cast<int>(state.range(2)));
    for (auto _ : state)
        frame.Draw();
}
// Width, height, device threads.
BENCHMARK(BM_DeviceFrame)
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 4})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);

void BM_DevicePresent(benchmark::State& state)
{
    DeviceFrame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // One frame is drawn up front so that Present has a picture to show; only Present is timed.
    frame.Draw();
    for (auto _ : state)
        frame.device()->Present();
}
BENCHMARK(BM_DevicePresent)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- pixman

pixman_image_t* PixmanImage(int w, int h, const std::vector<uint32_t>& texels, bool premultiply)
{
    // With no pixel pointer given, pixman allocates the memory and frees it with the image. A row
    // is exactly w * 4 bytes, so the loop can use one flat index.
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
    uint32_t* bits = pixman_image_get_data(img);
    for (int i = 0; i < w * h; ++i) {
        uint32_t p = texels[i], a = p >> 24;
        // Pixman's operators work on premultiplied colour: a channel of 200 at alpha 128 becomes
        // 200 * 128 / 255 = 100.
        if (premultiply)
            p = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                ((p & 0xFF) * a / 255);
        bits[i] = p;
    }
    return img;
}

void SetPlacement(pixman_image_t* src, const Letterbox& lb, float x, float y, float w, float h, int texW, int texH,
                  bool bilinear)
{
    // Destination pixel -> texel: undo the placement and the scale.
    pixman_transform_t t;
    // Texels per destination pixel: a 32-pixel particle from a 64-texel texture steps by 2
    // unscaled, and by 64 / 45 = 1.42 when scaled to 45 pixels.
    double sx = texW / (w * lb.scale), sy = texH / (h * lb.scale);
    double ox = lb.offsetX + x * lb.scale, oy = y * lb.scale;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(sx);
    t.matrix[1][1] = pixman_double_to_fixed(sy);
    // Moves the quad's left edge to texel 0. The transform therefore takes absolute destination
    // pixels, and callers must pass the destination position as the source position too.
    t.matrix[0][2] = pixman_double_to_fixed(-ox * sx);
    t.matrix[1][2] = pixman_double_to_fixed(-oy * sy);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // Samples past the border repeat the edge texel; without this they would read as transparent.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
}

void CompositeQuad(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst,
                   const Letterbox& lb, const Placed& q, int tex)
{
    // The quads of a batch share one source image, so its transform is set again before each
    // composite.
    SetPlacement(src, lb, q.x, q.y, q.size, q.size, tex, tex, true);
    int x0 = static_cast<int>(std::floor(lb.offsetX + q.x * lb.scale));
    int y0 = static_cast<int>(std::floor(q.y * lb.scale));
    // The extra pixel covers a fractional start: 64 pixels from x = 10.5 touch columns 10 to 74,
    // which is 65.
    int size = static_cast<int>(std::ceil(q.size * lb.scale)) + 1;
    pixman_image_composite32(op, src, mask, dst, x0, y0, 0, 0, x0, y0, size, size);
}

void BM_PixmanFrame(benchmark::State& state)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Scene& s = TheScene();
    Letterbox lb = LetterboxFor(width, height);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, width * 4);
    // The background's alpha is 255 throughout, so premultiplying would change nothing.
    pixman_image_t* bg = PixmanImage(1024, 768, s.background, false);
    pixman_image_t* sprite = PixmanImage(64, 64, s.sprite, true);
    pixman_image_t* particle = PixmanImage(64, 64, s.particle, true);
    // The even sprites' tint 0xC0FFC080 widened to 16 bits a channel, in the order red, green,
    // blue, alpha.
    pixman_color_t tint{0xFFFF, 0xC0C0, 0x8080, 0xC0C0};
    // Solid masks scale by their alpha only (pixman's fast bilinear paths
    // take no per-channel mask), a little less work than the device's tint.
    pixman_image_t* tintMask = pixman_image_create_solid_fill(&tint);
    std::vector<pixman_image_t*> particleMasks;
    for (const Placed& q : s.particles) {
        // Multiplying by 257 widens 8 bits to the full 16-bit range: 0xFF becomes 0xFFFF. The
        // masks are made here to keep their cost out of the timed loop.
        pixman_color_t c{static_cast<uint16_t>(((q.color >> 16) & 0xFF) * 257),
                         static_cast<uint16_t>(((q.color >> 8) & 0xFF) * 257), static_cast<uint16_t>((q.color & 0xFF) * 257),
                         0xFFFF};
        pixman_image_t* m = pixman_image_create_solid_fill(&c);
        particleMasks.push_back(m);
    }
    // Set once, because no other quad uses this image; it is filtered only when scaled, as in
    // DeviceFrame.
    SetPlacement(bg, lb, 0, 0, kLogicalW, kLogicalH, 1024, 768, lb.scale != 1.0f);
    pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_box32_t all{0, 0, width, height};
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &white, 1, &all);
        // At 1920x1080 this covers columns 240 to 1679; the bars beside it keep the white fill.
        int bx = static_cast<int>(lb.offsetX), bw = static_cast<int>(kLogicalW * lb.scale);
        pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, dst, bx, 0, 0, 0, bx, 0, bw, height);
        for (size_t i = 0; i < s.sprites.size(); ++i)
            CompositeQuad(PIXMAN_OP_OVER, sprite, i % 2 ? nullptr : tintMask, dst, lb, s.sprites[i], 64);
        for (size_t i = 0; i < s.particles.size(); ++i)
            CompositeQuad(PIXMAN_OP_ADD, particle, particleMasks[i], dst, lb, s.particles[i], 64);
        // Makes the compiler treat the written pixels as read, so the work cannot be dropped.
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* m : particleMasks)
        pixman_image_unref(m);
    pixman_image_unref(tintMask);
    pixman_image_unref(particle);
    pixman_image_unref(sprite);
    pixman_image_unref(bg);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanFrame)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the floor

void BM_MemcpyFloor(benchmark::State& state)
{
    int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Scene& s = TheScene();
    Letterbox lb = LetterboxFor(width, height);
    std::vector<uint32_t> dst(static_cast<size_t>(width) * height);
    std::vector<uint32_t> source(static_cast<size_t>(width) * height, 0x80808080u);
    auto copy = [&](const Placed& q) {
        // Truncating keeps the rows inside the buffer: at 1080 lines the lowest possible sprite
        // starts at row 989 and its 90 rows end at 1,078.
        int x0 = static_cast<int>(lb.offsetX + q.x * lb.scale), y0 = static_cast<int>(q.y * lb.scale);
        int size = static_cast<int>(q.size * lb.scale);
        for (int y = 0; y < size; ++y)
            std::memcpy(&dst[static_cast<size_t>(y0 + y) * width + x0], &source[static_cast<size_t>(y) * width],
                        static_cast<size_t>(size) * 4);
    };
    int bx = static_cast<int>(lb.offsetX), bw = static_cast<int>(kLogicalW * lb.scale);
    for (auto _ : state) {
        // Stands for the white clear of the other two frames.
        std::memset(dst.data(), 0xFF, dst.size() * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(&dst[static_cast<size_t>(y) * width + bx], &source[static_cast<size_t>(y) * width],
                        static_cast<size_t>(bw) * 4);
        for (const Placed& q : s.sprites)
            copy(q);
        for (const Placed& q : s.particles)
            copy(q);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFloor)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

// The software device. Sections:
//   1. the adapter (factory)
//   2. the device object: lifetime, loss and reset, present
//   3. resources and targets
//   4. states
//   5. drawing: vertex fetch, transform, clip, rasterize
#include "platform/device/SoftwareDevice.h"

#include "platform/device/FrameDump.h"
#include "platform/device/Raster.h"
#include "platform/device/RowWorkers.h"
#include "platform/device/VertexStage.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <cstring>
#include <map>
#include <new>

namespace platform {

namespace {

// Limit on lights that are on together. LightEnable enforces it and the caps report it; lights
// that are merely set do not count.
constexpr uint32_t kMaxLights = 8;
// Draws with fewer primitives stay on the caller's thread.
constexpr uint32_t kThreadedPrimitives = 64;
// Draws that get a padded copy of their texture (see Draw): at least this
// many primitives, each paying for this many texels of the copy (about what
// its edge pixels cost without it), up to a largest texture.
constexpr uint32_t kPaddedPrimitives = 8;
// A draw of 10 primitives pays for 10 * 1024 = 10240 texels: a 64x64 texture (4096) gets its copy,
// a 128x128 one (16384) only from 16 primitives up.
constexpr uint64_t kPaddedTexelsPerPrimitive = 1024;
// No primitive count buys a copy of a texture larger than this, 262144 texels, an amount that 256
// primitives pay for.
constexpr uint64_t kPaddedTexels = 512 * 512;
constexpr char kAdapterDescription[] = "Tolv software rasterizer";
constexpr char kAdapterDriver[] = "tolv_platform_device";

// Both formats take four bytes per pixel, which is what lets Present and CopyRects walk rows as
// uint32_t.
bool IsColorFormat(PixelFormat f) { return f == PixelFormat::A8R8G8B8 || f == PixelFormat::X8R8G8B8; }

// A fixed-function device that draws on the CPU. The Set calls check and record state; Draw
// gathers it into a Pipeline and a TransformState, transforms the vertices and hands the
// primitives to the raster functions. Its life hangs on two counts: m_refs for the caller's
// references and m_liveObjects for the objects that report back to it. It deletes itself once both
// have run out.
class SoftwareDevice final : public Device, public DeviceObjectOwner {
public:
    SoftwareDevice(std::shared_ptr<SoftwareHost> host, const DeviceCaps& caps) : m_host(std::move(host)), m_caps(caps)
    {
    }
    bool Init(PresentParameters* parameters);

    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override;

    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(PresentParameters* parameters) override;
    DeviceResult Present() override;
    DeviceResult GetDeviceCaps(DeviceCaps* caps) override;
    DeviceResult GetDisplayMode(DisplayMode* mode) override;
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Clear(uint32_t count, const DeviceRect* rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil) override;
    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, Texture** texture) override;
    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                    VertexBuffer** buffer) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                                   IndexBuffer** buffer) override;
    DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t multiSample,
                                           Surface** surface) override;
    DeviceResult CreateImageSurface(uint32_t width, uint32_t height, PixelFormat format, Surface** surface) override;
    DeviceResult CopyRects(Surface* source, const DeviceRect* rects, uint32_t count, Surface* dest,
                           const DevicePoint* points) override;
    DeviceResult GetBackBuffer(uint32_t index, Surface** surface) override;
    DeviceResult SetRenderTarget(Surface* target, Surface* depth) override;
    DeviceResult GetRenderTarget(Surface** target) override;
    DeviceResult GetDepthStencilSurface(Surface** depth) override;
    DeviceResult SetRenderState(RenderState state, uint32_t value) override;
    DeviceResult GetRenderState(RenderState state, uint32_t* value) override;
    DeviceResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    DeviceResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) override;
    DeviceResult SetTexture(uint32_t stage, Texture* texture) override;
    DeviceResult GetTexture(uint32_t stage, Texture** texture) override;
    DeviceResult SetVertexShader(uint32_t fvf) override;
    DeviceResult GetVertexShader(uint32_t* fvf) override;
    DeviceResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    DeviceResult GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride) override;
    DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    DeviceResult GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex) override;
    DeviceResult SetTransform(TransformType type, const Matrix4* matrix) override;
    DeviceResult GetTransform(TransformType type, Matrix4* matrix) override;
    DeviceResult SetLight(uint32_t index, const DeviceLight* light) override;
    DeviceResult LightEnable(uint32_t index, bool enable) override;
    DeviceResult SetMaterial(const DeviceMaterial* material) override;
    DeviceResult GetMaterial(DeviceMaterial* material) override;
    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                      uint32_t primitiveCount) override;

    void ObjectCreated(MemoryPool pool) override;
    void ObjectDestroyed(MemoryPool pool) override;

private:
    // Present moves None to Lost, TestCooperativeLevel moves Lost to NotReset, and a successful
    // Reset leads back to None. A Reset that is refused because of held objects, or that cannot
    // allocate its surfaces, ends in NotReset.
    enum class Loss { None, Lost, NotReset };

    // Private, so the device cannot be destroyed from outside; DeleteIfUnused is the place where
    // it happens.
    ~SoftwareDevice() = default;
    bool CreateSwapChain(const PresentParameters& parameters);
    void DropBindings();
    void DefaultStates();
    void DeleteIfUnused();
    raster::Pipeline BuildPipeline(raster::Target* target);
    raster::TransformState BuildTransform() const;
    DeviceResult Draw(PrimitiveType type, const uint16_t* indices, uint32_t first, uint32_t primitiveCount,
                      uint32_t baseVertex);

    template <typename T>
    static void Assign(T*& slot, T* value)
    {
        // The new object is referenced before the old one is released. If both are the same
        // object, the other order could drop its last reference and leave the slot with a dead
        // pointer.
        if (value)
            value->AddRef();
        if (slot)
            slot->Release();
        slot = value;
    }

    // Shared with the factory and its other devices, so either side may go first.
    std::shared_ptr<SoftwareHost> m_host;
    DeviceCaps m_caps;
    PresentParameters m_parameters;
    uint32_t m_refs = 1;
    uint32_t m_liveObjects = 0;
    // Counted apart from the rest because these objects can block a Reset. The device's own back
    // buffer and automatic depth surface are part of the number, and Reset allows for them.
    uint32_t m_defaultPoolObjects = 0;
    bool m_released = false;
    Loss m_loss = Loss::None;
    // How many more calls of TestCooperativeLevel answer "lost" before a Reset is let through.
    uint32_t m_lostTestsLeft = 0;
    bool m_inScene = false;

    // Each object pointer from here to m_indices owns one reference, taken through Assign. The
    // first two are the device's own surfaces; m_target and m_depth are what gets drawn to, and
    // may be the same objects with a second reference.
    Surface* m_backBuffer = nullptr;
    Surface* m_autoDepth = nullptr;
    Surface* m_target = nullptr;
    Surface* m_depth = nullptr;
    Texture* m_textures[kTextureStageCount] = {};
    VertexBuffer* m_stream = nullptr;
    uint32_t m_stride = 0;
    IndexBuffer* m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    uint32_t m_fvf = 0;
    uint32_t m_renderStates[kRenderStateCount] = {};
    uint32_t m_stageStates[kTextureStageCount][kTextureStageStateCount] = {};
    Matrix4 m_world, m_view, m_projection;
    // Keyed by the caller's own light numbers, which may be far apart. Each index that is on in
    // m_lightOn must have an entry here, because BuildTransform looks it up with at().
    std::map<uint32_t, DeviceLight> m_lights;
    std::map<uint32_t, bool> m_lightOn;
    DeviceMaterial m_material;

    // Reused per draw.
    std::vector<raster::ScreenVertex> m_screen;
    // Like m_screen and m_done, indexed by the vertex's number in the stream, not by its position
    // in the draw. A draw fills either m_screen or m_clip, depending on whether its vertices come
    // already transformed.
    std::vector<raster::ClipVertex> m_clip;
    std::vector<uint8_t> m_done;
    std::vector<raster::ClipVertex> m_polygon;
    PixelStore m_padded;
    // Clipping scratch, one for each band, so that no two threads write to the same vector. Draws
    // that stay on the caller's thread use m_polygon.
    std::vector<std::vector<raster::ClipVertex>> m_bandPolygons;
    std::unique_ptr<raster::RowWorkers> m_workers;
};

// ---------------------------------------------------------------- lifetime

uint32_t SoftwareDevice::Release()
{
    uint32_t left = --m_refs;
    if (left == 0) {
        m_released = true;
        // Keeps this object alive until the bound objects are let go.
        ++m_liveObjects;
        // Letting go of an object can lead to ObjectDestroyed, which may delete the device. Say a
        // back buffer and one texture are held by the device alone: the count is 2, and 3 with the
        // extra one. Releasing both leaves 1, so the delete cannot strike in the middle of these
        // calls.
        DropBindings();
        Assign(m_backBuffer, static_cast<Surface*>(nullptr));
        Assign(m_autoDepth, static_cast<Surface*>(nullptr));
        --m_liveObjects;
        DeleteIfUnused();
    }
    // The device may be gone by now, so the answer comes from a local and no member may be
    // touched.
    return left;
}

void SoftwareDevice::ObjectCreated(MemoryPool pool)
{
    ++m_liveObjects;
    if (pool == MemoryPool::Default)
        ++m_defaultPoolObjects;
}

void SoftwareDevice::ObjectDestroyed(MemoryPool pool)
{
    --m_liveObjects;
    if (pool == MemoryPool::Default)
        --m_defaultPoolObjects;
    // May delete this object, so it has to stay last. A device released while the caller still
    // holds one texture goes this way: Release leaves it alive with a count of 1, and the end of
    // the texture brings the count to 0.
    DeleteIfUnused();
}

void SoftwareDevice::DeleteIfUnused()
{
    // Both conditions are needed. A working device may well have no objects for a while, and
    // objects that outlive the caller's last reference were given this device as their owner and
    // still report to it.
    if (m_released && m_liveObjects == 0)
        delete this;
}

void SoftwareDevice::DropBindings()
{
    // Leaves m_backBuffer and m_autoDepth alone, because Reset still has to count them and may
    // bind them again. Stride, base vertex and vertex format are not cleared here but in
    // DefaultStates.
    for (Texture*& t : m_textures)
        Assign(t, static_cast<Texture*>(nullptr));
    Assign(m_stream, static_cast<VertexBuffer*>(nullptr));
    Assign(m_indices, static_cast<IndexBuffer*>(nullptr));
    Assign(m_target, static_cast<Surface*>(nullptr));
    Assign(m_depth, static_cast<Surface*>(nullptr));
}

bool SoftwareDevice::CreateSwapChain(const PresentParameters& p)
{
    // Expects parameters that CompleteParameters has filled in and accepted. On failure, surfaces
    // already made stay in their slots: CreateDevice then releases the whole device, while Reset
    // leaves it in NotReset, from where the next Reset or the final Release lets them go.
    auto color = std::make_shared<PixelStore>();
    if (!color->Allocate(p.backBufferWidth, p.backBufferHeight, p.backBufferFormat))
        return false;
    Surface* back = new Surface(this, MemoryPool::Default, kUsageRenderTarget, color);
    Assign(m_backBuffer, back);
    // Assign took a reference for the slot, so the one from creation is given back. From here on
    // m_backBuffer keeps the surface alive, and m_target adds a second reference.
    back->Release();
    Assign(m_target, m_backBuffer);
    if (p.enableAutoDepthStencil) {
        auto depth = std::make_shared<PixelStore>();
        // The format can be fixed here because CompleteParameters refuses any other automatic
        // depth format.
        if (!depth->Allocate(p.backBufferWidth, p.backBufferHeight, PixelFormat::D16))
            return false;
        Surface* d = new Surface(this, MemoryPool::Default, kUsageDepthStencil, depth);
        Assign(m_autoDepth, d);
        d->Release();
        Assign(m_depth, m_autoDepth);
    }
    return true;
}

// The states a fresh or reset device starts with.
void SoftwareDevice::DefaultStates()
{
    // States not named below start at 0, which BuildPipeline reads as alpha test and blending off,
    // and BuildTransform as an ambient value of 0.
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    auto rs = [this](RenderState s, uint32_t v) { m_renderStates[static_cast<uint32_t>(s)] = v; };
    // Depth testing starts switched on only if the device brings its own depth surface. This reads
    // m_parameters, so Init and Reset must store them before they call this method.
    rs(RenderState::ZEnable, m_parameters.enableAutoDepthStencil ? 1 : 0);
    rs(RenderState::ShadeMode, 2);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::SrcBlend, kBlendOne);
    rs(RenderState::DestBlend, kBlendZero);
    rs(RenderState::CullMode, kCullCcw);
    rs(RenderState::ZFunc, kCmpLessEqual);
    rs(RenderState::AlphaFunc, kCmpAlways);
    rs(RenderState::TextureFactor, 0xFFFFFFFF);
    rs(RenderState::Lighting, 1);
    for (uint32_t s = 0; s < kTextureStageCount; ++s) {
        uint32_t* st = m_stageStates[s];
        std::fill(st, st + kTextureStageStateCount, 0u);
        // Stage 0 starts by multiplying the texture with the current colour and taking alpha from
        // the texture alone; the stages after it start disabled.
        st[static_cast<uint32_t>(TextureStageState::ColorOp)] = s == 0 ? kTopModulate : kTopDisable;
        st[static_cast<uint32_t>(TextureStageState::ColorArg1)] = kTaTexture;
        st[static_cast<uint32_t>(TextureStageState::ColorArg2)] = kTaCurrent;
        st[static_cast<uint32_t>(TextureStageState::AlphaOp)] = s == 0 ? kTopSelectArg1 : kTopDisable;
        st[static_cast<uint32_t>(TextureStageState::AlphaArg1)] = kTaTexture;
        st[static_cast<uint32_t>(TextureStageState::AlphaArg2)] = kTaCurrent;
        st[static_cast<uint32_t>(TextureStageState::AddressU)] = kAddressWrap;
        st[static_cast<uint32_t>(TextureStageState::AddressV)] = kAddressWrap;
        st[static_cast<uint32_t>(TextureStageState::MagFilter)] = kFilterPoint;
        st[static_cast<uint32_t>(TextureStageState::MinFilter)] = kFilterPoint;
        st[static_cast<uint32_t>(TextureStageState::MipFilter)] = kFilterNone;
    }
    m_world = m_view = m_projection = Matrix4{};
    m_lights.clear();
    m_lightOn.clear();
    m_material = DeviceMaterial{};
    m_fvf = 0;
    m_stride = 0;
    m_baseVertex = 0;
    // A Reset in the middle of a scene ends that scene, so the next BeginScene is accepted.
    m_inScene = false;
}

static bool CompleteParameters(PresentParameters* p, const DisplayMode& desktop)
{
    // Only a windowed device borrows missing values from the desktop. On a 1024x768 desktop a
    // windowed request for 0x0 becomes 1024x768, while the same request in full screen keeps its
    // zeros and is refused below. The structure is changed even when the answer is false.
    if (p->windowed) {
        if (p->backBufferWidth == 0)
            p->backBufferWidth = desktop.width;
        if (p->backBufferHeight == 0)
            p->backBufferHeight = desktop.height;
        if (p->backBufferFormat == PixelFormat::Unknown)
            p->backBufferFormat = desktop.format;
    }
    if (p->backBufferCount == 0)
        p->backBufferCount = 1;
    if (!IsColorFormat(p->backBufferFormat) || p->backBufferWidth == 0 || p->backBufferHeight == 0 ||
        p->backBufferWidth > kMaxTextureSize || p->backBufferHeight > kMaxTextureSize || p->backBufferCount > 3)
        return false;
    if (p->enableAutoDepthStencil && p->autoDepthStencilFormat != PixelFormat::D16)
        return false;
    return true;
}

bool SoftwareDevice::Init(PresentParameters* parameters)
{
    // Works on the caller's structure itself, so the caller learns which size and format were
    // chosen.
    if (!CompleteParameters(parameters, m_host->config.desktop))
        return false;
    m_parameters = *parameters;
    DefaultStates();
    return CreateSwapChain(m_parameters);
}

// ---------------------------------------------------------------- loss, reset, present

DeviceResult SoftwareDevice::TestCooperativeLevel()
{
    // With m_lostTestsLeft at 2, two calls answer "lost", the third moves the state on and answers
    // "not reset", and so do later calls until a Reset succeeds. With 0 the first call already
    // answers "not reset".
    if (m_loss == Loss::Lost) {
        if (m_lostTestsLeft > 0) {
            --m_lostTestsLeft;
            return kErrDeviceLost;
        }
        m_loss = Loss::NotReset;
    }
    return m_loss == Loss::NotReset ? kErrDeviceNotReset : kDeviceOk;
}

DeviceResult SoftwareDevice::Reset(PresentParameters* parameters)
{
    if (!parameters)
        return kErrInvalidCall;
    // Once the countdown has reached 0 a Reset may go ahead, even if no further
    // TestCooperativeLevel call has moved the state to NotReset.
    if (m_loss == Loss::Lost && m_lostTestsLeft > 0)
        return kErrDeviceLost;
    // An injected failure works once: it is cleared before returning, so the next attempt runs
    // normally. Nothing has been let go at this point, so bindings and surfaces survive it.
    DeviceResult injected = m_host->faults.resetResult;
    if (injected != kDeviceOk) {
        m_host->faults.resetResult = kDeviceOk;
        m_loss = Loss::NotReset;
        return injected;
    }
    // CompleteParameters edits what it is given, so it gets a copy. The caller's structure stays
    // untouched if the reset is refused and is written only once the reset goes through with the
    // new values.
    PresentParameters next = *parameters;
    if (!CompleteParameters(&next, m_host->config.desktop))
        return kErrInvalidCall;
    // A reset forgets every binding; objects the caller still holds in the
    // default pool refuse it.
    DropBindings();
    // The bindings had to go first, or a default pool texture held by nothing but its stage would
    // count as the caller's. With a back buffer and an automatic depth surface own is 2, so a
    // count of 3 means that one more object is still held somewhere.
    uint32_t own = (m_backBuffer ? 1 : 0) + (m_autoDepth ? 1 : 0);
    if (m_defaultPoolObjects > own) {
        // The device's own surfaces are bound again, but textures, vertex stream and indices stay
        // dropped even though the reset was refused.
        Assign(m_target, m_backBuffer);
        Assign(m_depth, m_autoDepth);
        m_loss = Loss::NotReset;
        return kErrInvalidCall;
    }
    // The old surfaces go before the new ones are made, so the two sets need not fit in memory
    // together. In return, there is nothing to fall back on if the allocation below fails.
    Assign(m_backBuffer, static_cast<Surface*>(nullptr));
    Assign(m_autoDepth, static_cast<Surface*>(nullptr));
    m_parameters = next;
    *parameters = next;
    DefaultStates();
    if (!CreateSwapChain(m_parameters)) {
        m_loss = Loss::NotReset;
        return kErrOutOfVideoMemory;
    }
    m_loss = Loss::None;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::Present()
{
    // The injected loss works once and takes effect in this very call. Until a Reset succeeds,
    // Present keeps failing, while Draw and Clear accept valid calls without drawing.
    if (m_host->faults.losePresent) {
        m_host->faults.losePresent = false;
        m_loss = Loss::Lost;
        m_lostTestsLeft = m_host->faults.lostTests;
    }
    // NotReset is reported as "lost" here too; TestCooperativeLevel is the call that tells the two
    // apart.
    if (m_loss != Loss::None)
        return kErrDeviceLost;
    if (m_inScene)
        return kErrInvalidCall;
    PixelStore& store = m_backBuffer->Store();
    PresentFrame frame{store.width, store.height, store.pitch, reinterpret_cast<const uint32_t*>(store.bytes.data())};
    // The frame holds a pointer, not pixels of its own. When it is turned to this vector, the
    // vector must live until the presenter has returned, which is why it is declared outside the
    // block that fills it.
    std::vector<uint32_t> opaque;
    if (store.format == PixelFormat::X8R8G8B8) {
        // The unused byte of the back buffer shows as opaque.
        opaque.resize(static_cast<size_t>(store.width) * store.height);
        for (uint32_t y = 0; y < store.height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(store.Row(y));
            for (uint32_t x = 0; x < store.width; ++x)
                opaque[static_cast<size_t>(y) * store.width + x] = row[x] | 0xFF000000u;
        }
        frame.pixels = opaque.data();
        // The copy has no gaps between its rows, so the pitch becomes four bytes per pixel,
        // whatever the store's own pitch was. At a width of 640 that is 2560.
        frame.pitch = static_cast<int32_t>(store.width * 4);
    }
    // Must come before the dump, which takes the picture from m_host->frames and would otherwise
    // see the frame before this one.
    m_host->frames.Store(frame);
    if (FrameDump* dump = FrameDump::FromSettings())
        dump->Presented(m_host->frames);
    if (m_host->presenter)
        m_host->presenter(frame);
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetDeviceCaps(DeviceCaps* caps)
{
    if (!caps)
        return kErrInvalidCall;
    *caps = m_caps;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetDisplayMode(DisplayMode* mode)
{
    if (!mode)
        return kErrInvalidCall;
    *mode = m_host->config.desktop;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::BeginScene()
{
    // Scenes do not nest. The flag has two users: Draw refuses to work while it is clear, Present
    // while it is set.
    if (m_inScene)
        return kErrInvalidCall;
    m_inScene = true;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::EndScene()
{
    if (!m_inScene)
        return kErrInvalidCall;
    m_inScene = false;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::Clear(uint32_t count, const DeviceRect* rects, uint32_t flags, uint32_t color, float z,
                                   uint32_t)
{
    if (!m_target)
        return kErrInvalidCall;
    if ((flags & (kClearZBuffer | kClearStencil)) && !m_depth)
        return kErrInvalidCall;
    if (flags & kClearStencil)
        return kErrInvalidCall; // the depth format has no stencil bits
    // Comes after the argument checks, so a lost device still reports wrong calls and lets correct
    // ones pass without effect. Draw keeps the same order.
    if (m_loss != Loss::None)
        return kDeviceOk;
    PixelStore& target = m_target->Store();
    DeviceRect full{0, 0, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)};
    // A null pointer or a count of zero both mean one pass over the whole target.
    uint32_t n = rects && count ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        DeviceRect r = rects && count ? rects[i] : full;
        // On a 640x480 target the rectangle (-10, 0, 700, 50) shrinks to (0, 0, 640, 50). One that
        // lies wholly outside, such as (650, 0, 700, 50), ends with left 650 and right 640 and is
        // skipped.
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, full.right);
        r.bottom = std::min(r.bottom, full.bottom);
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        if (flags & kClearTarget)
            raster::FillColor(target, r, color);
        if (flags & kClearZBuffer) {
            PixelStore& depth = m_depth->Store();
            DeviceRect d = r;
            // Clipped a second time, against the depth surface's own size, because r has only been
            // fitted to the colour target.
            d.right = std::min<int32_t>(d.right, static_cast<int32_t>(depth.width));
            d.bottom = std::min<int32_t>(d.bottom, static_cast<int32_t>(depth.height));
            if (d.left < d.right && d.top < d.bottom)
                raster::FillDepth(depth, d, z);
        }
    }
    return kDeviceOk;
}

// ---------------------------------------------------------------- resources

DeviceResult SoftwareDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                           PixelFormat format, MemoryPool pool, Texture** texture)
{
    if (!texture)
        return kErrInvalidCall;
    *texture = nullptr;
    // Unlike the injected reset failure this one is not cleared, so creation keeps failing until
    // the host's setting is changed.
    if (m_host->faults.textureResult != kDeviceOk)
        return m_host->faults.textureResult;
    if (!IsColorFormat(format) || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
        return kErrInvalidCall;
    if ((usage & kUsageRenderTarget) && pool != MemoryPool::Default)
        return kErrInvalidCall;
    if ((usage & kUsageDynamic) && pool == MemoryPool::Managed)
        return kErrInvalidCall;
    // Counts the levels down to 1x1. An 8x2 texture has 8x2, 4x1, 2x1 and 1x1, so chain is 4: the
    // shorter side stays at 1 while the longer one goes on halving. A request for 0 levels, or for
    // more than there are, gets the full chain.
    uint32_t chain = 1;
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++chain;
    if (levels == 0 || levels > chain)
        levels = chain;
    try {
        std::vector<std::shared_ptr<PixelStore>> stores;
        for (uint32_t i = 0, w = width, h = height; i < levels; ++i, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
            auto s = std::make_shared<PixelStore>();
            s->Allocate(w, h, format);
            stores.push_back(std::move(s));
        }
        *texture = new Texture(this, pool, usage, std::move(stores));
    } catch (const std::bad_alloc&) {
        // The caller's pointer is still null here, since it is set only after the texture has been
        // built, and the stores made so far are freed with the vector.
        return kErrOutOfVideoMemory;
    }
    return kDeviceOk;
}

DeviceResult SoftwareDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                                VertexBuffer** buffer)
{
    if (!buffer)
        return kErrInvalidCall;
    *buffer = nullptr;
    // The caller's pointer was set to null before these checks, so a refused call does not leave
    // an old value in it. The other create calls do the same.
    if (length == 0 || length > kMaxBufferBytes || pool == MemoryPool::SystemMem)
        return kErrInvalidCall;
    try {
        *buffer = new VertexBuffer(this, pool, length, usage, fvf);
    } catch (const std::bad_alloc&) {
        return kErrOutOfVideoMemory;
    }
    return kDeviceOk;
}

DeviceResult SoftwareDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                                               IndexBuffer** buffer)
{
    if (!buffer)
        return kErrInvalidCall;
    *buffer = nullptr;
    // Indices are 16 bits wide throughout: DrawIndexedPrimitive counts two bytes for each and
    // reads the buffer as uint16_t.
    if (format != PixelFormat::Index16 || length == 0 || length > kMaxBufferBytes || pool == MemoryPool::SystemMem)
        return kErrInvalidCall;
    try {
        *buffer = new IndexBuffer(this, pool, length, usage);
    } catch (const std::bad_alloc&) {
        return kErrOutOfVideoMemory;
    }
    return kDeviceOk;
}

DeviceResult SoftwareDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format,
                                                       uint32_t multiSample, Surface** surface)
{
    if (!surface)
        return kErrInvalidCall;
    *surface = nullptr;
    auto store = std::make_shared<PixelStore>();
    // Allocate stands last so that no store is made for a request that is refused anyway. The
    // surface goes into the default pool, so holding on to it blocks a Reset.
    if (format != PixelFormat::D16 || multiSample != 0 || !store->Allocate(width, height, format))
        return kErrInvalidCall;
    *surface = new Surface(this, MemoryPool::Default, kUsageDepthStencil, std::move(store));
    return kDeviceOk;
}

DeviceResult SoftwareDevice::CreateImageSurface(uint32_t width, uint32_t height, PixelFormat format, Surface** surface)
{
    if (!surface)
        return kErrInvalidCall;
    *surface = nullptr;
    auto store = std::make_shared<PixelStore>();
    // An image surface goes into system memory, so it does not stand in the way of a Reset. Its
    // usage of 0 means that SetRenderTarget will not take it, neither as target nor as depth.
    if (!IsColorFormat(format) || !store->Allocate(width, height, format))
        return kErrInvalidCall;
    *surface = new Surface(this, MemoryPool::SystemMem, 0, std::move(store));
    return kDeviceOk;
}

DeviceResult SoftwareDevice::CopyRects(Surface* source, const DeviceRect* rects, uint32_t count, Surface* dest,
                                       const DevicePoint* points)
{
    if (!source || !dest || source == dest)
        return kErrInvalidCall;
    PixelStore& s = source->Store();
    PixelStore& d = dest->Store();
    if (!IsColorFormat(s.format) || !IsColorFormat(d.format))
        return kErrInvalidCall;
    // The top byte of an X8R8G8B8 pixel carries no alpha, so a target that has alpha gets it
    // filled in: 0x00123456 arrives as 0xFF123456. In the other combinations the pixels are copied
    // unchanged.
    bool opaque = s.format == PixelFormat::X8R8G8B8 && d.format == PixelFormat::A8R8G8B8;
    DeviceRect whole{0, 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height)};
    uint32_t n = rects && count ? count : 1;
    for (uint32_t i = 0; i < n; ++i) {
        DeviceRect r = rects && count ? rects[i] : whole;
        // Without points a rectangle lands at its own coordinates in the destination. If points
        // are given there must be one for each rectangle; without rectangles, points[0] places the
        // whole source.
        DevicePoint at = points ? points[i] : DevicePoint{r.left, r.top};
        // Nothing is clipped or scaled: a rectangle that does not fit, or is empty, ends the call.
        // The test is made for one rectangle at a time, so those before the bad one have been
        // copied by then.
        if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom || r.left >= r.right ||
            r.top >= r.bottom || at.x < 0 || at.y < 0 ||
            at.x + (r.right - r.left) > static_cast<int32_t>(d.width) ||
            at.y + (r.bottom - r.top) > static_cast<int32_t>(d.height))
            return kErrInvalidCall;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            // Both addresses are looked up anew for each row, because the two stores may differ in
            // pitch.
            const uint32_t* from = reinterpret_cast<const uint32_t*>(s.Row(y)) + r.left;
            uint32_t* to = reinterpret_cast<uint32_t*>(d.Row(at.y + (y - r.top))) + at.x;
            for (int32_t x = 0; x < r.right - r.left; ++x)
                to[x] = opaque ? from[x] | 0xFF000000u : from[x];
        }
    }
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetBackBuffer(uint32_t index, Surface** surface)
{
    // There is one back buffer, whatever backBufferCount was asked for, so 0 is the only index
    // accepted.
    if (!surface || index != 0 || !m_backBuffer)
        return kErrInvalidCall;
    // The caller gets a reference of its own and has to release it. The same goes for the other
    // Get calls that hand out an object.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetRenderTarget(Surface* target, Surface* depth)
{
    if (target && !(target->Usage() & kUsageRenderTarget))
        return kErrInvalidCall;
    // The two nulls differ: a null target keeps the current one, a null depth unbinds the depth
    // surface. A new depth surface is measured against the target that will be in force after the
    // call, and must be at least as wide and as high.
    Surface* color = target ? target : m_target;
    if (depth) {
        if (!(depth->Usage() & kUsageDepthStencil) || !color ||
            depth->Store().width < color->Store().width || depth->Store().height < color->Store().height)
            return kErrInvalidCall;
    }
    Assign(m_target, color);
    Assign(m_depth, depth);
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetRenderTarget(Surface** target)
{
    if (!target || !m_target)
        return kErrInvalidCall;
    m_target->AddRef();
    *target = m_target;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetDepthStencilSurface(Surface** depth)
{
    if (!depth)
        return kErrInvalidCall;
    *depth = m_depth;
    // Having no depth surface is a normal state with its own answer, and the caller's pointer is
    // already null by then.
    if (!m_depth)
        return kErrNotAvailable;
    m_depth->AddRef();
    return kDeviceOk;
}

// ---------------------------------------------------------------- states

DeviceResult SoftwareDevice::SetRenderState(RenderState state, uint32_t value)
{
    uint32_t i = static_cast<uint32_t>(state);
    if (i >= kRenderStateCount)
        return kErrInvalidCall;
    // The value is stored as it comes; it gets its meaning when BuildPipeline or BuildTransform
    // reads it for a draw. The index is checked because it goes straight into the array.
    m_renderStates[i] = value;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetRenderState(RenderState state, uint32_t* value)
{
    uint32_t i = static_cast<uint32_t>(state);
    if (i >= kRenderStateCount || !value)
        return kErrInvalidCall;
    *value = m_renderStates[i];
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    uint32_t i = static_cast<uint32_t>(type);
    if (stage >= kTextureStageCount || i >= kTextureStageStateCount)
        return kErrInvalidCall;
    // Kept and handed back for each stage, although BuildPipeline reads the states of stage 0
    // alone.
    m_stageStates[stage][i] = value;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value)
{
    uint32_t i = static_cast<uint32_t>(type);
    if (stage >= kTextureStageCount || i >= kTextureStageStateCount || !value)
        return kErrInvalidCall;
    *value = m_stageStates[stage][i];
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetTexture(uint32_t stage, Texture* texture)
{
    // Null passes this test and unbinds the stage.
    if (stage >= kTextureStageCount || (texture && texture->GetPool() == MemoryPool::SystemMem))
        return kErrInvalidCall;
    Assign(m_textures[stage], texture);
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetTexture(uint32_t stage, Texture** texture)
{
    if (stage >= kTextureStageCount || !texture)
        return kErrInvalidCall;
    *texture = m_textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetVertexShader(uint32_t fvf)
{
    // The layout is decoded only to see whether the format is usable, so that a bad one is refused
    // here and the old format stays. Draw decodes it again for its own use.
    raster::VertexLayout layout;
    if (!raster::DecodeFvf(fvf, &layout))
        return kErrInvalidCall;
    m_fvf = fvf;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetVertexShader(uint32_t* fvf)
{
    if (!fvf)
        return kErrInvalidCall;
    *fvf = m_fvf;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    if (stream != 0)
        return kErrInvalidCall;
    // The stride is not checked against the vertex format, since the format may still be set
    // afterwards; Draw compares the two.
    Assign(m_stream, buffer);
    m_stride = stride;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride)
{
    if (stream != 0 || !buffer || !stride)
        return kErrInvalidCall;
    *buffer = m_stream;
    if (m_stream)
        m_stream->AddRef();
    *stride = m_stride;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex)
{
    Assign(m_indices, buffer);
    // Added to each index of an indexed draw. DrawPrimitive ignores it.
    m_baseVertex = baseVertexIndex;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex)
{
    if (!buffer || !baseVertexIndex)
        return kErrInvalidCall;
    *buffer = m_indices;
    if (m_indices)
        m_indices->AddRef();
    *baseVertexIndex = m_baseVertex;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetTransform(TransformType type, const Matrix4* matrix)
{
    if (!matrix)
        return kErrInvalidCall;
    // The matrices are stored apart and multiplied in BuildTransform, so they may be set in any
    // order before a draw.
    switch (type) {
    case TransformType::World: m_world = *matrix; return kDeviceOk;
    case TransformType::View: m_view = *matrix; return kDeviceOk;
    case TransformType::Projection: m_projection = *matrix; return kDeviceOk;
    }
    return kErrInvalidCall;
}

DeviceResult SoftwareDevice::GetTransform(TransformType type, Matrix4* matrix)
{
    if (!matrix)
        return kErrInvalidCall;
    switch (type) {
    case TransformType::World: *matrix = m_world; return kDeviceOk;
    case TransformType::View: *matrix = m_view; return kDeviceOk;
    case TransformType::Projection: *matrix = m_projection; return kDeviceOk;
    }
    return kErrInvalidCall;
}

DeviceResult SoftwareDevice::SetLight(uint32_t index, const DeviceLight* light)
{
    if (!light)
        return kErrInvalidCall;
    // Replaces the light's values only. Whether it is on is kept in m_lightOn and does not change.
    m_lights[index] = *light;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::LightEnable(uint32_t index, bool enable)
{
    // An index that was never set gets a directional light with built-in values, so that
    // BuildTransform finds an entry for it.
    if (enable && m_lights.find(index) == m_lights.end())
        m_lights[index] = DeviceLight{LightType::Directional, {1, 1, 1, 0}, {}, {}, {}, {0, 0, 1}};
    if (enable) {
        // The light itself is left out of the count. With eight lights on, switching on one of
        // those eight again counts 7 others and passes; a ninth counts 8 and is refused.
        size_t on = 0;
        for (const auto& [i, lit] : m_lightOn)
            on += lit && i != index ? 1 : 0;
        if (on >= kMaxLights)
            return kErrInvalidCall;
    }
    m_lightOn[index] = enable;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::SetMaterial(const DeviceMaterial* material)
{
    if (!material)
        return kErrInvalidCall;
    m_material = *material;
    return kDeviceOk;
}

DeviceResult SoftwareDevice::GetMaterial(DeviceMaterial* material)
{
    if (!material)
        return kErrInvalidCall;
    *material = m_material;
    return kDeviceOk;
}

// ---------------------------------------------------------------- drawing

raster::Pipeline SoftwareDevice::BuildPipeline(raster::Target* target)
{
    // The result and the target hold pointers into the bound surfaces and texture, so they are
    // good for the current draw only, while the bindings stand. m_target must not be null, which
    // Draw has checked.
    auto rs = [this](RenderState s) { return m_renderStates[static_cast<uint32_t>(s)]; };
    auto ts = [this](TextureStageState s) { return m_stageStates[0][static_cast<uint32_t>(s)]; };
    raster::Pipeline p;
    target->color = &m_target->Store();
    target->depth = nullptr;
    if (m_depth) {
        PixelStore& d = m_depth->Store();
        // A depth surface smaller than the target in either direction is left out, since some
        // pixels would have no depth value. Depth testing and writing then go off below.
        if (d.width >= target->color->width && d.height >= target->color->height)
            target->depth = &d;
    }
    // Draws sample level 0, the largest; further levels of the texture are not passed on.
    p.texture = m_textures[0] ? m_textures[0]->Level(0).get() : nullptr;
    p.magFilter = ts(TextureStageState::MagFilter);
    p.minFilter = ts(TextureStageState::MinFilter);
    // Anything other than clamp counts as wrap, so the raster code has just two modes to deal
    // with.
    p.addressU = ts(TextureStageState::AddressU) == kAddressClamp ? kAddressClamp : kAddressWrap;
    p.addressV = ts(TextureStageState::AddressV) == kAddressClamp ? kAddressClamp : kAddressWrap;
    p.colorOp = ts(TextureStageState::ColorOp);
    p.colorArg1 = ts(TextureStageState::ColorArg1);
    p.colorArg2 = ts(TextureStageState::ColorArg2);
    p.alphaOp = ts(TextureStageState::AlphaOp);
    p.alphaArg1 = ts(TextureStageState::AlphaArg1);
    p.alphaArg2 = ts(TextureStageState::AlphaArg2);
    p.textureFactor = rs(RenderState::TextureFactor);
    p.alphaTest = rs(RenderState::AlphaTestEnable) != 0;
    p.alphaFunc = rs(RenderState::AlphaFunc);
    p.alphaRef = rs(RenderState::AlphaRef) & 0xFF;
    // Needs a usable depth surface as well as the state. Depth writing depends on testing: with
    // ZEnable at 0 nothing is written, even while ZWriteEnable is 1.
    p.depthTest = rs(RenderState::ZEnable) != 0 && target->depth;
    p.depthWrite = p.depthTest && rs(RenderState::ZWriteEnable) != 0;
    p.depthFunc = rs(RenderState::ZFunc);
    p.blend = rs(RenderState::AlphaBlendEnable) != 0;
    p.srcBlend = rs(RenderState::SrcBlend);
    p.destBlend = rs(RenderState::DestBlend);
    p.cullMode = rs(RenderState::CullMode);
    p.fastPaths = m_host->fastPaths;
    p.kernels = &raster::BestKernels();
    return p;
}

raster::TransformState SoftwareDevice::BuildTransform() const
{
    raster::TransformState s;
    s.world = m_world;
    // Multiplied in the order world, view, projection. Matrix products depend on their order, so
    // the factors cannot be swapped.
    s.worldViewProjection = raster::Multiply(raster::Multiply(m_world, m_view), m_projection);
    s.lighting = m_renderStates[static_cast<uint32_t>(RenderState::Lighting)] != 0;
    // m_lightOn keeps entries for lights that were switched off again, hence the test. The map is
    // sorted, so lights are passed on by rising index, whatever order they were enabled in.
    for (const auto& [index, on] : m_lightOn)
        if (on)
            s.lights.push_back({m_lights.at(index)});
    s.material = m_material;
    s.ambient = m_renderStates[static_cast<uint32_t>(RenderState::Ambient)];
    // The viewport is the whole of the current target, so binding a target of another size changes
    // the projection to the screen with it.
    s.viewportWidth = static_cast<float>(m_target->Store().width);
    s.viewportHeight = static_cast<float>(m_target->Store().height);
    return s;
}

static uint32_t VertexCountOf(PrimitiveType type, uint32_t primitives)
{
    // Four lines need 8 vertices and four separate triangles 12, but a fan of four needs just 6,
    // because each triangle after the first adds one vertex. The 0 marks types that this device
    // does not draw.
    switch (type) {
    case PrimitiveType::LineList: return primitives * 2;
    case PrimitiveType::TriangleList: return primitives * 3;
    case PrimitiveType::TriangleFan: return primitives + 2;
    default: return 0;
    }
}

DeviceResult SoftwareDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    // Base 0 is passed because m_baseVertex belongs to indexed draws.
    return Draw(type, nullptr, startVertex, primitiveCount, 0);
}

// The range of vertices that the caller announces is not used; Draw checks each index against the
// buffer itself.
DeviceResult SoftwareDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t, uint32_t, uint32_t startIndex,
                                                  uint32_t primitiveCount)
{
    if (!m_indices)
        return kErrInvalidCall;
    uint64_t count = VertexCountOf(type, primitiveCount);
    // The start index is widened first, so that adding to a very large one cannot wrap round. Each
    // index takes two bytes: four triangles from index 6 on read up to index 18, which needs (6 +
    // 12) * 2 = 36 bytes.
    if ((static_cast<uint64_t>(startIndex) + count) * 2 > m_indices->Length())
        return kErrInvalidCall;
    return Draw(type, reinterpret_cast<const uint16_t*>(m_indices->Data()) + startIndex, 0, primitiveCount,
                m_baseVertex);
}

// indices null: vertices first, first + 1, ...; else vertex = base + indices[i].
DeviceResult SoftwareDevice::Draw(PrimitiveType type, const uint16_t* indices, uint32_t first, uint32_t primitiveCount,
                                  uint32_t baseVertex)
{
    raster::VertexLayout layout;
    // DecodeFvf fills the layout in passing, so it has to stand before the comparison with
    // layout.size. A stride larger than the vertex is accepted, and the bytes between vertices are
    // passed over.
    if (!m_inScene || !m_stream || !m_target || !raster::DecodeFvf(m_fvf, &layout) || m_stride < layout.size)
        return kErrInvalidCall;
    uint32_t count = VertexCountOf(type, primitiveCount);
    // A count of 0 is either a list with no primitives, which is a valid draw of nothing, or a
    // type that is not supported. The primitive count tells them apart.
    if (count == 0)
        return primitiveCount == 0 ? kDeviceOk : kErrInvalidCall;
    // Counts whole vertices: 100 bytes at a stride of 32 hold 3, and the last 4 bytes are out of
    // reach.
    uint64_t available = m_stream->Length() / m_stride;
    // Every vertex the draw reads must lie in the buffer.
    if (indices) {
        // The sum is made in 64 bits, so a large base cannot wrap round into the valid range. Base
        // 10 and index 5 name vertex 15 and need at least 16 vertices.
        for (uint32_t i = 0; i < count; ++i)
            if (static_cast<uint64_t>(baseVertex) + indices[i] >= available)
                return kErrInvalidCall;
    } else if (static_cast<uint64_t>(first) + count > available) {
        return kErrInvalidCall;
    }
    if (m_loss != Loss::None)
        return kDeviceOk;

    raster::Target target;
    raster::Pipeline pipeline = BuildPipeline(&target);
    raster::TransformState transform;
    // Vertices that are already in screen space need no matrices or lights. On that path transform
    // keeps its defaults and is not read.
    if (!layout.transformed)
        transform = BuildTransform();
    // Filtered rectangles read edge texels from a padded copy; worth making
    // for small textures drawn many times.
    const PixelStore* tex = pipeline.texture;
    uint64_t texels = tex ? static_cast<uint64_t>(tex->width) * tex->height : 0;
    // PadRows stands last, so the copy is made only when all the cheaper tests agree. If it
    // declines, the draw goes on without a padded texture. The copy is finished before any band
    // starts, and the bands share it.
    if (pipeline.fastPaths && layout.transformed && tex && primitiveCount >= kPaddedPrimitives &&
        texels <= kPaddedTexels && texels <= primitiveCount * kPaddedTexelsPerPrimitive &&
        (pipeline.magFilter == kFilterLinear || pipeline.minFilter == kFilterLinear) &&
        raster::PadRows(*tex, pipeline.addressU, &m_padded))
        pipeline.padded = &m_padded;
    const uint8_t* data = m_stream->Data();
    // Turns a position in the draw into a vertex number. With base 100 and indices[2] = 7 position
    // 2 is vertex 107; without indices and with first = 100 it is 102. The checks above have made
    // sure that the result lies below available for each position under count.
    auto slot = [&](uint32_t i) -> uint32_t { return indices ? baseVertex + indices[i] : first + i; };

    // Vertices are read (and transformed) once each, before any drawing.
    m_done.assign(available, 0);
    // Sized for the whole stream because the vertex number is the index. Vertices that this draw
    // does not use may still hold values from an earlier one, but are not read.
    if (layout.transformed)
        m_screen.resize(available);
    else
        m_clip.resize(available);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t vertex = slot(i);
        // Indexed draws often name a vertex more than once: two triangles that share an edge have
        // six indices but four vertices, so two of the six turns end here.
        if (!m_done[vertex]) {
            m_done[vertex] = 1;
            const uint8_t* v = data + static_cast<size_t>(vertex) * m_stride;
            if (layout.transformed)
                m_screen[vertex] = raster::ReadTransformed(v, layout);
            else
                m_clip[vertex] = raster::TransformVertex(v, layout, transform);
        }
    }

    // Draws all the primitives in order, limited to the rows of one band. Several threads may run
    // it at once, so it only reads the shared vertices and pipeline, and gets its one writable
    // vector as a parameter.
    auto drawBand = [&](const raster::Target& band, std::vector<raster::ClipVertex>& polygon) {
        auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (layout.transformed) {
                raster::DrawTriangle(pipeline, band, m_screen[a], m_screen[b], m_screen[c]);
                return;
            }
            const raster::ClipVertex &ca = m_clip[a], &cb = m_clip[b], &cc = m_clip[c];
            // With all three corners inside the depth range there is nothing to clip, and the
            // triangle can be projected directly. Each band repeats this test and the projection
            // for itself.
            if (raster::InsideDepthRange(ca) && raster::InsideDepthRange(cb) && raster::InsideDepthRange(cc)) {
                raster::DrawTriangle(pipeline, band, raster::Project(ca, transform), raster::Project(cb, transform),
                                     raster::Project(cc, transform));
                return;
            }
            raster::ClipTriangle(ca, cb, cc, &polygon);
            // The clipped polygon is drawn as a fan around corner 0: four corners give the
            // triangles (0, 1, 2) and (0, 2, 3). With fewer than three corners nothing is left to
            // draw.
            for (size_t i = 2; i < polygon.size(); ++i)
                raster::DrawTriangle(pipeline, band, raster::Project(polygon[0], transform),
                                     raster::Project(polygon[i - 1], transform), raster::Project(polygon[i], transform));
        };
        switch (type) {
        case PrimitiveType::TriangleList:
            for (uint32_t t = 0; t < primitiveCount; ++t) {
                uint32_t a = slot(3 * t), b = slot(3 * t + 1), c = slot(3 * t + 2);
                // Two triangles (a, b, c), (a, c, d) may form a rectangle.
                if (layout.transformed && t + 1 < primitiveCount && slot(3 * t + 3) == a && slot(3 * t + 4) == c &&
                    raster::DrawRectangle(pipeline, band, m_screen[a], m_screen[b], m_screen[c],
                                          m_screen[slot(3 * t + 5)])) {
                    // Skips the second triangle, which the rectangle has covered. For the vertices
                    // 0 1 2 0 2 3, t = 0 finds 0 again at position 3 and 2 at position 4, and
                    // takes 3 as the fourth corner. If DrawRectangle declines, this triangle is
                    // drawn alone and the next gets its own turn.
                    ++t;
                    continue;
                }
                triangle(a, b, c);
            }
            break;
        case PrimitiveType::TriangleFan:
            // Each triangle joins the first vertex to two neighbours: t = 2 takes the positions 0,
            // 3 and 4.
            for (uint32_t t = 0; t < primitiveCount; ++t)
                triangle(slot(0), slot(t + 1), slot(t + 2));
            break;
        default:
            // Only line lists get here, since VertexCountOf gives 0 for the types without a case
            // of their own and the draw has then already returned.
            for (uint32_t l = 0; l < primitiveCount; ++l) {
                uint32_t a = slot(2 * l), b = slot(2 * l + 1);
                if (layout.transformed) {
                    raster::DrawLine(pipeline, band, m_screen[a], m_screen[b]);
                } else if (raster::InsideDepthRange(m_clip[a]) && raster::InsideDepthRange(m_clip[b])) {
                    raster::DrawLine(pipeline, band, raster::Project(m_clip[a], transform),
                                     raster::Project(m_clip[b], transform));
                }
            }
            break;
        }
    };

    // Large draws split the target's rows between the device's threads.
    uint32_t height = target.color->height;
    uint32_t threads = m_host->threads;
    // Bands must have at least 16 rows on average, or the draw stays on one thread: with 4 threads
    // a target is split from 64 rows up.
    if (threads > 1 && primitiveCount >= kThreadedPrimitives && height >= 16 * threads) {
        // The threads are kept from one draw to the next and made anew only if the host's number
        // has changed. Bands includes the caller's thread, so it compares directly with threads.
        if (!m_workers || m_workers->Bands() != threads)
            m_workers = std::make_unique<raster::RowWorkers>(threads);
        // Must be done before Run, because resizing could move the vectors while the bands are
        // using them.
        m_bandPolygons.resize(threads);
        // The job may refer to the locals of this call, because Run returns only after the last
        // band is done.
        m_workers->Run([&](uint32_t band) {
            raster::Target part = target;
            // The same formula gives the end of one band and the start of the next, so no row is
            // lost to rounding. With 100 rows and 3 threads the limits are 0, 33, 66 and 100.
            part.rowBegin = static_cast<int32_t>(height * band / threads);
            part.rowEnd = static_cast<int32_t>(height * (band + 1) / threads);
            drawBand(part, m_bandPolygons[band]);
        });
    } else {
        drawBand(target, m_polygon);
    }
    return kDeviceOk;
}

} // namespace

// ---------------------------------------------------------------- the adapter

uint32_t DefaultDeviceThreads()
{
    constexpr uint32_t kMaxThreads = 16;
    std::string setting = GetSetting("TOLV_DEVICE_THREADS");
    if (!setting.empty()) {
        // Text that is not a number reads as 0, which the clamp raises to 1, a device without
        // worker threads; 40 is cut to 16.
        unsigned long n = std::strtoul(setting.c_str(), nullptr, 10);
        return static_cast<uint32_t>(std::clamp<unsigned long>(n, 1, kMaxThreads));
    }
    // hardware_concurrency may return 0 if the number is not known, and the lower limit turns that
    // into 1. Going beyond 4 threads takes the setting.
    return std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Each device of this factory gets the same host, so they share its configuration, injected faults
// and stored frames.
SoftwareDeviceFactory::SoftwareDeviceFactory(SoftwareAdapterConfig config) : m_host(std::make_shared<SoftwareHost>())
{
    m_host->config = config;
}

DeviceResult SoftwareDeviceFactory::GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier)
{
    if (adapter != 0 || !identifier)
        return kErrInvalidCall;
    *identifier = AdapterIdentifier{};
    // sizeof counts the closing zero of each array, so both strings arrive complete.
    std::memcpy(identifier->driver, kAdapterDriver, sizeof kAdapterDriver);
    std::memcpy(identifier->description, kAdapterDescription, sizeof kAdapterDescription);
    identifier->vendorId = 0x7010;
    identifier->deviceId = 0x0001;
    static const uint8_t kGuid[16] = {0x74, 0x6F, 0x6C, 0x76, 0x2D, 0x73, 0x6F, 0x66,
                                      0x74, 0x2D, 0x72, 0x61, 0x73, 0x74, 0x65, 0x72};
    std::memcpy(identifier->deviceIdentifier, kGuid, sizeof kGuid);
    return kDeviceOk;
}

DeviceResult SoftwareDeviceFactory::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode)
{
    if (adapter != 0 || !mode)
        return kErrInvalidCall;
    *mode = m_host->config.desktop;
    return kDeviceOk;
}

DeviceResult SoftwareDeviceFactory::GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps* caps)
{
    if (adapter != 0 || !caps)
        return kErrInvalidCall;
    if (type != DeviceType::Hal)
        return kErrNotAvailable;
    DeviceCaps c;
    c.deviceType = DeviceType::Hal;
    c.adapterOrdinal = 0;
    c.maxTextureWidth = c.maxTextureHeight = kMaxTextureSize;
    // Colour cursors are shown by the window system over the presented frame.
    c.cursorCaps = kCursorCapsColor;
    c.maxActiveLights = kMaxLights;
    c.maxPrimitiveCount = 0xFFFFF;
    // The largest number a 16-bit index can hold.
    c.maxVertexIndex = 0xFFFF;
    // One stream and one stage are what the device works with: SetStreamSource accepts stream 0
    // alone, and BuildPipeline reads stage 0.
    c.maxStreams = 1;
    c.maxTextureBlendStages = 1;
    c.maxSimultaneousTextures = 1;
    *caps = c;
    return kDeviceOk;
}

DeviceResult SoftwareDeviceFactory::CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                                      uint32_t usage, PixelFormat checkFormat)
{
    if (adapter != 0 || type != DeviceType::Hal)
        return kErrInvalidCall;
    if (!IsColorFormat(adapterFormat))
        return kErrNotAvailable;
    // Depth use is settled here, with D16 as the only choice. Any other use is a question of
    // colour formats. Both answers agree with what the create calls accept.
    if (usage & kUsageDepthStencil)
        return checkFormat == PixelFormat::D16 ? kDeviceOk : kErrNotAvailable;
    return IsColorFormat(checkFormat) ? kDeviceOk : kErrNotAvailable;
}

DeviceResult SoftwareDeviceFactory::CreateDevice(uint32_t adapter, DeviceType type, void*, uint32_t,
                                                 PresentParameters* parameters, Device** device)
{
    if (!device)
        return kErrInvalidCall;
    *device = nullptr;
    if (adapter != 0 || type != DeviceType::Hal || !parameters)
        return kErrInvalidCall;
    DeviceCaps caps;
    // The result can go unchecked, because adapter 0, this type and a pointer that is not null
    // meet all the conditions of that method.
    GetDeviceCaps(0, DeviceType::Hal, &caps);
    auto* d = new SoftwareDevice(m_host, caps);
    if (!d->Init(parameters)) {
        // Init may have made the back buffer before it failed. Release lets go of such surfaces
        // first, and the device then deletes itself.
        d->Release();
        return kErrInvalidCall;
    }
    *device = d;
    return kDeviceOk;
}

} // namespace platform

/*
 * Defines the numbers, flags and plain records that callers and the device exchange. Scoped enums
 * hold single choices, while the usage, lock, clear and vertex format enums are unscoped so that
 * their bits can be combined in a uint32_t. The values are part of the interface and have gaps, so
 * a new entry needs its explicit number. The records start from defaults and own nothing they
 * point to.
 */
#pragma once
// Values and records of the 2D device. The numbers are the classic fixed-
// function ones so that recorded call logs read like the usual device traces.
#include <cstdint>

namespace platform {

using DeviceResult = int32_t;

constexpr DeviceResult kDeviceOk = 0;
// Sets the code in the low 16 bits under a fixed upper half: 2156 is 0x86C, so kErrInvalidCall is
// 0x8876086C. The top bit is set, which makes these results negative, while kDeviceOk is 0.
constexpr DeviceResult MakeDeviceError(uint32_t code) { return static_cast<DeviceResult>(0x88760000u | code); }
constexpr DeviceResult kErrOutOfVideoMemory = MakeDeviceError(380);
constexpr DeviceResult kErrWrongTextureFormat = MakeDeviceError(2072);
constexpr DeviceResult kErrDriverInternalError = MakeDeviceError(2087);
constexpr DeviceResult kErrDeviceLost = MakeDeviceError(2152);
constexpr DeviceResult kErrDeviceNotReset = MakeDeviceError(2153);
constexpr DeviceResult kErrNotAvailable = MakeDeviceError(2154);
constexpr DeviceResult kErrInvalidCall = MakeDeviceError(2156);
// Written out in full because its upper half is 0x8007, which MakeDeviceError cannot produce.
constexpr DeviceResult kErrOutOfMemory = static_cast<DeviceResult>(0x8007000Eu);

enum class PixelFormat : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    // Same 4-byte pixel size as A8R8G8B8, but PixelStore::HasAlpha is false for it.
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    D16 = 80,
    Index16 = 101,
};

enum class MemoryPool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

// These bits also decide locking: Surface::LockRect refuses render targets and depth surfaces, and
// Texture::LockRect refuses a Default-pool texture without kUsageDynamic.
enum DeviceUsage : uint32_t {
    kUsageRenderTarget = 0x1,
    kUsageDepthStencil = 0x2,
    kUsageWriteOnly = 0x8,
    kUsageDynamic = 0x200,
};

// The Lock and LockRect methods in DeviceObjects.cpp accept these but do not read them: the caller
// gets the same pointer with or without a flag.
enum LockFlags : uint32_t {
    kLockReadOnly = 0x10,
    kLockNoOverwrite = 0x1000,
    kLockDiscard = 0x2000,
};

enum ClearFlags : uint32_t { kClearTarget = 0x1, kClearZBuffer = 0x2, kClearStencil = 0x4 };

enum class DeviceType : uint32_t { Hal = 1, Reference = 2, Software = 3 };

enum VertexProcessing : uint32_t {
    kSoftwareVertexProcessing = 0x20,
    kHardwareVertexProcessing = 0x40,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Flexible vertex format bits.
enum VertexFormatBits : uint32_t {
    kFvfXyz = 0x2,
    kFvfXyzRhw = 0x4,
    // Mask first and then compare, as the position kind is a value within these bits: 0x144 & 0xE
    // is 4, which is kFvfXyzRhw.
    kFvfPositionMask = 0xE,
    kFvfNormal = 0x10,
    kFvfDiffuse = 0x40,
    kFvfSpecular = 0x80,
    kFvfTex1 = 0x100,
    // Holds a count, not separate flags: (0x144 & 0xF00) >> 8 gives 1 set of texture coordinates.
    kFvfTexCountMask = 0xF00,
};

enum class RenderState : uint32_t {
    ZEnable = 7,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    TextureFactor = 60,
    Lighting = 137,
    Ambient = 139,
};
// Above the highest state listed, 139, so a table of this size can be indexed by the state number
// itself, gaps included.
constexpr uint32_t kRenderStateCount = 256;

enum class TextureStageState : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    AddressU = 13,
    AddressV = 14,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
};
// Leaves room for direct indexing too, as the highest number listed is 18.
constexpr uint32_t kTextureStageStateCount = 64;
constexpr uint32_t kTextureStageCount = 8;

// The value minus 1 is a set of accepted outcomes: 1 for less, 2 for equal, 4 for greater.
// kCmpLessEqual is 4, and 4 - 1 = 3 = 1 + 2; kCmpNotEqual is 6, and 6 - 1 = 5 = 1 + 4.
enum CompareFunc : uint32_t {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};

// The usual transparency pairs kBlendSrcAlpha for the source with kBlendInvSrcAlpha for the
// target: alpha 0.25 gives a quarter of the source plus three quarters of the target.
enum BlendFactor : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
};

enum CullMode : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };

enum TextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
};

enum TextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
};

enum TextureFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };
enum TextureAddress : uint32_t { kAddressWrap = 1, kAddressClamp = 3 };

enum class TransformType : uint32_t { View = 2, Projection = 3, World = 256 };

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

// Right and bottom are exclusive. The default is empty, which LockRect refuses; pass a null
// rectangle to lock the whole image.
struct DeviceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DevicePoint {
    int32_t x = 0, y = 0;
};

// Row-major, row vector times matrix (translation in the last row).
struct Matrix4 {
    // Starts as the identity. With 10, 20, 30, 1 in the last row, the point (1, 2, 3) moves to
    // (11, 22, 33).
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct DeviceLight {
    LightType type = LightType::Point;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct DeviceMaterial {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct LockedRect {
    // The byte step from one row to the next in the whole image, even when the locked rectangle is
    // narrower.
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    PixelFormat format = PixelFormat::Unknown;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Default;
    // Bytes of the whole image: 64 x 32 pixels of A8R8G8B8 give 8192.
    uint32_t size = 0;
    uint32_t width = 0, height = 0;
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    PixelFormat format = PixelFormat::Unknown;
};

enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3 };

// The defaults ask for a windowed run with one back buffer and no automatic depth surface. Sizes
// of 0 and the Unknown format are not usable as they stand, since PixelStore::Allocate refuses
// them.
struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    void* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    PixelFormat autoDepthStencilFormat = PixelFormat::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = 0;
};

// Capability bits the engine reads.
enum DevCaps : uint32_t { kDevCapsHwTransformAndLight = 0x10000 };
enum TextureCaps : uint32_t { kTextureCapsPow2 = 0x2, kTextureCapsSquareOnly = 0x20 };
enum CursorCaps : uint32_t { kCursorCapsColor = 0x1, kCursorCapsLowRes = 0x2 };

// Starts with no capability bits and limits of 0, so whatever is not filled in reads as
// unsupported.
struct DeviceCaps {
    DeviceType deviceType = DeviceType::Hal;
    uint32_t adapterOrdinal = 0;
    uint32_t cursorCaps = 0;
    uint32_t devCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxPrimitiveCount = 0, maxVertexIndex = 0;
    uint32_t maxStreams = 0;
    uint32_t maxTextureBlendStages = 0, maxSimultaneousTextures = 0;
};

struct AdapterIdentifier {
    // Zero-filled, so both texts start empty; a text may take at most 511 bytes to leave room for
    // its closing null.
    char driver[512] = {};
    char description[512] = {};
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    uint8_t deviceIdentifier[16] = {};
    uint32_t whqlLevel = 0;
};

} // namespace platform

#pragma once
// The rasterizer behind the software device: screen-space triangles,
// axis-aligned rectangles and lines, shaded by the stage-0 texture stage
// and written through the alpha test, the depth test and the blender.
// Pixel centres sit on integer coordinates; triangles follow the top-left
// fill rule, so triangles sharing an edge never cover a pixel twice.
#include "platform/device/DeviceObjects.h"
#include "platform/device/SpanKernels.h"

#include <cstdint>

namespace platform::raster {

// Everything a draw needs, read from the device's states once per draw.
struct Pipeline {
    const PixelStore* texture = nullptr;
    // The texture with one more texel at each end of every row (PadRows), so
    // that filtered spans reach the edge texels without per-pixel addressing.
    // Optional: null draws the same pixels more slowly.
    const PixelStore* padded = nullptr;
    uint32_t magFilter = kFilterPoint, minFilter = kFilterPoint;
    uint32_t addressU = kAddressWrap, addressV = kAddressWrap;
    uint32_t colorOp = kTopModulate, colorArg1 = kTaTexture, colorArg2 = kTaCurrent;
    uint32_t alphaOp = kTopSelectArg1, alphaArg1 = kTaTexture, alphaArg2 = kTaCurrent;
    uint32_t textureFactor = 0xFFFFFFFF;
    bool alphaTest = false;
    uint32_t alphaFunc = kCmpAlways, alphaRef = 0;
    bool depthTest = false, depthWrite = false;
    uint32_t depthFunc = kCmpLessEqual;
    bool blend = false;
    uint32_t srcBlend = kBlendOne, destBlend = kBlendZero;
    uint32_t cullMode = kCullCcw;
    // Off: every pixel goes through the general path (tests compare both).
    bool fastPaths = true;
    const SpanKernels* kernels = nullptr;
};

struct Target {
    PixelStore* color = nullptr;
    PixelStore* depth = nullptr;
    // The band of rows this draw may touch.
    int32_t rowBegin = 0, rowEnd = INT32_MAX;
};

// A vertex in screen space: pixels, depth 0..1, reciprocal w, colour, texture coordinates.
struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0xFFFFFFFF;
    float u = 0, v = 0;
};

void DrawTriangle(const Pipeline& pipeline, const Target& target, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c);
// Two triangles (a, b, c) and (a, c, d) that form an axis-aligned rectangle
// with texture coordinates along its sides: drawn row by row through the fast
// paths. False (nothing drawn) when the quad is not such a rectangle.
bool DrawRectangle(const Pipeline& pipeline, const Target& target, const ScreenVertex& a, const ScreenVertex& b,
                   const ScreenVertex& c, const ScreenVertex& d);
// One pixel wide; the last pixel is left out so that joined lines do not overlap.
void DrawLine(const Pipeline& pipeline, const Target& target, const ScreenVertex& a, const ScreenVertex& b);

// Fills with the clear colour or depth within the rectangle (already clipped).
void FillColor(PixelStore& store, const DeviceRect& rect, uint32_t color);
void FillDepth(PixelStore& store, const DeviceRect& rect, float z);

uint16_t DepthToUnits(float z);

// Copies texture into out with each row widened by the texel the U address
// mode gives at -1 before it and the one at width after it. False (out
// unusable) for textures that are not 32-bit or too wide to pad.
bool PadRows(const PixelStore& texture, uint32_t addressU, PixelStore* out);

} // namespace platform::raster

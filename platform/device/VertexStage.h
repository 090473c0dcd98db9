#pragma once
// Vertex work of the software device: reading flexible-format vertices, the
// fixed-function transform and lighting, clipping against the near and far
// planes and the viewport mapping (pixel centres on integer coordinates).
#include "platform/device/Raster.h"

#include <cstdint>
#include <vector>

namespace platform::raster {

struct VertexLayout {
    uint32_t fvf = 0;
    uint32_t size = 0;
    bool transformed = false; // positions carry rhw and are already in pixels
    int normal = -1, diffuse = -1, tex = -1;
};

// False for formats the device does not draw.
bool DecodeFvf(uint32_t fvf, VertexLayout* layout);

struct ActiveLight {
    DeviceLight light;
};

struct TransformState {
    Matrix4 world, worldViewProjection;
    bool lighting = false;
    std::vector<ActiveLight> lights;
    DeviceMaterial material;
    uint32_t ambient = 0;
    float viewportWidth = 0, viewportHeight = 0;
};

// A vertex in clip space; colour channels 0..255 so clipping can blend them.
struct ClipVertex {
    float x = 0, y = 0, z = 0, w = 1;
    float b = 255, g = 255, r = 255, a = 255;
    float u = 0, v = 0;
};

ScreenVertex ReadTransformed(const uint8_t* vertex, const VertexLayout& layout);
ClipVertex TransformVertex(const uint8_t* vertex, const VertexLayout& layout, const TransformState& state);
bool InsideDepthRange(const ClipVertex& v);
ScreenVertex Project(const ClipVertex& v, const TransformState& state);
// The polygon left of the triangle between the near (z = 0) and far (z = w) planes.
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::vector<ClipVertex>* polygon);

Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

} // namespace platform::raster

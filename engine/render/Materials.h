#pragma once
// The material word: the low 16 bits pick one of six device-state setups,
// the high bits add the 2D depth mask and batching flags. The state helpers
// all go through the render-state cache.
#include <cstdint>

namespace TolvEngine {

class IRenderManagerContext;

enum MaterialWord : uint32_t {
    eMaterialNoBlend = 0,
    eMaterialAlpha = 1,
    eMaterialAdditive = 2,
    eMaterialNoTexture = 3,
    eMaterialMaskLayer = 4,
    eMaterialDebug = 5,
    eMaterialCount = 6,
    eMaterialCanvas = 0x10,
    eMaterialMaskedIn = 0x10000,
    eMaterialMaskClear = 0x20000,
    eMaterialMaskedOut = 0x40000,
    eMaterialNoAutoInherit = 0x80000,
};

constexpr uint32_t kMaterialIndexMask = 0xFFFF;
// Mask-layer and debug quads lie in front of ordinary ones.
constexpr float kQuadDepth = 0.51f;
constexpr float kMaskDepth = 0.4f;
constexpr uint32_t kDebugTextureFactor = 0x20FFFFFF;

// Bit 2 of the word: the material draws at the mask depth.
inline float MaterialDepth(uint32_t material) { return (material & 0x4) ? kMaskDepth : kQuadDepth; }

void SetAlphaStates(IRenderManagerContext& context, bool alphaTest, bool alphaBlend);
void SetBlendFunc(IRenderManagerContext& context, uint32_t source, uint32_t destination);
// Second arguments are always the vertex colour.
void SetTextureOps(IRenderManagerContext& context, uint32_t colorOp, uint32_t colorArg1, uint32_t alphaOp,
                   uint32_t alphaArg1);
void SetTextureFilter(IRenderManagerContext& context, uint32_t filter);
void SetDepthStates(IRenderManagerContext& context, bool zEnable, bool zWrite, uint32_t zFunc);

// The setup of the word's material index with its mask flags; an index
// past the table draws as the alpha material.
void ApplyMaterial(IRenderManagerContext& context, uint32_t material, bool filter, bool textured);

} // namespace TolvEngine

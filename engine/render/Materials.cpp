/*
 * Turns a material value into render states and stage 0 texture states on the context.
 * ApplyMaterial picks a case by the index bits, while the mask flags in the same value steer the
 * depth test through DepthByFlags. Each case sets the alpha switches and the depth states anew,
 * but blend factors, filter and texture factor are set only where a case uses them, so older
 * values can remain.
 */
#include "engine/render/Materials.h"

#include "engine/render/RenderManagerContext.h"

namespace TolvEngine {

using platform::RenderState;
using platform::TextureStageState;

void SetAlphaStates(IRenderManagerContext& context, bool alphaTest, bool alphaBlend) {
    context.SetRenderState(RenderState::AlphaTestEnable, alphaTest ? 1 : 0);
    context.SetRenderState(RenderState::AlphaBlendEnable, alphaBlend ? 1 : 0);
}

void SetBlendFunc(IRenderManagerContext& context, uint32_t source, uint32_t destination) {
    context.SetRenderState(RenderState::SrcBlend, source);
    context.SetRenderState(RenderState::DestBlend, destination);
}

// The second argument is fixed to the diffuse colour, so an operation picks the texture, the
// diffuse colour or a mix of both.
void SetTextureOps(IRenderManagerContext& context, uint32_t colorOp, uint32_t colorArg1, uint32_t alphaOp,
                   uint32_t alphaArg1) {
    context.SetTextureStageState(0, TextureStageState::ColorOp, colorOp);
    context.SetTextureStageState(0, TextureStageState::ColorArg1, colorArg1);
    context.SetTextureStageState(0, TextureStageState::ColorArg2, platform::kTaDiffuse);
    context.SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
    context.SetTextureStageState(0, TextureStageState::AlphaArg1, alphaArg1);
    context.SetTextureStageState(0, TextureStageState::AlphaArg2, platform::kTaDiffuse);
}

void SetTextureFilter(IRenderManagerContext& context, uint32_t filter) {
    context.SetTextureStageState(0, TextureStageState::MagFilter, filter);
    context.SetTextureStageState(0, TextureStageState::MinFilter, filter);
    context.SetTextureStageState(0, TextureStageState::MipFilter, filter);
}

void SetDepthStates(IRenderManagerContext& context, bool zEnable, bool zWrite, uint32_t zFunc) {
    context.SetRenderState(RenderState::ZEnable, zEnable ? 1 : 0);
    context.SetRenderState(RenderState::ZWriteEnable, zWrite ? 1 : 0);
    context.SetRenderState(RenderState::ZFunc, zFunc);
}

namespace {

// Depth "by flags": tested only when masked, never written.
void DepthByFlags(IRenderManagerContext& context, uint32_t material) {
    const bool masked = (material & (eMaterialMaskedIn | eMaterialMaskedOut)) != 0;
    // If both mask flags are set, eMaterialMaskedOut decides the comparison.
    SetDepthStates(context, masked, false, (material & eMaterialMaskedOut) ? platform::kCmpLess : platform::kCmpGreater);
}

void TexturedOps(IRenderManagerContext& context, bool filter) {
    SetTextureFilter(context, filter ? platform::kFilterLinear : platform::kFilterPoint);
    SetTextureOps(context, platform::kTopModulate, platform::kTaTexture, platform::kTopModulate, platform::kTaTexture);
}

void DiffuseOps(IRenderManagerContext& context) {
    // Selecting argument 2 takes the diffuse colour alone; the texture argument has no effect.
    SetTextureOps(context, platform::kTopSelectArg2, platform::kTaTexture, platform::kTopSelectArg2,
                  platform::kTaTexture);
}

void StageOps(IRenderManagerContext& context, bool filter, bool textured) {
    if (textured)
        TexturedOps(context, filter);
    else
        DiffuseOps(context);
}

} // namespace

// An index without a case of its own is drawn like eMaterialAlpha.
void ApplyMaterial(IRenderManagerContext& context, uint32_t material, bool filter, bool textured) {
    switch (material & kMaterialIndexMask) {
    case eMaterialNoBlend:
        SetAlphaStates(context, false, false);
        DepthByFlags(context, material);
        StageOps(context, filter, textured);
        break;
    case eMaterialAdditive:
        SetAlphaStates(context, true, true);
        // Adds to the target: a source of 0.4 at alpha 0.5 over 0.3 gives 0.2 + 0.3 = 0.5.
        SetBlendFunc(context, platform::kBlendSrcAlpha, platform::kBlendOne);
        DepthByFlags(context, material);
        StageOps(context, filter, textured);
        break;
    case eMaterialNoTexture:
        SetAlphaStates(context, true, true);
        SetBlendFunc(context, platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha);
        DepthByFlags(context, material);
        DiffuseOps(context);
        break;
    case eMaterialMaskLayer:
        SetAlphaStates(context, true, true);
        // Source times zero plus target times one leaves the colour unchanged, so the draw only
        // writes depth. DepthByFlags never writes, so masked draws after this one compare against
        // that depth.
        SetBlendFunc(context, platform::kBlendZero, platform::kBlendOne);
        SetDepthStates(context, true, true, platform::kCmpAlways);
        // Point filtering whatever the caller asked for, so the alpha test sees single texel
        // values and not blends of neighbours.
        StageOps(context, false, textured);
        break;
    case eMaterialDebug: {
        SetAlphaStates(context, false, true);
        SetBlendFunc(context, platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha);
        SetDepthStates(context, false, false,
                       (material & eMaterialMaskedOut) ? platform::kCmpLess : platform::kCmpGreater);
        SetTextureFilter(context, filter ? platform::kFilterLinear : platform::kFilterPoint);
        // Colour and alpha both come from the texture factor set below, so neither texture nor
        // vertex colour shows.
        SetTextureOps(context, platform::kTopSelectArg1, platform::kTaTFactor, platform::kTopSelectArg1,
                      platform::kTaTFactor);
        context.SetRenderState(RenderState::TextureFactor, kDebugTextureFactor);
        break;
    }
    case eMaterialAlpha:
    default:
        SetAlphaStates(context, true, true);
        // Mixes by source alpha: 0.4 at alpha 0.5 over 0.3 gives 0.2 + 0.15 = 0.35.
        SetBlendFunc(context, platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha);
        DepthByFlags(context, material);
        StageOps(context, filter, textured);
        break;
    }
}

} // namespace TolvEngine

/*
 * Turns quads into screen-space vertices kept in memory and draws them in runs that share one
 * device setup. DrawImage feeds DrawQuad, which maps the corners and settles texture and material;
 * AddQuad then appends the result to the batch that SetBatch continued or opened. A full array or
 * SetBatch(nullptr) leads to Flush, which uploads the vertices once and walks the batches in the
 * order they were added. Init must have made the buffers first, because without them Flush only
 * drops what was collected.
 */
#include "engine/render/QuadBatcher.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/render/IDeviceTexture.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderManagerContext.h"

namespace TolvEngine {

using platform::RenderState;
using platform::TextureStageState;

namespace {
constexpr uint32_t kInitialVertices = 64;
constexpr uint32_t kVertexGrowth = 128;
constexpr float kRhw = 0.5f;
} // namespace

QuadBatcher::QuadBatcher(RenderManager& manager) : m_manager(manager) { m_vertices.resize(kInitialVertices); }

QuadBatcher::~QuadBatcher() = default;

bool QuadBatcher::Init() {
    for (auto& buffer : m_vertexBuffers) {
        buffer = m_manager.CreateVertexBuffer(kVerticesPerFlush, sizeof(QuadVertex), kQuadVertexFvf);
    }
    m_indexBuffer = m_manager.CreateIndexBuffer(kIndicesPerFlush);
    // CreateVertexBuffer and CreateIndexBuffer return an object even when the device refused the
    // memory, so the device buffers are tested as well. One missing piece discards all three.
    const bool made = m_vertexBuffers[0] && m_vertexBuffers[0]->GetDeviceBuffer() && m_vertexBuffers[1] &&
                      m_vertexBuffers[1]->GetDeviceBuffer() && m_indexBuffer && m_indexBuffer->GetDeviceBuffer();
    if (!made || !FillIndices()) {
        for (auto& buffer : m_vertexBuffers) buffer.reset();
        m_indexBuffer.reset();
        return false;
    }
    SetDefaultStates();
    return true;
}

// Writes the fixed pattern of two triangles that share a diagonal: quad 1 gets 4, 5, 6 and 4, 6,
// 7. The highest index is 4 * 1999 + 3 = 7999, which fits 16 bits.
bool QuadBatcher::FillIndices() {
    void* data = nullptr;
    if (!m_indexBuffer || !m_indexBuffer->Lock(&data, false)) return false;
    auto* indices = static_cast<uint16_t*>(data);
    for (uint32_t q = 0; q < kQuadsPerFlush; ++q) {
        const auto base = static_cast<uint16_t>(4 * q);
        uint16_t* out = indices + 6 * q;
        out[0] = base;
        out[1] = uint16_t(base + 1);
        out[2] = uint16_t(base + 2);
        out[3] = base;
        out[4] = uint16_t(base + 2);
        out[5] = uint16_t(base + 3);
    }
    m_indexBuffer->Unlock();
    return true;
}

void QuadBatcher::SetDefaultStates() {
    CRenderManagerContext* context = m_manager.GetContext();
    if (!context) return;
    // The states must reach the device even where the cache already remembers the same value,
    // because a new or reset device no longer holds it.
    context->SetBypassCache(true);
    context->SetRenderState(RenderState::AlphaTestEnable, 1);
    context->SetRenderState(RenderState::AlphaBlendEnable, 1);
    context->SetRenderState(RenderState::SrcBlend, platform::kBlendSrcAlpha);
    context->SetRenderState(RenderState::DestBlend, platform::kBlendInvSrcAlpha);
    context->SetRenderState(RenderState::ZEnable, 0);
    context->SetRenderState(RenderState::ZWriteEnable, 0);
    context->SetRenderState(RenderState::ZFunc, platform::kCmpGreater);
    context->SetRenderState(RenderState::TextureFactor, kDebugTextureFactor);
    context->SetTextureStageState(0, TextureStageState::ColorOp, platform::kTopModulate);
    context->SetTextureStageState(0, TextureStageState::ColorArg1, platform::kTaTexture);
    context->SetTextureStageState(0, TextureStageState::ColorArg2, platform::kTaDiffuse);
    context->SetTextureStageState(0, TextureStageState::AlphaOp, platform::kTopModulate);
    context->SetTextureStageState(0, TextureStageState::AlphaArg1, platform::kTaTexture);
    context->SetTextureStageState(0, TextureStageState::AlphaArg2, platform::kTaDiffuse);
    SetTextureFilter(*context, platform::kFilterPoint);
    context->SetTextureStageState(0, TextureStageState::AddressU, platform::kAddressClamp);
    context->SetTextureStageState(0, TextureStageState::AddressV, platform::kAddressClamp);
    context->SetBypassCache(false);
}

bool QuadBatcher::Reset() {
    SetDefaultStates();
    if (CRenderManagerContext* context = m_manager.GetContext()) {
        context->SetBypassCache(true);
        BindBuffers();
        context->SetBypassCache(false);
    }
    // Collected quads are dropped undrawn. Their batches hold plain texture pointers, which may
    // not outlive the reset.
    m_batches.clear();
    m_vertexCount = 0;
    return FillIndices();
}

void QuadBatcher::BindBuffers() {
    CRenderManagerContext* context = m_manager.GetContext();
    if (!context) return;
    if (Current()) Current()->Bind(*context, 0);
    if (m_indexBuffer) m_indexBuffer->Bind(*context);
}

void QuadBatcher::DrawImage(const TexRect& r, const Matrix3& matrix, uint32_t textureId, uint32_t color,
                            uint32_t material, bool filter, bool halfPixel) {
    // The corners run bottom left, bottom right, top right, top left with y growing downward, so
    // vMax goes with y = 0.5. The uv array must keep the same order.
    static const Point2 kCorners[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    const Point2 uv[4] = {{r.uMin, r.vMax}, {r.uMax, r.vMax}, {r.uMax, r.vMin}, {r.uMin, r.vMin}};
    DrawQuad(kCorners, matrix, uv, textureId, color, material, filter, halfPixel);
}

void QuadBatcher::DrawQuad(const Point2 corners[4], const Matrix3& matrix, const Point2 texCoords[4],
                           uint32_t textureId, uint32_t color, uint32_t material, bool filter, bool halfPixel) {
    Point2 mapped[4];
    for (int i = 0; i < 4; ++i) TransformPoint2D(matrix, corners[i].x, corners[i].y, mapped[i].x, mapped[i].y);

    QuadBatch key;
    key.halfPixel = halfPixel;
    key.material = material;
    // The texture id is not looked up for this material, and the filter is forced off so that
    // quads differing only in that request share a batch.
    if ((material & kMaterialIndexMask) == eMaterialNoTexture) {
        key.filter = false;
    } else {
        ResourceManager* resources = ResourceManager::GetInstance();
        platform::Texture* texture = resources ? DeviceTextureOf(resources->GetResource(textureId)) : nullptr;
        if (!texture) {
            // Missing art shows on screen instead of vanishing.
            color = kMissingTextureColor;
            key.material = eMaterialNoTexture;
            key.filter = false;
        } else {
            key.texture = texture;
            key.filter = filter;
        }
    }
    AddQuad(key, mapped, texCoords, color);
}

void QuadBatcher::AddQuad(const QuadBatch& key, const Point2 mapped[4], const Point2 texCoords[4], uint32_t color) {
    // This must come before the slots are chosen: it may flush, which sets m_vertexCount back to
    // zero.
    SetBatch(&key);
    // The array starts with 64 vertices, so the 17th quad finds none free and grows it to 192.
    // Flush does not shrink it.
    if (m_vertices.size() - m_vertexCount < 4) m_vertices.resize(m_vertices.size() + kVertexGrowth);
    const float z = MaterialDepth(key.material);
    const float shift = key.halfPixel ? 0.5f : 0.0f;
    for (int i = 0; i < 4; ++i) {
        m_vertices[m_vertexCount + i] = {mapped[i].x - shift, mapped[i].y - shift, z,           kRhw,
                                         color,               texCoords[i].x,       texCoords[i].y};
    }
    m_vertexCount += 4;
    m_batches.back().triangles += 2;
    m_batches.back().vertices += 4;
}

void QuadBatcher::SetBatch(const QuadBatch* key) {
    // The limit is tested before a quad is added. Quads add four vertices each, so the count stops
    // at exactly 8000, the capacity of one vertex buffer.
    if (m_vertexCount > 0 && (!key || m_vertexCount >= kVerticesPerFlush)) Flush();
    if (!key) return;
    if (!m_batches.empty()) {
        // Only the last batch is compared, because joining an earlier one would change the drawing
        // order: textures A, B, A make three batches.
        const QuadBatch& last = m_batches.back();
        if (last.texture == key->texture && last.material == key->material && last.filter == key->filter &&
            last.halfPixel == key->halfPixel) {
            return;
        }
    }
    QuadBatch batch = *key;
    batch.triangles = 0;
    batch.vertices = 0;
    m_batches.push_back(batch);
}

void QuadBatcher::Flush() {
    CRenderManagerContext* context = m_manager.GetContext();
    if (context && m_vertexBuffers[0] && m_vertexBuffers[1] && m_indexBuffer) {
        // Uploads alternate between the two buffers, so this one does not write into the buffer
        // the previous draw calls may still be reading.
        m_current ^= 1;
        BindBuffers();
        Current()->Fill(m_vertexCount, m_vertices.data(), nullptr);
        BindBuffers();
        uint32_t t = 0;
        for (const QuadBatch& batch : m_batches) {
            // Canvas batches are not drawn here, but t still moves past them below because their
            // vertices occupy the array.
            if (batch.triangles && !(batch.material & eMaterialCanvas)) {
                ApplyMaterial(*context, batch.material, batch.filter, batch.texture != nullptr);
                context->SetTexture(0, batch.texture);
                // t counts the triangles of the earlier batches. After three quads t is 6, so a
                // batch of two quads starts at index 18, draws 4 triangles and spans 2 * (6 + 4) =
                // 20 vertices.
                context->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0,
                                              2 * (t + batch.triangles), 3 * t, batch.triangles);
            }
            t += batch.triangles;
            // The depth buffer is cleared after the batch has drawn, so that depth written up to
            // here no longer masks the batches that follow.
            if (batch.material & eMaterialMaskClear) {
                context->Clear(0, nullptr, platform::kClearZBuffer, 0, 1.0f, 0);
            }
        }
        ++m_flushes;
    }
    // This also runs when nothing could be drawn; otherwise the array would keep growing while the
    // buffers are missing.
    m_batches.clear();
    m_vertexCount = 0;
}

} // namespace TolvEngine

#pragma once
// Collects the engine's 2D quads on the processor side, one batch per run
// of equal texture, material and flags, and draws them with one upload per
// flush into two alternating dynamic vertex buffers over a static index
// buffer.
#include "engine/render/DynamicBuffers.h"
#include "engine/render/Matrix3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class RenderManager;

// FVF 0x144: pre-transformed position, colour, one texture coordinate pair.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr uint32_t kQuadVertexFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfTex1;

struct QuadBatch {
    bool filter = false;
    bool halfPixel = false;
    platform::Texture* texture = nullptr;
    uint32_t material = 0;
    uint32_t triangles = 0;
    uint32_t vertices = 0;
};

struct TexRect {
    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
};

struct Point2 {
    float x = 0, y = 0;
};

// Untextured stand-in for missing art: opaque magenta.
constexpr uint32_t kMissingTextureColor = 0xFFFF00FF;

class QuadBatcher {
public:
    static constexpr uint32_t kQuadsPerFlush = 2000;
    static constexpr uint32_t kVerticesPerFlush = kQuadsPerFlush * 4;
    static constexpr uint32_t kIndicesPerFlush = kQuadsPerFlush * 6;

    explicit QuadBatcher(RenderManager& manager);
    ~QuadBatcher();
    QuadBatcher(const QuadBatcher&) = delete;
    QuadBatcher& operator=(const QuadBatcher&) = delete;

    // With each device: the buffers, the indices and the default states.
    bool Init();
    // After a device reset: states again, buffers bound, batches dropped, indices refilled.
    bool Reset();

    void DrawImage(const TexRect& textureRect, const Matrix3& matrix, uint32_t textureId, uint32_t color,
                   uint32_t material, bool filter, bool halfPixel);
    void DrawQuad(const Point2 corners[4], const Matrix3& matrix, const Point2 texCoords[4], uint32_t textureId,
                  uint32_t color, uint32_t material, bool filter, bool halfPixel);
    // Null flushes what is collected.
    void SetBatch(const QuadBatch* key);
    void BindBuffers();
    void SetDefaultStates();

    size_t BatchCount() const { return m_batches.size(); }
    uint32_t VertexCount() const { return m_vertexCount; }
    const std::vector<QuadBatch>& Batches() const { return m_batches; }
    const QuadVertex* Vertices() const { return m_vertices.data(); }
    uint32_t FlushCount() const { return m_flushes; }

private:
    void AddQuad(const QuadBatch& key, const Point2 mapped[4], const Point2 texCoords[4], uint32_t color);
    bool FillIndices();
    void Flush();
    CDynamicVertexBuffer* Current() const { return m_vertexBuffers[m_current].get(); }

    RenderManager& m_manager;
    std::vector<QuadBatch> m_batches;
    std::vector<QuadVertex> m_vertices;
    uint32_t m_vertexCount = 0;
    std::unique_ptr<CDynamicVertexBuffer> m_vertexBuffers[2];
    uint32_t m_current = 0;
    std::unique_ptr<CDynamicIndexBuffer> m_indexBuffer;
    uint32_t m_flushes = 0;
};

} // namespace TolvEngine

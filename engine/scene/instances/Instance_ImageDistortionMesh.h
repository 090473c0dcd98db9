#pragma once
// A bendable grid drawn in place of an image's single quad: rows x columns
// vertices over the unit quad, each with its texture coordinates, moved by an
// optional handle before every draw (the book's page curls).
#include "engine/render/Matrix3.h"
#include "engine/render/QuadBatcher.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

class Distortion_Mesh {
public:
    static constexpr int32_t kRows = 2;
    static constexpr int32_t kColumns = 128;

    struct Vertex {
        float x = 0, y = 0, u = 0, v = 0;
    };

    class IDistortionHandle {
    public:
        virtual void Distort(Distortion_Mesh& mesh) = 0;

    protected:
        ~IDistortionHandle() = default;
    };

    // The grid at rest over the unit quad, its texture coordinates spread
    // over the texture rectangle.
    explicit Distortion_Mesh(const TexRect& textureRect);

    // x and y are offsets from the vertex's rest position; outside the grid nothing.
    void SetVertexPosition(int32_t row, int32_t column, float x, float y);
    // One quad per cell through the batcher; nothing with a single row or column.
    void Draw(const Matrix3& matrix, uint32_t textureId, uint32_t color, uint32_t material, bool filter) const;

    // Not owned; null detaches.
    void SetDistortionHandle(IDistortionHandle* handle) { m_handle = handle; }
    IDistortionHandle* GetDistortionHandle() const { return m_handle; }
    // Lets the handle move the vertices (before each draw).
    void Distort() {
        if (m_handle) m_handle->Distort(*this);
    }

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    float GetCellWidth() const { return m_cellWidth; }
    float GetCellHeight() const { return m_cellHeight; }
    float GetOriginU() const { return m_originU; }
    float GetOriginV() const { return m_originV; }
    // Null outside the grid.
    const Vertex* GetVertex(int32_t row, int32_t column) const;

private:
    int32_t m_rows = kRows;
    int32_t m_columns = kColumns;
    float m_cellWidth = 1.0f / float(kColumns - 1);
    float m_cellHeight = 1.0f / float(kRows - 1);
    float m_originU = 0, m_originV = 0;
    std::vector<Vertex> m_vertices;
    IDistortionHandle* m_handle = nullptr;
};

} // namespace TolvEngine

/*
 * Keeps a grid of vertices centred on the origin and draws it as separate quads. The constructor
 * lays out the rest position and the texture coordinates; SetVertexPosition then moves single
 * vertices, and Draw reads whatever position they have at that moment.
 */
#include "engine/scene/instances/Instance_ImageDistortionMesh.h"

#include "engine/render/RenderManager.h"

namespace TolvEngine {

Distortion_Mesh::Distortion_Mesh(const TexRect& r) : m_originU(r.uMin), m_originV(r.vMin) {
    m_vertices.resize(size_t(m_rows) * size_t(m_columns));
    const float uSpan = r.uMax - r.uMin, vSpan = r.vMax - r.vMin;
    for (int32_t i = 0; i < m_rows; ++i) {
        for (int32_t j = 0; j < m_columns; ++j) {
            Vertex& v = m_vertices[size_t(i) * size_t(m_columns) + size_t(j)];
            // Subtracting half centres the unit quad: with 128 columns a cell is 1/127 wide, so
            // column 0 lies at -0.5 and column 127 at 0.5.
            v.x = float(j) * m_cellWidth - 0.5f;
            v.y = float(i) * m_cellHeight - 0.5f;
            v.u = m_originU + uSpan * float(j) / float(m_columns - 1);
            v.v = m_originV + vSpan * float(i) / float(m_rows - 1);
        }
    }
}

const Distortion_Mesh::Vertex* Distortion_Mesh::GetVertex(int32_t row, int32_t column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return nullptr;
    return &m_vertices[size_t(row) * size_t(m_columns) + size_t(column)];
}

void Distortion_Mesh::SetVertexPosition(int32_t row, int32_t column, float x, float y) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return;
    Vertex& v = m_vertices[size_t(row) * size_t(m_columns) + size_t(column)];
    // Computed from the rest position, not the current one, so repeated calls don't add up and an
    // offset of 0 puts the vertex back.
    v.x = x + m_cellWidth * float(column) - 0.5f;
    v.y = y + m_cellHeight * float(row) - 0.5f;
}

void Distortion_Mesh::Draw(const Matrix3& matrix, uint32_t textureId, uint32_t color, uint32_t material,
                           bool filter) const {
    RenderManager* manager = RenderManager::GetInstance();
    QuadBatcher* batcher = manager ? manager->GetBatcher() : nullptr;
    if (!batcher || m_rows < 2 || m_columns < 2) return;
    for (int32_t i = 1; i < m_rows; ++i) {
        for (int32_t j = 1; j < m_columns; ++j) {
            // The corners go round the cell; in row order the quad would cross itself. A grid of 2
            // x 128 vertices makes 127 quads.
            const Vertex* cell[4] = {GetVertex(i - 1, j - 1), GetVertex(i - 1, j), GetVertex(i, j), GetVertex(i, j - 1)};
            Point2 corners[4], uv[4];
            for (int k = 0; k < 4; ++k) {
                corners[k] = {cell[k]->x, cell[k]->y};
                uv[k] = {cell[k]->u, cell[k]->v};
            }
            batcher->DrawQuad(corners, matrix, uv, textureId, color, material, filter, true);
        }
    }
}

} // namespace TolvEngine

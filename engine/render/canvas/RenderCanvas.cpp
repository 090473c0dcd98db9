// Canvas: recording of primitives and regions, drawing, clearing.
#include "engine/render/canvas/RenderCanvas.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/render/IDeviceTexture.h"
#include "engine/render/Materials.h"
#include "engine/render/Matrix3.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderManagerContext.h"
#include "engine/render/canvas/RenderCanvasManager.h"
#include "engine/render/text/TextRenderer.h"

#include <cmath>

namespace TolvEngine {

using platform::PrimitiveType;

namespace {
constexpr float kPi = 3.1415925f;
constexpr float kRhw = 0.5f;
// Compared with a cross product, which grows with the length of the edge, so it is not a distance
// in canvas units.
constexpr float kRegionTolerance = 0.00001f;

Point2 RimPoint(const Point2& centre, float radius, float angle) {
    // (radius, 0) as a row vector times the rotation (cos, sin / -sin, cos).
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// Splits a region's four values into two pairs. Either pointer may be null when the caller does
// not want that pair; otherwise it needs room for two values.
void WritePairs(const int32_t values[4], int32_t* firstPair, int32_t* secondPair) {
    if (firstPair) {
        firstPair[0] = values[0];
        firstPair[1] = values[1];
    }
    if (secondPair) {
        secondPair[0] = values[2];
        secondPair[1] = values[3];
    }
}
} // namespace

// Depth comes from the material alone, so a vertex has to be made with the same material as the
// record it goes into. The texture coordinates stay 0 for untextured shapes.
QuadVertex MakeCanvasVertex(float x, float y, uint32_t color, uint32_t material) {
    return {x, y, MaterialDepth(material), kRhw, color, 0.0f, 0.0f};
}

QuadVertex MakeCanvasTexturedVertex(float x, float y, uint32_t color, float u, float v, uint32_t material,
                                    bool halfPixel) {
    // With halfPixel the corner moves half a unit left and up, (10, 20) becoming (9.5, 19.5),
    // while u and v stay as given.
    const float shift = halfPixel ? 0.5f : 0.0f;
    return {x - shift, y - shift, MaterialDepth(material), kRhw, color, u, v};
}

int PointSideOfLine(const Point2& a, const Point2& b, const Point2& p, float tolerance) {
    // The sign tells the side: for a = (0, 0), b = (10, 0), the point (3, 2) gives 10 * 2 - 0 * 3
    // = 20 and so 1, and (3, -2) gives -20 and so -1. Swapping a and b turns the sign around.
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > tolerance) return 1;
    if (cross < -tolerance) return -1;
    return 0;
}

CRenderCanvas::CRenderCanvas(CRenderCanvasManager& manager) : m_manager(manager) {}

// Gives back the texture holds, which would otherwise outlast the canvas in the manager.
CRenderCanvas::~CRenderCanvas() { Clear(); }

// The canvas deletes itself, so it must come from new and the caller's pointer is dead afterwards.
// The destructor's own Clear then finds an empty list and gives no hold back twice.
void CRenderCanvas::Release() {
    Clear();
    Unlink();
    delete this;
}

// Both passes go together, because their records point into the same vertex and index arrays. The
// current pass and material are left as they are.
void CRenderCanvas::Clear() {
    m_records[0].clear();
    m_records[1].clear();
    m_vertices.clear();
    m_indices.clear();
    m_triangleRegions.clear();
    m_rectRegions.clear();
    m_circleRegions.clear();
    for (uint32_t id : m_heldTextures) m_manager.UnholdTexture(id);
    m_heldTextures.clear();
}

// Finds the record the next primitive goes into, in the list of the current pass. The reference
// points into a vector and can dangle after another record is added, so the callers hand it
// straight to Append.
CanvasDrawRecord& CRenderCanvas::GetDrawRecord(PrimitiveType type, uint32_t textureId) {
    std::vector<CanvasDrawRecord>& list = m_records[m_pass];
    if (textureId != 0) {
        // Loaded on demand and marked used; the hold keeps it from being purged.
        ResourceManager* resources = ResourceManager::GetInstance();
        // Only a hold that succeeded is noted, so Clear gives back just the holds that were taken.
        if (resources && resources->GetResource(textureId) && m_manager.HoldTexture(textureId))
            m_heldTextures.push_back(textureId);
    }
    if (!list.empty()) {
        CanvasDrawRecord& last = list.back();
        // Only the last record is tried, which keeps the drawing order: a line, a second line, a
        // filled triangle and a third line in one material make three records, not two.
        if (last.type == type && last.material == m_material && last.textureId == textureId) return last;
    }
    CanvasDrawRecord record;
    record.material = m_material;
    record.textureId = textureId;
    record.type = type;
    // The current ends of the shared arrays, so the record has to be made before its own vertices
    // and indices are appended.
    record.firstVertex = uint32_t(m_vertices.size());
    record.firstIndex = uint32_t(m_indices.size());
    list.push_back(record);
    return list.back();
}

// Adds vertices and indices at the end of the shared arrays and counts them in the record. The
// caller's indices start at 0 for its own first vertex, and primitives has to match the indices
// given: two for each line, three for each triangle.
void CRenderCanvas::Append(CanvasDrawRecord& record, const QuadVertex* vertices, uint32_t vertexCount,
                           const uint16_t* indices, uint32_t indexCount, uint32_t primitives) {
    // Read before the count grows. With 4 vertices in the record already, the caller's index 2 is
    // stored as 6, counted from the record's first vertex and not from the start of m_vertices.
    const uint32_t base = record.vertexCount;
    m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    for (uint32_t i = 0; i < indexCount; ++i) m_indices.push_back(uint16_t(base + indices[i]));
    record.vertexCount += vertexCount;
    record.indexCount += indexCount;
    record.primitiveCount += primitives;
}

// ---------------------------------------------------------------- lines

void CRenderCanvas::DrawLine(const Point2& a, const Point2& b, uint32_t color) { DrawLineGradient(a, b, color, color); }

// The two ends carry their own colours, and the device blends between them along the line.
// DrawLine comes here with the same colour twice.
void CRenderCanvas::DrawLineGradient(const Point2& a, const Point2& b, uint32_t colorA, uint32_t colorB) {
    const QuadVertex v[2] = {MakeCanvasVertex(a.x, a.y, colorA, m_material),
                             MakeCanvasVertex(b.x, b.y, colorB, m_material)};
    static const uint16_t kLine[2] = {0, 1};
    Append(GetDrawRecord(PrimitiveType::LineList, 0), v, 2, kLine, 2, 1);
}

void CRenderCanvas::DrawPolylineColors(uint32_t count, const Point2* points, const uint32_t* colors) {
    // Fewer than two points make no segment, and count - 1 below would wrap around for 0.
    if (count < 2 || !points || !colors) return;
    std::vector<QuadVertex> v;
    std::vector<uint16_t> indices;
    v.reserve(count);
    indices.reserve(size_t(count - 1) * 2);
    for (uint32_t i = 0; i < count; ++i) v.push_back(MakeCanvasVertex(points[i].x, points[i].y, colors[i], m_material));
    // Neighbouring segments share a vertex: 4 points give the indices 0 1, 1 2, 2 3, which are 3
    // lines from 4 vertices. The last point is not joined to the first.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        indices.push_back(uint16_t(i));
        indices.push_back(uint16_t(i + 1));
    }
    Append(GetDrawRecord(PrimitiveType::LineList, 0), v.data(), count, indices.data(), uint32_t(indices.size()),
           count - 1);
}

void CRenderCanvas::DrawPolyline(uint32_t count, const Point2* points, uint32_t color) {
    // Tested before the colour array is built, since DrawPolylineColors would reject such a call
    // only after that work.
    if (count < 2 || !points) return;
    const std::vector<uint32_t> colors(count, color);
    DrawPolylineColors(count, points, colors.data());
}

// ---------------------------------------------------------------- shapes

void CRenderCanvas::DrawTriangle(const Point2& a, const Point2& b, const Point2& c, uint32_t color, bool filled) {
    // The three edges are separate lines with two vertices each; being alike in type, material and
    // texture, they can join one record.
    if (!filled) {
        DrawLine(a, b, color);
        DrawLine(b, c, color);
        DrawLine(c, a, color);
        return;
    }
    const QuadVertex v[3] = {MakeCanvasVertex(a.x, a.y, color, m_material),
                             MakeCanvasVertex(b.x, b.y, color, m_material),
                             MakeCanvasVertex(c.x, c.y, color, m_material)};
    static const uint16_t kTriangle[3] = {0, 1, 2};
    Append(GetDrawRecord(PrimitiveType::TriangleList, 0), v, 3, kTriangle, 3, 1);
}

void CRenderCanvas::DrawRect(float x, float y, float width, float height, uint32_t color, bool filled) {
    // A negative width or height is passed on unchanged and puts the second corner left of or
    // above the first.
    DrawQuad({x, y}, {x + width, y + height}, color, filled);
}

void CRenderCanvas::DrawQuad(const Point2& p0, const Point2& p1, uint32_t color, bool filled) {
    // The corners run around the rectangle from p0, so neighbours in the array are joined by an
    // edge. Both index lists below rely on that order.
    const QuadVertex v[4] = {
        MakeCanvasVertex(p0.x, p0.y, color, m_material), MakeCanvasVertex(p1.x, p0.y, color, m_material),
        MakeCanvasVertex(p1.x, p1.y, color, m_material), MakeCanvasVertex(p0.x, p1.y, color, m_material)};
    if (filled) {
        // Two triangles on either side of the diagonal from corner 0 to corner 2.
        static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
        Append(GetDrawRecord(PrimitiveType::TriangleList, 0), v, 4, kTriangles, 6, 2);
    } else {
        // Four edges as index pairs, the last one leading back to corner 0.
        static const uint16_t kLines[8] = {0, 1, 1, 2, 2, 3, 3, 0};
        Append(GetDrawRecord(PrimitiveType::LineList, 0), v, 4, kLines, 8, 4);
    }
}

void CRenderCanvas::DrawTexturedRect(float x, float y, float width, float height, uint32_t color,
                                     uint32_t textureId, const TexRect* textureRect) {
    DrawTexturedQuad({x, y}, {x + width, y + height}, color, textureId, textureRect);
}

void CRenderCanvas::DrawTexturedQuad(const Point2& p0, const Point2& p1, uint32_t color, uint32_t textureId,
                                     const TexRect* textureRect) {
    // Without a rectangle the default values of TexRect apply.
    const TexRect r = textureRect ? *textureRect : TexRect{};
    const QuadVertex v[4] = {MakeCanvasTexturedVertex(p0.x, p0.y, color, r.uMin, r.vMin, m_material, true),
                             MakeCanvasTexturedVertex(p1.x, p0.y, color, r.uMax, r.vMin, m_material, true),
                             MakeCanvasTexturedVertex(p1.x, p1.y, color, r.uMax, r.vMax, m_material, true),
                             MakeCanvasTexturedVertex(p0.x, p1.y, color, r.uMin, r.vMax, m_material, true)};
    static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
    Append(GetDrawRecord(PrimitiveType::TriangleList, textureId), v, 4, kTriangles, 6, 2);
}

// Approximates the circle by a polygon with the given number of corners on the rim. Fewer than
// three corners enclose no area, so nothing is recorded.
void CRenderCanvas::DrawCircle(const Point2& centre, float radius, uint32_t color, bool filled, uint32_t segments) {
    if (segments < 3) return;
    std::vector<QuadVertex> v;
    std::vector<uint16_t> indices;
    // Only the filled form has the centre, as vertex 0, which moves its rim vertices up to
    // 1..segments.
    if (filled) v.push_back(MakeCanvasVertex(centre.x, centre.y, color, m_material));
    for (uint32_t i = 0; i < segments; ++i) {
        const Point2 p = RimPoint(centre, radius, 2.0f * kPi * float(i) / float(segments));
        v.push_back(MakeCanvasVertex(p.x, p.y, color, m_material));
    }
    if (filled) {
        for (uint32_t i = 0; i < segments; ++i) {
            indices.push_back(uint16_t(1 + i));
            // The remainder closes the fan: with 4 segments the last triangle is 4, 1, 0 and not
            // 4, 5, 0.
            indices.push_back(uint16_t(1 + (i + 1) % segments));
            indices.push_back(0);
        }
        Append(GetDrawRecord(PrimitiveType::TriangleList, 0), v.data(), uint32_t(v.size()), indices.data(),
               uint32_t(indices.size()), segments);
    } else {
        for (uint32_t i = 0; i < segments; ++i) {
            indices.push_back(uint16_t(i));
            // Without a centre the rim starts at 0, so with 4 segments the last line runs from 3
            // back to 0.
            indices.push_back(uint16_t((i + 1) % segments));
        }
        Append(GetDrawRecord(PrimitiveType::LineList, 0), v.data(), uint32_t(v.size()), indices.data(),
               uint32_t(indices.size()), segments);
    }
}

// Divides the circle into kPieWedges equal wedges and gives each slice as many of them as its
// percent says, in the order of the slices. What the slices leave over is drawn as a rest.
void CRenderCanvas::DrawPieChart(const Point2& centre, float radius, const std::vector<PieSlice>& slices) {
    if (slices.empty()) return;
    struct Wedge {
        uint32_t color;
        uint32_t slice;
    };
    Wedge wedges[kPieWedges];
    uint32_t filled = 0;
    for (uint32_t k = 0; k < slices.size() && filled < kPieWedges; ++k) {
        // Slices of 30 and 20 take the wedges 0..29 and 30..49, as far as kPieWedges reaches. A
        // percent of 0 or less takes none, and whatever goes beyond the last wedge is cut off.
        for (int32_t p = 0; p < slices[k].percent && filled < kPieWedges; ++p) wedges[filled++] = {slices[k].color, k};
    }
    // The rest keeps the top byte of the last slice's colour and has the other three at zero:
    // 0x80FF2010 becomes 0x80000000.
    const uint32_t rest = slices.back().color & 0xFF000000u;
    const uint32_t sliceCount = uint32_t(slices.size());
    // sliceCount is one past the last slice and so the index of the rest's centre vertex, added
    // after those of the slices.
    for (; filled < kPieWedges; ++filled) wedges[filled] = {rest, sliceCount};

    std::vector<QuadVertex> v;
    std::vector<uint16_t> indices;
    v.reserve(sliceCount + 1 + 2 * kPieWedges);
    indices.reserve(3 * kPieWedges);
    // The centre is stored once for each slice, in slice order, so a slice's number is also its
    // vertex index. A single shared centre would have one colour and blend it into every wedge.
    for (const PieSlice& slice : slices) v.push_back(MakeCanvasVertex(centre.x, centre.y, slice.color, m_material));
    v.push_back(MakeCanvasVertex(centre.x, centre.y, rest, m_material));
    // With 2 slices the centres are 0, 1 and 2, the rim starts at 3, and wedge 1 uses the rim
    // vertices 5 and 6.
    const uint32_t rimBase = sliceCount + 1;
    for (uint32_t j = 0; j < kPieWedges; ++j) {
        const Point2 a = RimPoint(centre, radius, 2.0f * kPi * float(j) / float(kPieWedges));
        // The last wedge ends at angle 0 again, exactly where the first began, so rounding leaves
        // no gap.
        const Point2 b = RimPoint(centre, radius, 2.0f * kPi * float((j + 1) % kPieWedges) / float(kPieWedges));
        // Neighbouring wedges do not share rim vertices, because their colours may differ.
        v.push_back(MakeCanvasVertex(a.x, a.y, wedges[j].color, m_material));
        v.push_back(MakeCanvasVertex(b.x, b.y, wedges[j].color, m_material));
        indices.push_back(uint16_t(rimBase + 2 * j));
        indices.push_back(uint16_t(rimBase + 2 * j + 1));
        indices.push_back(uint16_t(wedges[j].slice));
    }
    Append(GetDrawRecord(PrimitiveType::TriangleList, 0), v.data(), uint32_t(v.size()), indices.data(),
           uint32_t(indices.size()), kPieWedges);
}

// ---------------------------------------------------------------- text

bool CRenderCanvas::PrintText(WString& out, const char16_t* format, va_list args) {
    // False for a null format and for a text that comes out empty, so the callers have one test
    // for nothing to do.
    if (!format) return false;
    out = FormatWV(format, args);
    // Longer text is cut at the end, without any sign to the caller.
    if (out.size() > kTextCapacity) out.resize(kTextCapacity);
    return !out.empty();
}

void CRenderCanvas::DrawText(const Point2& position, int32_t fontSize, uint32_t color, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WString text;
    // The result is kept and tested later, so that va_end runs before any return.
    const bool any = PrintText(text, format, args);
    va_end(args);
    TextRenderer* renderer = TextRenderer::GetInstance();
    if (!any || !renderer) return;
    const int32_t font = m_manager.GetConsoleFont(*renderer, fontSize);
    const TextSize size = renderer->MeasureText(font, text);
    // The box is the measured size itself. A negative size is raised to 0 first, as the conversion
    // to unsigned would make it huge.
    const TextImage image =
        renderer->LayoutText(0, font, text, uint32_t(std::max(size.width, 0)), uint32_t(std::max(size.height, 0)));
    const float x0 = position.x, y0 = position.y;
    const float x1 = x0 + float(size.width), y1 = y0 + float(size.height);
    // The image's own texture coordinates are used, and unlike the textured quads the corners are
    // not moved by half a pixel.
    const QuadVertex v[4] = {MakeCanvasTexturedVertex(x0, y0, color, image.u0, image.vTop, m_material, false),
                             MakeCanvasTexturedVertex(x1, y0, color, image.u1, image.vTop, m_material, false),
                             MakeCanvasTexturedVertex(x1, y1, color, image.u1, image.vBottom, m_material, false),
                             MakeCanvasTexturedVertex(x0, y1, color, image.u0, image.vBottom, m_material, false)};
    static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
    Append(GetDrawRecord(PrimitiveType::TriangleList, image.textureId), v, 4, kTriangles, 6, 2);
}

void CRenderCanvas::MeasureText(int32_t* width, int32_t* height, int32_t fontSize, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WString text;
    const bool any = PrintText(text, format, args);
    va_end(args);
    TextRenderer* renderer = TextRenderer::GetInstance();
    // On this return width and height are not written, so the caller has to set them beforehand if
    // it reads them afterwards.
    if (!any || !renderer) return;
    const TextSize size = renderer->MeasureText(m_manager.GetConsoleFont(*renderer, fontSize), text);
    if (width) *width = size.width;
    if (height) *height = size.height;
}

// ---------------------------------------------------------------- regions

void CRenderCanvas::AddTriangleRegion(const Point2& c0, const Point2& c1, const Point2& c2, const int32_t values[4]) {
    // The four values are copied, so the caller's array need not outlive the call, but it must
    // hold four.
    TriangleRegion r{{values[0], values[1], values[2], values[3]}, {c0, c1, c2}};
    m_triangleRegions.push_back(r);
}

void CRenderCanvas::AddRectRegion(const Point2& minimum, const Point2& maximum, const int32_t values[4]) {
    RectRegion r{{values[0], values[1], values[2], values[3]}, minimum, maximum};
    m_rectRegions.push_back(r);
}

void CRenderCanvas::AddCircleRegion(const Point2& centre, float radius, const int32_t values[4]) {
    CircleRegion r{{values[0], values[1], values[2], values[3]}, centre, radius};
    m_circleRegions.push_back(r);
}

// Asks the triangles first, then the circles, then the rectangles, and within a kind the one added
// first; the first hit ends the search. On a miss the outputs are not written.
bool CRenderCanvas::QueryRegions(const Point2& p, int32_t* firstPair, int32_t* secondPair) const {
    for (const TriangleRegion& r : m_triangleRegions) {
        const int s0 = PointSideOfLine(r.corners[0], r.corners[1], p, kRegionTolerance);
        const int s1 = PointSideOfLine(r.corners[1], r.corners[2], p, kRegionTolerance);
        const int s2 = PointSideOfLine(r.corners[2], r.corners[0], p, kRegionTolerance);
        // Inside means on the same side of all three edges, whichever way round the corners were
        // given. A point on just one edge gets 0 there and 1 or -1 for the others, so it does not
        // count as a hit.
        if (s0 == s1 && s1 == s2) {
            WritePairs(r.values, firstPair, secondPair);
            return true;
        }
    }
    for (const CircleRegion& r : m_circleRegions) {
        const float dx = p.x - r.centre.x, dy = p.y - r.centre.y;
        // The rim belongs to the circle.
        if (std::sqrt(dx * dx + dy * dy) <= r.radius) {
            WritePairs(r.values, firstPair, secondPair);
            return true;
        }
    }
    for (const RectRegion& r : m_rectRegions) {
        // All four borders count as inside; a rectangle whose minimum lies beyond its maximum is
        // never hit.
        if (p.x >= r.minimum.x && p.x <= r.maximum.x && p.y >= r.minimum.y && p.y <= r.maximum.y) {
            WritePairs(r.values, firstPair, secondPair);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- drawing

void CRenderCanvas::Render(const Matrix3& matrix, uint32_t pass) {
    // Any pass above 1 is taken as 1, as there are only two lists.
    const std::vector<CanvasDrawRecord>& records = m_records[pass > 1 ? 1 : pass];
    RenderManager& renderManager = m_manager.GetRenderManager();
    CRenderManagerContext* context = renderManager.GetContext();
    CDynamicVertexBuffer* vertexBuffer = m_manager.GetVertexBuffer();
    CDynamicIndexBuffer* indexBuffer = m_manager.GetIndexBuffer();
    if (m_visible && !records.empty() && context && vertexBuffer && indexBuffer) {
        vertexBuffer->Bind(*context, 0);
        indexBuffer->Bind(*context);
        ResourceManager* resources = ResourceManager::GetInstance();
        const bool transformed = !matrix.IsLinearIdentity();
        for (const CanvasDrawRecord& record : records) {
            // An empty record has no first vertex or index to take the address of below.
            if (record.vertexCount == 0) continue;
            // A record beyond the shared buffers' size cannot be uploaded: it is skipped.
            if (record.vertexCount > vertexBuffer->GetCapacity() || record.indexCount > indexBuffer->GetCapacity() ||
                vertexBuffer->Fill(record.vertexCount, &m_vertices[record.firstVertex], &matrix) !=
                    platform::kDeviceOk ||
                indexBuffer->Fill(record.indexCount, &m_indices[record.firstIndex]) != platform::kDeviceOk) {
                // Only this record is left out; the ones after it are still drawn.
                continue;
            }
            // Stays null for an untextured record and without a resource manager; the record is
            // then drawn in its vertex colours alone.
            platform::Texture* texture =
                record.textureId && resources ? DeviceTextureOf(resources->GetResource(record.textureId)) : nullptr;
            // Set up anew for each record, since neighbouring records may differ in material or
            // texture. The third argument is true only for a textured record under a matrix that
            // does more than move.
            ApplyMaterial(*context, record.material, texture && transformed, texture != nullptr);
            if (texture) context->SetTexture(0, texture);
            // The record was uploaded by itself just before, and its indices count from its own
            // first vertex, so the draw starts at vertex 0 and index 0.
            context->DrawIndexedPrimitive(record.type, 0, 0, record.vertexCount, 0, record.primitiveCount);
        }
    }
    // Outside the block above, so a hidden canvas is emptied too and its recordings do not pile
    // up.
    if (m_clearOnRender) Clear();
}

} // namespace TolvEngine

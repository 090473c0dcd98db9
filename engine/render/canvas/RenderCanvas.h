/*
 * Collects 2D primitives, text and hit regions for later drawing and point lookup. Primitives join
 * a record of the current pass: GetDrawRecord supplies it, and Append adds vertices and indices to
 * it. SetMaterial and SetRenderPass are therefore state to set before recording the primitives
 * they are meant for. Records of both passes describe ranges in one shared vertex vector and one
 * shared index vector. Hit regions are kept apart from the records and answered by QueryRegions. A
 * canvas is made by its manager's CreateCanvas and ended with Release.
 */
#pragma once
// An immediate-mode 2D drawing surface: callers record primitives and hit
// regions; Render draws one pass of the records through a transform with
// one draw call per run of equal primitive type, material and texture.
#include "engine/render/QuadBatcher.h"
#include "engine/render/TListItem.h"
#include "platform/device/Device.h"

#include "engine/core/WString.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

namespace TolvEngine {

// Declared rather than included, because the manager's header includes this one and the two would
// otherwise form a cycle.
class CRenderCanvasManager;
struct Matrix3;

// The share is a signed whole number of percent, so fractions such as 12.5 cannot be expressed.
struct PieSlice {
    uint32_t color = 0;
    int32_t percent = 0;
};

class IRenderCanvas {
public:
    virtual void Release() = 0;
    virtual void Clear() = 0;
    virtual bool IsClear() const = 0;
    virtual bool IsPassEmpty(uint32_t pass) const = 0;
    virtual void SetClearOnRender(bool on) = 0;
    virtual bool GetClearOnRender() const = 0;
    virtual void SetMaterial(uint32_t material) = 0;
    virtual uint32_t GetMaterial() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetRenderPass(uint32_t pass) = 0;
    virtual uint32_t GetRenderPass() const = 0;
    virtual void Render(const Matrix3& matrix, uint32_t pass) = 0;
    virtual void DrawLine(const Point2& a, const Point2& b, uint32_t color) = 0;
    virtual void DrawLineGradient(const Point2& a, const Point2& b, uint32_t colorA, uint32_t colorB) = 0;
    virtual void DrawPolylineColors(uint32_t count, const Point2* points, const uint32_t* colors) = 0;
    virtual void DrawPolyline(uint32_t count, const Point2* points, uint32_t color) = 0;
    virtual void DrawTriangle(const Point2& a, const Point2& b, const Point2& c, uint32_t color, bool filled) = 0;
    virtual void DrawRect(float x, float y, float width, float height, uint32_t color, bool filled) = 0;
    virtual void DrawQuad(const Point2& corner, const Point2& opposite, uint32_t color, bool filled) = 0;
    virtual void DrawTexturedRect(float x, float y, float width, float height, uint32_t color, uint32_t textureId,
                                  const TexRect* textureRect) = 0;
    virtual void DrawTexturedQuad(const Point2& corner, const Point2& opposite, uint32_t color, uint32_t textureId,
                                  const TexRect* textureRect) = 0;
    virtual void DrawCircle(const Point2& centre, float radius, uint32_t color, bool filled, uint32_t segments) = 0;
    // The arguments go through C varargs, so the compiler does not match them to the format. Pass
    // plain values and character pointers, not string objects.
    virtual void DrawText(const Point2& position, int32_t fontSize, uint32_t color, const char16_t* format, ...) = 0;
    virtual void MeasureText(int32_t* width, int32_t* height, int32_t fontSize, const char16_t* format, ...) = 0;
    virtual void DrawPieChart(const Point2& centre, float radius, const std::vector<PieSlice>& slices) = 0;
    // An array parameter is only a pointer in C++, so the length 4 is not enforced; the caller
    // must supply four readable integers.
    virtual void AddTriangleRegion(const Point2& c0, const Point2& c1, const Point2& c2, const int32_t values[4]) = 0;
    virtual void AddRectRegion(const Point2& minimum, const Point2& maximum, const int32_t values[4]) = 0;
    virtual void AddCircleRegion(const Point2& centre, float radius, const int32_t values[4]) = 0;
    // The first region holding the point: its caller values (first two, last two).
    virtual bool QueryRegions(const Point2& point, int32_t* firstPair, int32_t* secondPair) const = 0;

protected:
    // Protected, so that deleting through an interface pointer does not compile; holders of a
    // canvas have to call Release instead.
    virtual ~IRenderCanvas() = default;
};

// One run of primitives that can go out in a single draw call. Positions are offsets rather than
// pointers, so they stay valid when the canvas vectors grow and reallocate.
struct CanvasDrawRecord {
    uint32_t material = 0;
    uint32_t textureId = 0; // 0: untextured
    platform::PrimitiveType type = platform::PrimitiveType::LineList;
    uint32_t primitiveCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    // Indices count from the record's own first vertex: with firstVertex 40, a stored index of 2
    // means vertex 42. This lets 16-bit indices serve a canvas whose vertex vector is longer than
    // 65536, as long as each single record stays within that reach.
    uint32_t firstIndex = 0, indexCount = 0;
};

// Pre-transformed canvas vertices; textured ones may move by half a pixel.
QuadVertex MakeCanvasVertex(float x, float y, uint32_t color, uint32_t material);
QuadVertex MakeCanvasTexturedVertex(float x, float y, uint32_t color, float u, float v, uint32_t material,
                                    bool halfPixel);

// -1, 0 or 1: the side of the line through a and b that p lies on.
int PointSideOfLine(const Point2& a, const Point2& b, const Point2& p, float tolerance);

// The list base lets the manager reach its canvases for device loss and release without a separate
// container.
class CRenderCanvas final : public IRenderCanvas, public TListItem<CRenderCanvas> {
public:
    static constexpr uint32_t kPieWedges = 100;
    static constexpr size_t kTextCapacity = 1023;

    // Construction alone is not the whole setup: CreateCanvas links the object into the manager's
    // list afterwards, and the manager's Release and OnDeviceLost work through that list.
    explicit CRenderCanvas(CRenderCanvasManager& manager);
    ~CRenderCanvas() override;

    void Release() override;
    void Clear() override;
    // Looks at draw records only. A canvas that holds nothing but hit regions still reports itself
    // clear.
    bool IsClear() const override { return IsPassEmpty(0) && IsPassEmpty(1); }
    // A pass above 1 counts as empty here, whereas Records and SetRenderPass turn it into pass 1.
    // With primitives in pass 1, IsPassEmpty(5) is true although Records(5) returns a filled list.
    // The range test must stay first, as it guards the array access.
    bool IsPassEmpty(uint32_t pass) const override { return pass > 1 || m_records[pass].empty(); }
    void SetClearOnRender(bool on) override { m_clearOnRender = on; }
    bool GetClearOnRender() const override { return m_clearOnRender; }
    void SetMaterial(uint32_t material) override { m_material = material; }
    uint32_t GetMaterial() const override { return m_material; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool GetVisible() const override { return m_visible; }
    // Clamping keeps m_pass a valid index into the two-element m_records; a request for pass 7 is
    // stored as 1.
    void SetRenderPass(uint32_t pass) override { m_pass = pass > 1 ? 1 : pass; }
    uint32_t GetRenderPass() const override { return m_pass; }
    void Render(const Matrix3& matrix, uint32_t pass) override;
    void DrawLine(const Point2& a, const Point2& b, uint32_t color) override;
    void DrawLineGradient(const Point2& a, const Point2& b, uint32_t colorA, uint32_t colorB) override;
    void DrawPolylineColors(uint32_t count, const Point2* points, const uint32_t* colors) override;
    void DrawPolyline(uint32_t count, const Point2* points, uint32_t color) override;
    void DrawTriangle(const Point2& a, const Point2& b, const Point2& c, uint32_t color, bool filled) override;
    void DrawRect(float x, float y, float width, float height, uint32_t color, bool filled) override;
    void DrawQuad(const Point2& corner, const Point2& opposite, uint32_t color, bool filled) override;
    void DrawTexturedRect(float x, float y, float width, float height, uint32_t color, uint32_t textureId,
                          const TexRect* textureRect) override;
    void DrawTexturedQuad(const Point2& corner, const Point2& opposite, uint32_t color, uint32_t textureId,
                          const TexRect* textureRect) override;
    void DrawCircle(const Point2& centre, float radius, uint32_t color, bool filled, uint32_t segments) override;
    void DrawText(const Point2& position, int32_t fontSize, uint32_t color, const char16_t* format, ...) override;
    void MeasureText(int32_t* width, int32_t* height, int32_t fontSize, const char16_t* format, ...) override;
    void DrawPieChart(const Point2& centre, float radius, const std::vector<PieSlice>& slices) override;
    void AddTriangleRegion(const Point2& c0, const Point2& c1, const Point2& c2, const int32_t values[4]) override;
    void AddRectRegion(const Point2& minimum, const Point2& maximum, const int32_t values[4]) override;
    void AddCircleRegion(const Point2& centre, float radius, const int32_t values[4]) override;
    bool QueryRegions(const Point2& point, int32_t* firstPair, int32_t* secondPair) const override;

    // The record new primitives of the type and texture join in the current pass.
    CanvasDrawRecord& GetDrawRecord(platform::PrimitiveType type, uint32_t textureId);

    // Returns a reference to the live vector, so recording or clearing afterwards can invalidate
    // iterators and record references taken from it.
    const std::vector<CanvasDrawRecord>& Records(uint32_t pass) const { return m_records[pass > 1 ? 1 : pass]; }
    const std::vector<QuadVertex>& Vertices() const { return m_vertices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }
    const std::vector<uint32_t>& HeldTextures() const { return m_heldTextures; }

private:
    struct TriangleRegion {
        int32_t values[4];
        Point2 corners[3];
    };
    struct RectRegion {
        int32_t values[4];
        Point2 minimum, maximum;
    };
    struct CircleRegion {
        int32_t values[4];
        Point2 centre;
        float radius;
    };

    // Appends the vertices and the record-relative indices to the record.
    void Append(CanvasDrawRecord& record, const QuadVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                uint32_t indexCount, uint32_t primitives);
    // The formatted text, cut at the buffer's size; false when it is empty.
    static bool PrintText(WString& out, const char16_t* format, va_list args);

    // A reference, so the manager has to outlive the canvas; its destructor releases the linked
    // canvases before its own members go.
    CRenderCanvasManager& m_manager;
    // Only the records are split by pass. Vertices and indices of both passes share the vectors
    // below, so one pass cannot be dropped by emptying those.
    std::vector<CanvasDrawRecord> m_records[2];
    std::vector<QuadVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    // Ids of textures this canvas holds through the manager, kept so that it can give back its own
    // holds and not those of another canvas.
    std::vector<uint32_t> m_heldTextures;
    // Each shape has its own list and no sequence number, so the order in which regions of
    // different shapes were added is not kept.
    std::vector<TriangleRegion> m_triangleRegions;
    std::vector<RectRegion> m_rectRegions;
    std::vector<CircleRegion> m_circleRegions;
    uint32_t m_material = 1; // eMaterialAlpha
    bool m_clearOnRender = false;
    bool m_visible = true;
    // A new canvas records into pass 1 until SetRenderPass(0) is called.
    uint32_t m_pass = 1;
};

} // namespace TolvEngine

#pragma once
// The drawing canvas of a scene instance, kept by the render manager's canvas
// manager: the instance registry's canvas factory makes these once the
// render manager has its canvases.
#include "engine/scene/instances/IInstanceCanvas.h"

#include <memory>

namespace TolvEngine {

class CRenderCanvasManager;
class IRenderCanvas;
class RenderManager;

class RenderInstanceCanvas final : public IInstanceCanvas {
public:
    // A canvas of the running render manager; null while it has no canvases.
    static std::unique_ptr<IInstanceCanvas> Make();

    RenderInstanceCanvas(RenderManager& render, CRenderCanvasManager& manager, IRenderCanvas& canvas);
    ~RenderInstanceCanvas() override;

    void Clear() override;
    bool IsClear() const override;
    void SetClearOnRender(bool on) override;
    bool GetClearOnRender() const override;
    void SetVisible(bool on) override;
    bool IsVisible() const override;
    void SetRenderPass(int32_t pass) override;
    bool HasContentInPass(int32_t pass) const override;
    void Render(int32_t pass, const Matrix3& world) override;

    void DrawLine(float x1, float y1, float x2, float y2, uint32_t color) override;
    void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t color,
                      bool filled) override;
    void DrawRect(float x1, float y1, float x2, float y2, uint32_t color, bool filled) override;
    void DrawCircle(float x, float y, float radius, uint32_t color, int32_t segments, bool filled) override;
    void DrawTextLine(float x, float y, float size, uint32_t color, const WString& text) override;
    void DrawTexture(float left, float top, float right, float bottom, uint32_t textureId, float uMin, float vMin,
                     float uMax, float vMax) override;

    void AddRectRegion(float left, float top, float right, float bottom, const int32_t values[4]) override;
    bool QueryRegions(float x, float y, int32_t idPair[2], int32_t dataPair[2]) const override;

private:
    // Null once the canvas manager that owned the canvas has gone (it deletes
    // its canvases with itself).
    IRenderCanvas* Live() const;

    RenderManager& m_render;
    CRenderCanvasManager& m_manager;
    IRenderCanvas& m_canvas;
};

} // namespace TolvEngine

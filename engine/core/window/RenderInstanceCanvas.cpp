/*
 * Forwards a scene instance's drawing calls to one canvas that the render manager's canvas manager
 * owns. Every member function after the constructor first asks Live() whether that owner still
 * exists, since an instance can outlive the renderer. Without it, changes and draws do nothing,
 * and queries answer as an empty, invisible canvas would.
 */
#include "engine/core/window/RenderInstanceCanvas.h"

#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/render/canvas/RenderCanvasManager.h"

namespace TolvEngine {

// Gives null at the first missing link: no render manager, no canvas manager, or no canvas
// created. The constructor can therefore hold references and needs no null checks.
std::unique_ptr<IInstanceCanvas> RenderInstanceCanvas::Make() {
    RenderManager* render = RenderManager::GetInstance();
    CRenderCanvasManager* manager = render ? CRenderCanvasManager::Of(*render) : nullptr;
    IRenderCanvas* canvas = manager ? manager->CreateCanvas() : nullptr;
    if (!canvas) return nullptr;
    return std::make_unique<RenderInstanceCanvas>(*render, *manager, *canvas);
}

RenderInstanceCanvas::RenderInstanceCanvas(RenderManager& render, CRenderCanvasManager& manager,
                                           IRenderCanvas& canvas)
    : m_render(render), m_manager(manager), m_canvas(canvas) {}

// Releases the canvas only while its manager lives; otherwise the manager has already deleted it,
// and a release would touch freed memory.
RenderInstanceCanvas::~RenderInstanceCanvas() {
    if (IRenderCanvas* canvas = Live()) canvas->Release();
}

// Compares addresses only, so the stored references are not read even if their objects are gone.
// With no render manager the first comparison already differs, and Of() is not reached.
IRenderCanvas* RenderInstanceCanvas::Live() const {
    RenderManager* render = RenderManager::GetInstance();
    if (render != &m_render || CRenderCanvasManager::Of(*render) != &m_manager) return nullptr;
    return &m_canvas;
}

void RenderInstanceCanvas::Clear() {
    if (IRenderCanvas* c = Live()) c->Clear();
}

bool RenderInstanceCanvas::IsClear() const {
    const IRenderCanvas* c = Live();
    return !c || c->IsClear();
}

void RenderInstanceCanvas::SetClearOnRender(bool on) {
    if (IRenderCanvas* c = Live()) c->SetClearOnRender(on);
}

bool RenderInstanceCanvas::GetClearOnRender() const {
    const IRenderCanvas* c = Live();
    return c && c->GetClearOnRender();
}

void RenderInstanceCanvas::SetVisible(bool on) {
    if (IRenderCanvas* c = Live()) c->SetVisible(on);
}

bool RenderInstanceCanvas::IsVisible() const {
    const IRenderCanvas* c = Live();
    return c && c->GetVisible();
}

// Folds the pass to 0 or 1: 3 becomes 1, and -1 becomes 0. HasContentInPass and Render do not fold
// theirs.
void RenderInstanceCanvas::SetRenderPass(int32_t pass) {
    if (IRenderCanvas* c = Live()) c->SetRenderPass(pass > 0 ? 1u : 0u);
}

// A negative pass is turned away before the cast, which would make -1 into 4294967295.
bool RenderInstanceCanvas::HasContentInPass(int32_t pass) const {
    const IRenderCanvas* c = Live();
    return c && pass >= 0 && !c->IsPassEmpty(uint32_t(pass));
}

void RenderInstanceCanvas::Render(int32_t pass, const Matrix3& world) {
    if (IRenderCanvas* c = Live(); c && pass >= 0) c->Render(world, uint32_t(pass));
}

void RenderInstanceCanvas::DrawLine(float x1, float y1, float x2, float y2, uint32_t color) {
    if (IRenderCanvas* c = Live()) c->DrawLine({x1, y1}, {x2, y2}, color);
}

void RenderInstanceCanvas::DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t color,
                                        bool filled) {
    if (IRenderCanvas* c = Live()) c->DrawTriangle({x1, y1}, {x2, y2}, {x3, y3}, color, filled);
}

void RenderInstanceCanvas::DrawRect(float x1, float y1, float x2, float y2, uint32_t color, bool filled) {
    if (IRenderCanvas* c = Live()) c->DrawQuad({x1, y1}, {x2, y2}, color, filled);
}

// Texture id 0 draws nothing. The UV rect is a local, so the pointer given to the canvas is good
// for this call only.
void RenderInstanceCanvas::DrawTexture(float left, float top, float right, float bottom, uint32_t textureId,
                                       float uMin, float vMin, float uMax, float vMax) {
    const TexRect rect{uMin, vMin, uMax, vMax};
    if (IRenderCanvas* c = Live(); c && textureId)
        c->DrawTexturedQuad({left, top}, {right, bottom}, 0xFFFFFFFF, textureId, &rect);
}

void RenderInstanceCanvas::DrawCircle(float x, float y, float radius, uint32_t color, int32_t segments,
                                      bool filled) {
    if (IRenderCanvas* c = Live(); c && segments > 0) c->DrawCircle({x, y}, radius, color, filled, uint32_t(segments));
}

// The text goes in as an argument of "%s", not as the format, so a percent sign in it is drawn as
// written. The size loses its fraction: 12.9 becomes 12.
void RenderInstanceCanvas::DrawTextLine(float x, float y, float size, uint32_t color, const WString& text) {
    if (IRenderCanvas* c = Live()) c->DrawText({x, y}, int32_t(size), color, u"%s", text.c_str());
}

void RenderInstanceCanvas::AddRectRegion(float left, float top, float right, float bottom, const int32_t values[4]) {
    if (IRenderCanvas* c = Live()) c->AddRectRegion({left, top}, {right, bottom}, values);
}

bool RenderInstanceCanvas::QueryRegions(float x, float y, int32_t idPair[2], int32_t dataPair[2]) const {
    const IRenderCanvas* c = Live();
    return c && c->QueryRegions({x, y}, idPair, dataPair);
}

} // namespace TolvEngine

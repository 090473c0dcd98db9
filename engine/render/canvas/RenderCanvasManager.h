#pragma once
// Makes the canvases and keeps them in a list, owns the dynamic buffers all
// of them draw through and caches the console font by size. The render
// manager owns it (through its canvas-manager hook) and drives it through
// device loss and the end of each frame.
#include "engine/render/DynamicBuffers.h"
#include "engine/render/RenderHooks.h"
#include "engine/render/TListItem.h"
#include "engine/render/canvas/RenderCanvas.h"

#include <cstdint>
#include <memory>
#include <set>

namespace TolvEngine {

class RenderManager;
class TextRenderer;
class RenderTextTextureHost;

class IRenderCanvasManager {
public:
    virtual RenderManager& GetRenderManager() = 0;
    virtual CDynamicVertexBuffer* GetVertexBuffer() = 0;
    virtual CDynamicIndexBuffer* GetIndexBuffer() = 0;
    virtual int32_t GetConsoleFont(TextRenderer& text, int32_t size) = 0;
    virtual void Release() = 0;
    virtual IRenderCanvas* CreateCanvas() = 0;
    virtual void EndFrame() = 0;
    virtual bool Init() = 0;
    virtual bool OnDeviceRestore() = 0;
    virtual void OnDeviceLost() = 0;

protected:
    virtual ~IRenderCanvasManager() = default;
};

class CRenderCanvasManager final : public IRenderCanvasManager, public ICanvasManagerLink {
public:
    static constexpr uint32_t kBufferVertices = 16384;
    static constexpr uint32_t kBufferIndices = 16384;
    static constexpr int32_t kConsoleFontSlots = 128;

    // Makes the shared buffers on the manager's device; installs a text
    // texture host when none is set, so that canvas text can be rendered.
    explicit CRenderCanvasManager(RenderManager& manager);
    ~CRenderCanvasManager() override;

    // The render manager's hook: one canvas manager with its first device.
    static void Install(RenderManager& manager);
    // The canvas manager of the render manager, or null.
    static CRenderCanvasManager* Of(RenderManager& manager);

    RenderManager& GetRenderManager() override { return m_manager; }
    CDynamicVertexBuffer* GetVertexBuffer() override { return m_vertexBuffer.get(); }
    CDynamicIndexBuffer* GetIndexBuffer() override { return m_indexBuffer.get(); }
    int32_t GetConsoleFont(TextRenderer& text, int32_t size) override;
    // Deletes every canvas and lets the cached fonts and the buffers go.
    void Release() override;
    IRenderCanvas* CreateCanvas() override;
    void EndFrame() override;
    bool Init() override { return true; }
    bool OnDeviceRestore() override { return true; }
    void OnDeviceLost() override;

    // The canvas-hold flags of texture resources: a held texture keeps one
    // reference of the canvas that first drew it until that canvas clears.
    bool HoldTexture(uint32_t id);
    bool IsTextureHeld(uint32_t id) const { return m_heldTextures.count(id) != 0; }
    void UnholdTexture(uint32_t id);

    size_t CanvasCount() const;

private:
    friend class CRenderCanvas;

    RenderManager& m_manager;
    std::unique_ptr<CDynamicVertexBuffer> m_vertexBuffer;
    std::unique_ptr<CDynamicIndexBuffer> m_indexBuffer;
    TListItem<CRenderCanvas> m_canvases;
    int32_t m_consoleFonts[kConsoleFontSlots];
    TextRenderer* m_fontOwner = nullptr; // the renderer the cached fonts came from
    std::set<uint32_t> m_heldTextures;
    std::unique_ptr<RenderTextTextureHost> m_textHost;
};

} // namespace TolvEngine

/*
 * Creates canvases, shares one vertex and one index buffer among them, and caches console fonts
 * and texture holds on their behalf. Install registers a factory in the render manager's hooks,
 * and Of finds the resulting object again. Fonts are acquired on first use and remembered together
 * with the text renderer they came from, which is compared with the current instance before it is
 * used. Release drops canvases first, then fonts, then buffers.
 */
#include "engine/render/canvas/RenderCanvasManager.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/render/canvas/RenderTextTextureHost.h"
#include "engine/render/text/TextRenderer.h"

#include <algorithm>

namespace TolvEngine {

namespace {
constexpr const char16_t* kConsoleFace = u"Lucida Console";
} // namespace

CRenderCanvasManager::CRenderCanvasManager(RenderManager& manager) : m_manager(manager) {
    // -1 marks an empty slot, because 0 is already a valid font index.
    std::fill(std::begin(m_consoleFonts), std::end(m_consoleFonts), -1);
    m_vertexBuffer = manager.CreateVertexBuffer(kBufferVertices, sizeof(QuadVertex), kQuadVertexFvf);
    m_indexBuffer = manager.CreateIndexBuffer(kBufferIndices);
    // The host is global, so one that is already set is left alone; m_textHost then stays null and
    // the destructor leaves the global host untouched.
    if (!GetTextTextureHost()) {
        m_textHost = std::make_unique<RenderTextTextureHost>(manager);
        SetTextTextureHost(m_textHost.get());
    }
}

CRenderCanvasManager::~CRenderCanvasManager() {
    Release();
    if (m_textHost && GetTextTextureHost() == m_textHost.get()) {
        // Text textures made through this host go before it does.
        if (TextRenderer* text = TextRenderer::GetInstance()) text->ClearGlyphCaches();
        SetTextTextureHost(nullptr);
    }
}

void CRenderCanvasManager::Install(RenderManager& manager) {
    manager.Hooks().makeCanvasManager = [](RenderManager& m) -> std::unique_ptr<ICanvasManagerLink> {
        return std::make_unique<CRenderCanvasManager>(m);
    };
}

CRenderCanvasManager* CRenderCanvasManager::Of(RenderManager& manager) {
    return dynamic_cast<CRenderCanvasManager*>(manager.GetCanvasManager());
}

void CRenderCanvasManager::Release() {
    m_canvases.ForEach([](CRenderCanvas& canvas) { canvas.Release(); });
    // Fonts of a text renderer that is already gone went with it.
    if (m_fontOwner && TextRenderer::GetInstance() == m_fontOwner) {
        for (int32_t& font : m_consoleFonts) {
            if (font >= 0) m_fontOwner->ReleaseFont(font);
        }
    }
    std::fill(std::begin(m_consoleFonts), std::end(m_consoleFonts), -1);
    m_fontOwner = nullptr;
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

IRenderCanvas* CRenderCanvasManager::CreateCanvas() {
    auto* canvas = new CRenderCanvas(*this);
    // m_canvases is the head of a ring, so linking before it appends at the end of the list.
    canvas->LinkBefore(&m_canvases);
    return canvas;
}

size_t CRenderCanvasManager::CanvasCount() const {
    size_t count = 0;
    for (const TListItem<CRenderCanvas>* i = m_canvases.Next(); i != &m_canvases; i = i->Next()) ++count;
    return count;
}

int32_t CRenderCanvasManager::GetConsoleFont(TextRenderer& text, int32_t size) {
    // The size is itself the slot index, so sizes 0 to 127 are served and 128 yields -1.
    if (size < 0 || size >= kConsoleFontSlots) return -1;
    if (m_fontOwner && m_fontOwner != &text) {
        if (TextRenderer::GetInstance() == m_fontOwner) return -1; // the slots hold another renderer's indices
        std::fill(std::begin(m_consoleFonts), std::end(m_consoleFonts), -1); // that renderer is gone
        m_fontOwner = nullptr;
    }
    // Taken by reference so that the acquired index lands in the cache. A failed acquisition
    // leaves the slot negative, and the next call tries again.
    int32_t& slot = m_consoleFonts[size];
    if (slot < 0) {
        FontDescriptor descriptor;
        descriptor.face = kConsoleFace;
        descriptor.size = size;
        slot = text.AcquireFont(descriptor, true, true);
        if (slot >= 0) m_fontOwner = &text;
    }
    return slot;
}

void CRenderCanvasManager::EndFrame() {
    if (!m_fontOwner || TextRenderer::GetInstance() != m_fontOwner) return;
    for (int32_t font : m_consoleFonts) {
        // Drops the cached glyphs but keeps the fonts acquired, so their slots remain usable in
        // the next frame.
        if (Font* f = font >= 0 ? m_fontOwner->GetFont(font) : nullptr) f->ClearGlyphCache();
    }
}

void CRenderCanvasManager::OnDeviceLost() {
    // Canvases are cleared, not released, so pointers held by callers survive the device loss.
    m_canvases.ForEach([](CRenderCanvas& canvas) { canvas.Clear(); });
}

bool CRenderCanvasManager::HoldTexture(uint32_t id) {
    // True goes only to the call that takes the hold. False means either already held or not
    // obtainable, and such a caller must not unhold.
    if (m_heldTextures.count(id)) return false;
    ResourceManager* resources = ResourceManager::GetInstance();
    ResourceBase* resource = resources ? resources->GetResource(id, true) : nullptr;
    if (!resource) return false;
    resource->AddRef();
    m_heldTextures.insert(id);
    return true;
}

void CRenderCanvasManager::UnholdTexture(uint32_t id) {
    // Erasing first makes a repeated call harmless: the second finds no id and releases no further
    // reference.
    if (!m_heldTextures.erase(id)) return;
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->Release(id);
}

} // namespace TolvEngine

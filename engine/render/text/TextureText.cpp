/*
 * Draws a text as one textured quad whose image comes from the text renderer. The object holds at
 * most one font reference, in m_font, together with the request that obtained it, so that CopyFrom
 * can ask for the same font again. SetFont and CopyFrom take the new reference before giving up
 * the old one. Render lays the text out in the box, then draws the shadow and the text from the
 * same image.
 */
#include "engine/render/text/TextureText.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/RenderManager.h"
#include "engine/render/text/TextRenderer.h"

#include <cmath>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(TextureText, "TextureText", Instance_Text, &CreateNew<TextureText>, u"TextureText")

const LuaClassSpec& TextureText::GetLuaClassSpec() {
    static const LuaClassSpec desc{"TextureText", {&Instance_Text::GetLuaClassName}, {},
                                   &LuaClass<TextureText>::ConstructFromLua};
    return desc;
}

TextureText::~TextureText() { ReleaseFont(); }

// Setting m_font to -1 makes a repeated call do nothing, so the destructor can follow Init without
// releasing twice. The renderer may already be gone when the object is destroyed.
void TextureText::ReleaseFont() {
    if (m_font < 0) return;
    if (TextRenderer* renderer = TextRenderer::GetInstance()) renderer->ReleaseFont(m_font);
    m_font = -1;
}

void TextureText::Init(const WString& name) {
    Instance_Text::Init(name);
    ReleaseFont();
}

bool TextureText::SetFont(const WString& face, int32_t size, bool bold, bool italic) {
    TextRenderer* renderer = TextRenderer::GetInstance();
    if (!renderer) return false;
    FontDescriptor request;
    request.face = face;
    request.size = size;
    request.bold = bold;
    request.italic = italic;
    const int32_t font = renderer->AcquireFont(request, false, false);
    if (font < 0) return false;
    // The old font goes only after the new one is held. With an equal request the count goes from
    // 1 to 2 and back to 1, where the other order would destroy the font and load it again.
    ReleaseFont();
    m_font = font;
    m_request = request;
    return true;
}

// Without a font m_font is -1, for which the renderer returns an empty size.
TextSize TextureText::GetTextSize(const WString& text) {
    TextRenderer* renderer = TextRenderer::GetInstance();
    return renderer ? renderer->MeasureText(m_font, text) : TextSize{};
}

TextSize TextureText::GetRenderSize() {
    TextRenderer* renderer = TextRenderer::GetInstance();
    Font* font = renderer ? renderer->GetFont(m_font) : nullptr;
    return font ? font->MeasureTextWrapped(m_displayText, int32_t(m_boxWidth)) : TextSize{};
}

void TextureText::CopyFrom(const Instance_Base& source) {
    Instance_Text::CopyFrom(source);
    const auto* other = dynamic_cast<const TextureText*>(&source);
    TextRenderer* renderer = TextRenderer::GetInstance();
    int32_t font = -1;
    FontDescriptor request;
    if (other && other->m_font >= 0 && renderer) {
        // The same request finds the other's entry and counts one more holder;
        // taken before ours goes, so a copy of itself keeps its font.
        font = renderer->AcquireFont(other->m_request, false, false);
        request = other->m_request;
    }
    // A source that is no TextureText or has no font leaves this object without one, and with a
    // blank request.
    ReleaseFont();
    m_font = font;
    m_request = request;
}

void TextureText::Render(const Matrix3& parent, float parentOpacity) {
    if (!m_visible) return;
    RenderManager* manager = RenderManager::GetInstance();
    QuadBatcher* batcher = manager ? manager->GetBatcher() : nullptr;
    TextRenderer* renderer = TextRenderer::GetInstance();
    if (!batcher) return;
    const float opacity = m_opacity * parentOpacity;
    Matrix3 world;
    const bool filter = MakeWorldMatrix(parent, world);
    Matrix3 box;
    Matrix3::Multiply(world, MakeRectTransform(m_boxWidth, 0, 0, m_boxHeight), box);
    const uint32_t color = ScaleAlpha(255, opacity) << 24 | m_color;

    RenderCanvasPass(0, world);
    const TextImage image =
        renderer ? renderer->LayoutText(m_layoutFlags, m_font, m_displayText, m_boxWidth, m_boxHeight) : TextImage{};
    const TexRect rect{image.u0, image.vTop, image.u1, image.vBottom};
    // Each call shifts its own copy of the box, so offsets do not add up. They are added to the
    // finished matrix and are therefore not scaled by the world transform.
    auto draw = [&](float dx, float dy, uint32_t c) {
        Matrix3 moved = box;
        moved.m[6] += dx;
        moved.m[7] += dy;
        batcher->DrawImage(rect, moved, image.textureId, c, m_material, filter, false);
    };
    // The shadow is drawn first so that the text lies on top of it.
    if (m_shadowX != 0 || m_shadowY != 0) {
        if (m_quadDropShadow) {
            // The four copies go to all sign combinations, so the signs of the offsets do not
            // matter: (2, -1) and (2, 1) both draw at (±2, ±1).
            const float x = std::fabs(m_shadowX), y = std::fabs(m_shadowY);
            const uint32_t alpha = ScaleAlpha(m_shadowColor >> 24, opacity);
            const uint32_t shadow = alpha << 24 | (m_shadowColor & 0xFFFFFFu);
            draw(x, y, shadow);
            draw(-x, y, shadow);
            draw(x, -y, shadow);
            draw(-x, -y, shadow);
        } else {
            draw(m_shadowX, m_shadowY, m_shadowColor);
        }
    }
    draw(0, 0, color);
    RenderCanvasPass(1, world);
}

} // namespace TolvEngine

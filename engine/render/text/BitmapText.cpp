/*
 * Connects the text instance to the quads that hold its font and character layout. Changes of text
 * or font, and copying, end in Layout, which rebuilds the quads from the display text, box and
 * flags; Render then draws what the last layout left.
 */
#include "engine/render/text/BitmapText.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/strings/StringTable.h"
#include "engine/render/RenderManager.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(BitmapText, "BitmapText", Instance_Text, &CreateNew<BitmapText>, u"TextureText")

const LuaClassSpec& BitmapText::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BitmapText", {&Instance_Text::GetLuaClassName}, {},
                                   &LuaClass<BitmapText>::ConstructFromLua};
    return desc;
}

BitmapText::~BitmapText() = default;

// Must run after any change to the text or font made here, since Render does not lay out by
// itself.
void BitmapText::Layout() {
    m_quads.Layout(m_displayText, int32_t(m_boxWidth), int32_t(m_boxHeight), m_layoutFlags);
}

bool BitmapText::SetFont(const WString& face, int32_t, bool, bool) {
    if (!m_quads.SetFont(face)) return false;
    // The quads of the font held before were emptied: the text comes back in the new one.
    Layout();
    return true;
}

void BitmapText::SetText(const WString& text) {
    if (text == m_displayText) return;
    // A translation reference loses its first three characters and the rest is the string table
    // key; other text goes through ResolveText. The second comparison spares a layout when the
    // resolved text is already shown.
    const WString resolved = IsTranslationReference(text) ? StringTable::GetString(text.substr(3)) : ResolveText(text);
    if (resolved == m_displayText) return;
    m_displayText = resolved;
    Layout();
}

// Measures the text exactly as given, without the resolving done in SetText, against the current
// box and flags.
TextSize BitmapText::GetTextSize(const WString& text) {
    const BitmapTextSize size = m_quads.Measure(text, int32_t(m_boxWidth), int32_t(m_boxHeight), m_layoutFlags);
    return {size.width, size.height};
}

TextSize BitmapText::GetRenderSize() {
    const BitmapTextSize size = m_quads.GetRenderSize();
    return {size.width, size.height};
}

void BitmapText::CopyFrom(const Instance_Base& source) {
    Instance_Text::CopyFrom(source);
    const auto* other = dynamic_cast<const BitmapText*>(&source);
    if (other) m_quads.ShareFont(other->m_quads);
    else m_quads.ShareFont(BitmapTextQuads{});
    Layout();
}

void BitmapText::Render(const Matrix3& parent, float parentOpacity) {
    if (!m_visible) return;
    RenderManager* manager = RenderManager::GetInstance();
    QuadBatcher* batcher = manager ? manager->GetBatcher() : nullptr;
    if (!batcher) return;
    Matrix3 world;
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    // The alpha is ORed in, so m_color must keep its top eight bits clear: alpha 128 and colour
    // 0x00336699 give 0x80336699.
    const uint32_t color = ScaleAlpha(255, m_opacity * parentOpacity) << 24 | m_color;
    RenderCanvasPass(0, world);
    // The quads cut the translation themselves when they do not filter.
    m_quads.Render(*batcher, world, color, m_material, m_allowFiltering != 0);
    RenderCanvasPass(1, world);
}

} // namespace TolvEngine

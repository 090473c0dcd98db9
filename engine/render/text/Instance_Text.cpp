/*
 * Holds a text instance's box, colour, layout flags and shown text, and the helpers for placing
 * it. SetText resolves its input to the text to show, and box changes invalidate the transform.
 * Font choice and text measuring have no effect here: they return false and empty sizes.
 */
#include "engine/render/text/Instance_Text.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/strings/StringTable.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Instance_Text, "Instance_Text", Instance_Base, &CreateNew<Instance_Text>, u"Text")

const LuaClassSpec& Instance_Text::GetLuaClassSpec() {
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"Instance_Text", {&Instance_Base::GetLuaClassName}, {}, &LuaClass<Instance_Text>::ConstructFromLua};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

Instance_Text::Instance_Text() { m_type = kInstanceText; }

Instance_Text::~Instance_Text() = default;

void Instance_Text::Init(const WString& name) {
    Instance_Base::Init(name);
    m_color = kNoColor;
    m_layoutFlags = 0;
    m_type = kInstanceText;
    m_inputEnabled = 0;
}

void Instance_Text::ComputeLocalBounds(Point2 c[4]) {
    // The corners go in pairs by x, not round the outline, so c[1] and c[2] lie on a diagonal.
    const float w = float(m_boxWidth), h = float(m_boxHeight);
    c[0] = {0, 0};
    c[1] = {0, h};
    c[2] = {w, 0};
    c[3] = {w, h};
}

void Instance_Text::SetWidth(uint32_t width) {
    m_boxWidth = width;
    InvalidateTransform(this, false);
}

void Instance_Text::SetHeight(uint32_t height) {
    m_boxHeight = height;
    InvalidateTransform(this, false);
}

TextSize Instance_Text::GetTextSize(const WString&) { return {}; }

TextSize Instance_Text::GetRenderSize() { return {}; }

bool Instance_Text::SetFont(const WString&, int32_t, bool, bool) { return false; }

bool Instance_Text::IsTranslationReference(const WString& text) {
    // At least one character must follow the prefix; "|T|" alone is ordinary text.
    return text.size() >= 4 && StartsWith(text, u"|T|");
}

void Instance_Text::SetText(const WString& text) {
    // Compares with the text shown, so a reference that differs from its translation is looked up
    // again each time it is set.
    if (text == m_displayText) return;
    if (IsTranslationReference(text)) {
        // "|T|menu_ok" leaves the key "menu_ok".
        m_textKey = text.substr(3);
        m_displayText = StringTable::Translate(m_textKey, m_textSource);
    } else {
        m_displayText = ResolveText(text);
    }
}

void Instance_Text::CopyFrom(const Instance_Base& source) {
    Instance_Base::CopyFrom(source);
    const auto* other = dynamic_cast<const Instance_Text*>(&source);
    // A source of another class passes on only what the base copies.
    if (!other) return;
    SetText(other->m_displayText);
    m_color = other->m_color;
    m_layoutFlags = other->m_layoutFlags;
    m_boxWidth = other->m_boxWidth;
    m_boxHeight = other->m_boxHeight;
    m_quadDropShadow = other->m_quadDropShadow;
    InvalidateTransform(this, false);
}

void Instance_Text::RenderCanvasPass(int32_t pass, const Matrix3& world) {
    IInstanceCanvas* canvas = m_canvas.get();
    if (!canvas || !canvas->IsVisible() || !canvas->HasContentInPass(pass)) return;
    // The canvas draws past the batcher: what is collected goes first.
    RenderManager* manager = RenderManager::GetInstance();
    if (manager && manager->GetBatcher()) manager->GetBatcher()->SetBatch(nullptr);
    canvas->Render(pass, world);
}

bool Instance_Text::MakeWorldMatrix(const Matrix3& parent, Matrix3& world) {
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    const bool filter = m_allowFiltering && !world.IsIdentity();
    // Without filtering, elements 6 and 7 are cut to whole numbers, 10.7 to 10. The caller learns
    // from the result which case applied.
    if (!filter) {
        world.m[6] = std::trunc(world.m[6]);
        world.m[7] = std::trunc(world.m[7]);
    }
    return filter;
}

uint32_t Instance_Text::ScaleAlpha(uint32_t alpha, float opacity) {
    // Alpha 128 at opacity 0.5 gives 64, and 200 at 2 is held to 255. The range tests precede the
    // cast because converting an out-of-range float is undefined.
    const float scaled = std::trunc(float(alpha) * opacity);
    if (!(scaled > 0)) return 0; // NaN too
    return scaled >= 255 ? 255u : uint32_t(scaled);
}

} // namespace TolvEngine

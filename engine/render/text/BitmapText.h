#pragma once
// Text drawn with a bitmap font: one quad per character from the font's
// page textures; no drop shadow.
#include "engine/render/bitmapfont/BitmapTextQuads.h"
#include "engine/render/text/Instance_Text.h"

namespace TolvEngine {

class BitmapText : public Instance_Text {
    TOLV_DECLARE_RCLASS(BitmapText)
    TOLV_DECLARE_LUA_CLASS(BitmapText)

public:
    BitmapText() = default;
    ~BitmapText() override;

    void Render(const Matrix3& parent, float parentOpacity) override;
    void CopyFrom(const Instance_Base& source) override;

    // The face's font ("fonts\" + face); size and style are ignored. False
    // (the font held stays) when the file is missing or not a font. A new
    // font lays the display text out again.
    bool SetFont(const WString& face, int32_t size, bool bold, bool italic) override;
    // Key and source are not kept for bitmap texts.
    void SetText(const WString& text) override;
    TextSize GetTextSize(const WString& text) override;
    TextSize GetRenderSize() override;

    const BitmapTextQuads& Quads() const { return m_quads; }

private:
    void Layout();

    BitmapTextQuads m_quads;
};

} // namespace TolvEngine

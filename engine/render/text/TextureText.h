#pragma once
// Text drawn with a font of the text renderer: the text is rendered into a
// cached texture and drawn as one quad, with an optional drop shadow.
#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/Instance_Text.h"

namespace TolvEngine {

class TextureText : public Instance_Text {
    TOLV_DECLARE_RCLASS(TextureText)
    TOLV_DECLARE_LUA_CLASS(TextureText)

public:
    TextureText() = default;
    ~TextureText() override;

    void Init(const WString& name) override;
    void Render(const Matrix3& parent, float parentOpacity) override;
    void CopyFrom(const Instance_Base& source) override;

    int32_t GetFontIndex() const override { return m_font; }
    TextSize GetTextSize(const WString& text) override;
    TextSize GetRenderSize() override;
    // False (the font held stays) when no font satisfies the request.
    bool SetFont(const WString& face, int32_t size, bool bold, bool italic) override;

private:
    void ReleaseFont();

    int32_t m_font = -1; // one reference in the text renderer
    // The request behind the font: asking again takes one more reference.
    FontDescriptor m_request;
};

} // namespace TolvEngine

#pragma once
// Text in the scene tree: a text, a box, a colour and layout flags. This
// kind holds the data and draws nothing; TextureText and BitmapText draw it.
#include "engine/render/text/Font.h"
#include "engine/scene/instances/Instance_Base.h"

#include <cstdint>

namespace TolvEngine {

class Instance_Text : public Instance_Base {
    TOLV_DECLARE_RCLASS(Instance_Text)
    TOLV_DECLARE_LUA_CLASS(Instance_Text)

public:
    // The colour word before any colour is set: drawn opaque white at any opacity.
    static constexpr uint32_t kNoColor = 0xFFFFFFFFu;

    Instance_Text();
    ~Instance_Text() override;

    void Init(const WString& name) override;
    // From a movie or a text field: the low 24 bits.
    void SetColor(uint32_t rgb) override { m_color = rgb & 0xFFFFFFu; }
    void ComputeLocalBounds(Point2 corners[4]) override;
    void CopyFrom(const Instance_Base& source) override;

    virtual void SetWidth(uint32_t width);
    virtual void SetHeight(uint32_t height);
    virtual int32_t GetFontIndex() const { return -1; }
    virtual TextSize GetTextSize(const WString& text);
    virtual TextSize GetRenderSize();
    virtual bool SetFont(const WString& face, int32_t size, bool bold, bool italic);
    // "|T|" + key: the translation; anything else after the display-text
    // resolution. The same text as shown changes nothing.
    virtual void SetText(const WString& text);
    virtual const WString& GetTextKey() const { return m_textKey; }
    virtual void SetTextKey(const WString& key) { m_textKey = key; }
    virtual const WString& GetTextSource() const { return m_textSource; }
    virtual void SetTextSource(const WString& source) { m_textSource = source; }

    // The whole word as scripts give it (no masking).
    void SetColorWord(uint32_t word) { m_color = word; }
    uint32_t GetColorWord() const { return m_color; }
    void SetLayoutFlags(uint32_t flags) { m_layoutFlags = flags; }
    uint32_t GetLayoutFlags() const { return m_layoutFlags; }
    const WString& GetDisplayText() const { return m_displayText; }
    void SetQuadDropShadow(bool on) { m_quadDropShadow = on; }
    bool GetQuadDropShadow() const { return m_quadDropShadow != 0; }
    uint32_t GetBoxWidth() const { return m_boxWidth; }
    uint32_t GetBoxHeight() const { return m_boxHeight; }

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

protected:
    // Whether the translation reference "|T|" + key is the text (four characters at least).
    static bool IsTranslationReference(const WString& text);
    // The instance's drawing canvas, drawn with the pass when it has something in it.
    void RenderCanvasPass(int32_t pass, const Matrix3& world);
    // The world matrix and whether filtering applies; without filtering the
    // translation is cut to whole pixels.
    bool MakeWorldMatrix(const Matrix3& parent, Matrix3& world);
    // trunc(alpha x opacity) as an alpha byte; out-of-range opacities are held to 0..255.
    static uint32_t ScaleAlpha(uint32_t alpha, float opacity);

    uint32_t m_color = kNoColor;
    uint32_t m_layoutFlags = 0;
    WString m_displayText;
    WString m_textKey;
    WString m_textSource;
    uint8_t m_quadDropShadow = 0;
    uint32_t m_boxWidth = 0, m_boxHeight = 0;
};

} // namespace TolvEngine

// Text instances on the software device: texture texts drawn with DejaVu
// Sans (colour, opacity, drop shadows, alignment, translations), bitmap
// texts with the generated font, the script class and the text fields of
// movie definitions.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/script/LuaObject.h"
#include "engine/core/strings/StringTable.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/canvas/RenderCanvasManager.h"
#include "engine/render/text/BitmapText.h"
#include "engine/render/text/TextRenderer.h"
#include "engine/render/text/TextureText.h"
#include "engine/scene/definitions/Definition_Movie.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "tests/support/LuaEval.h"
#include "tools/fontgen/FontGen.h"

#include <climits>

namespace rendertest {
namespace {

// The size MakeText gives each text; at the origin it is also the area most checks scan.
constexpr uint32_t kBoxWidth = 200, kBoxHeight = 50;

// What was drawn in a rectangle of the frame: the box of the lit pixels and
// the brightest value of each channel.
struct Lit {
    // The start values lie beyond any pixel, so the first lit one sets all four sides. They mean
    // nothing unless Any() holds. Right and bottom are inclusive.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // Each channel has its own maximum, so the three values need not come from one pixel.
    uint32_t red = 0, green = 0, blue = 0;
    size_t count = 0;
    bool Any() const { return count > 0; }
};

// A canvas that notes, per pass drawn, what the batcher held and had flushed.
class NotingCanvas final : public IInstanceCanvas {
public:
    // pendingVertices counts what the batcher still held at the time of the call, and flushes how
    // often it had flushed until then.
    struct Call {
        int32_t pass;
        uint32_t pendingVertices;
        uint32_t flushes;
    };
    // The vector belongs to the test and must outlive the canvas.
    explicit NotingCanvas(std::vector<Call>* calls) : m_calls(calls) {}
    void Clear() override {}
    bool IsClear() const override { return false; }
    void SetClearOnRender(bool) override {}
    bool GetClearOnRender() const override { return false; }
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    void SetRenderPass(int32_t) override {}
    // Claims content for every pass, so the recorded calls show which passes the owner asks for.
    // IsVisible and IsClear likewise give no reason to skip the canvas.
    bool HasContentInPass(int32_t) const override { return true; }
    // Draws nothing itself, so whatever changes between two calls comes from the text.
    void Render(int32_t pass, const Matrix3&) override {
        const QuadBatcher* batcher = RenderManager::GetInstance()->GetBatcher();
        m_calls->push_back({pass, batcher->VertexCount(), batcher->FlushCount()});
    }
    void DrawLine(float, float, float, float, uint32_t) override {}
    void DrawTriangle(float, float, float, float, float, float, uint32_t, bool) override {}
    void DrawRect(float, float, float, float, uint32_t, bool) override {}
    void DrawCircle(float, float, float, uint32_t, int32_t, bool) override {}
    void DrawTextLine(float, float, float, uint32_t, const WString&) override {}

private:
    std::vector<Call>* m_calls;
};

// Sets up a renderer with both kinds of font, a script state, the instance registry and the
// translation tables. The usual path is MakeText, then Draw for one frame, then Scan or Pixel to
// read it back.
class TextInstanceTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        TEXT_REQUIRE_DEJAVU();
        game = std::make_unique<texttest::GameFiles>();
        game->files[u"fonts\\DejaVuSans.ttf"] = texttest::DejaVu();
        const fontgen::GeneratedFont generated = fontgen::MakeFont("gen");
        game->files[u"fonts\\gen.fnt"] = texttest::Bytes(generated.fnt);
        game->files[u"fonts\\" + Utf8ToWide(generated.pageFile)] =
            texttest::Bytes(imagegen::EncodePng(generated.page, true));
        // Lets the face name "Title" stand for the bitmap font; the movie test relies on it.
        game->SetConfig(R"(<Fonts><bitmapalias src="Title" dest="gen.fnt"/></Fonts>)");
        // Made after the font files and the configuration are in place.
        text = std::make_unique<TextRenderer>();
        Make();
        CRenderCanvasManager::Install(*manager);
        ASSERT_TRUE(manager->Init(0, false));
        manager->SetGlyphCacheOwner(text.get());
        // Opaque black reads back as 0, which is how Scan tells drawn pixels from untouched ones.
        manager->SetBackgroundColor(0xFF000000);
        lua = std::make_unique<LuaMgr2>();
        ASSERT_TRUE(lua->Init());
        L = lua->GetState();
        registry = std::make_unique<InstanceRegistry>();
        strings = std::make_unique<StringTable>();
        // The two tables differ on purpose: "Bonjour" shows that the table with sources was used,
        // "Salut" the one without.
        strings->TranslationsWithSource()[u"greeting"] = {u"Bonjour", u"Hello"};
        strings->Translations()[u"greeting"] = u"Salut";
    }
    void TearDown() override {
        // The manager is null if SetUp stopped early, and TearDown still runs then.
        if (manager) manager->Hooks().renderScene = nullptr;
        strings.reset();
        registry.reset();
        lua.reset();
        // The manager was handed a pointer to the text renderer, so it goes first. The game files
        // go after both.
        manager.reset();
        text.reset();
        game.reset();
        RenderFixture::TearDown();
    }

    // A texture text in DejaVu Sans 32 with the box of the tests.
    std::unique_ptr<TextureText> MakeText(const WString& content, uint32_t flags = 0) {
        auto t = std::make_unique<TextureText>();
        t->Init(u"t");
        t->SetWidth(kBoxWidth);
        t->SetHeight(kBoxHeight);
        // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(t->SetFont(u"DejaVu Sans", 32, false, false));
        t->SetLayoutFlags(flags);
        t->SetText(content);
        return t;
    }
    void Draw(Instance_Base& instance, float x = 0, float y = 0) {
        Matrix3 at;
        // Elements 6 and 7 are the translation.
        at.m[6] = x;
        at.m[7] = y;
        // The hook captures the instance and the matrix by reference, so it is removed again
        // before they go out of scope.
        manager->Hooks().renderScene = [&](RenderManager&) { instance.Render(at, 1.0f); };
        manager->RenderFrame();
        manager->Hooks().renderScene = nullptr;
    }
    // The rectangle excludes x1 and y1: Scan(0, 0, 200, 50) reads columns 0 to 199.
    Lit Scan(int x0, int y0, int x1, int y1) const {
        Lit lit;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = Pixel(uint32_t(x), uint32_t(y));
                // Text drawn in pure black would go unseen here.
                if (!p) continue;
                ++lit.count;
                lit.left = std::min(lit.left, x);
                lit.right = std::max(lit.right, x);
                lit.top = std::min(lit.top, y);
                lit.bottom = std::max(lit.bottom, y);
                lit.red = std::max(lit.red, p >> 16);
                lit.green = std::max(lit.green, (p >> 8) & 0xFF);
                lit.blue = std::max(lit.blue, p & 0xFF);
            }
        return lit;
    }
    // The object behind a script value.
    template <class T>
    T* ObjectOf(const char* global) {
        // The pointer returned holds no reference of its own, and is null when the object is of
        // another type. The pop keeps the Lua stack level.
        lua_getglobal(L, global);
        Referenced* object = lua::GetObjectRef(L, -1).Get();
        lua_pop(L, 1);
        return dynamic_cast<T*>(object);
    }
    void Run(const std::string& code) { tolvtest::LuaRun(L, code); }
    std::string Eval(const std::string& expression) { return tolvtest::LuaEval(L, expression); }

    std::unique_ptr<texttest::GameFiles> game;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<LuaMgr2> lua;
    // Borrowed from lua and not valid after it is reset.
    lua_State* L = nullptr;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<StringTable> strings;
};

TEST_F(TextInstanceTest, TranslationReferencesShowTheTableText) {
    // Each text starts with an old key and source, so a case shows what SetText replaces and what
    // it leaves alone.
    const struct {
        const char16_t* set;
        const char16_t* display;
        const char16_t* key;
        const char16_t* source;
    } cases[] = {
        {u"|T|Greeting", u"Bonjour", u"Greeting", u"Hello"},
        {u"|T|missing", u"missing", u"missing", u"old source"}, // the source stays without an entry
        {u"|T|", u"|T|", u"old key", u"old source"},             // three characters are no reference
        {u"|S|note|Plain|", u"Plain", u"old key", u"old source"},
        {u"as is", u"as is", u"old key", u"old source"},
    };
    for (const auto& c : cases) {
        TextureText t;
        t.Init(u"t");
        t.SetTextKey(u"old key");
        t.SetTextSource(u"old source");
        t.SetText(c.set);
        EXPECT_EQ(t.GetDisplayText(), c.display) << WideToUtf8(c.set);
        EXPECT_EQ(t.GetTextKey(), c.key) << WideToUtf8(c.set);
        EXPECT_EQ(t.GetTextSource(), c.source) << WideToUtf8(c.set);
    }
    // The comparison is with what is shown: the same reference translates again.
    TextureText t;
    t.Init(u"t");
    t.SetText(u"|T|greeting");
    // Only the table changes; a text that compared the new reference with its stored key would see
    // no difference and keep "Bonjour".
    strings->TranslationsWithSource()[u"greeting"].first = u"Salut";
    t.SetText(u"|T|greeting");
    EXPECT_EQ(t.GetDisplayText(), u"Salut");

    // Bitmap texts take the table without sources and keep no key.
    BitmapText b;
    b.Init(u"b");
    // Upper case finds the entry here too.
    b.SetText(u"|T|GREETING");
    EXPECT_EQ(b.GetDisplayText(), u"Salut");
    EXPECT_TRUE(b.GetTextKey().empty());
}

TEST_F(TextInstanceTest, TranslatedTextDrawsLikeItsTranslation) {
    auto reference = MakeText(u"|T|greeting");
    auto plain = MakeText(u"Bonjour");
    Draw(*reference);
    // The second Draw replaces the frame, so the first is copied row by row.
    std::vector<uint32_t> first;
    for (uint32_t y = 0; y < kBoxHeight; ++y)
        for (uint32_t x = 0; x < kBoxWidth; ++x) first.push_back(Pixel(x, y));
    Draw(*plain);
    size_t lit = 0, same = 0;
    for (uint32_t y = 0; y < kBoxHeight; ++y)
        for (uint32_t x = 0; x < kBoxWidth; ++x) {
            lit += first[y * kBoxWidth + x] != 0;
            same += first[y * kBoxWidth + x] == Pixel(x, y);
        }
    // Two blank frames would also be equal; this makes sure that something was drawn.
    EXPECT_GT(lit, 100u);
    EXPECT_EQ(same, size_t(kBoxWidth) * kBoxHeight);
}

TEST_F(TextInstanceTest, ScriptMadeTextIsWhiteUntilColoured) {
    // OnCreate receives the arguments of the constructor call, so 3 ends up in made. The opacity
    // is set here before any colour is.
    Run("made = 0 "
        "local I = debug.getregistry().TextureText.__index "
        "function I:OnCreate(n) made = n end "
        "t = Make('TextureText')(3) "
        "t:SetFont('DejaVu Sans', 32, false, false) t:SetText('HH') t:SetOpacity(0.5)");
    EXPECT_EQ(Eval("made"), "3");
    EXPECT_EQ(Eval("t:GetType()"), "2");
    EXPECT_EQ(Eval("t:GetText()"), "HH");
    auto* t = ObjectOf<TextureText>("t");
    ASSERT_NE(t, nullptr);
    t->SetWidth(kBoxWidth);
    t->SetHeight(kBoxHeight);

    Draw(*t);
    Lit lit = Scan(0, 0, kBoxWidth, kBoxHeight);
    ASSERT_TRUE(lit.Any());
    EXPECT_EQ(lit.red, 255u) << "no colour set: opaque white whatever the opacity";
    EXPECT_EQ(lit.green, 255u);

    Run("t:SetColor(255, 0, 0)");
    Draw(*t);
    lit = Scan(0, 0, kBoxWidth, kBoxHeight);
    // Once a colour is set the opacity counts: 255 * 0.5 is 127.5, and either rounding passes.
    EXPECT_NEAR(int(lit.red), 127, 1) << "half-transparent red";
    EXPECT_EQ(lit.green, 0u);
    EXPECT_EQ(lit.blue, 0u);
    EXPECT_EQ(Scan(kBoxWidth, 0, kBoxWidth + 20, kBoxHeight).count, 0u) << "nothing past the box";

    // The script lets go of the object before it is deleted.
    Run("t = nil debug.getregistry().TextureText.__index.OnCreate = nil");
    delete t; // nobody owns it
}

TEST_F(TextInstanceTest, DropShadowsFollowTheQuadFlag) {
    // White text, green shadow 4 pixels off, at opacity 0.5 with a colour set.
    const struct {
        const char* what;
        bool quad;
        bool shadowLeftOfText; // the quad shadow is drawn both ways
        int green;             // the quad shadow's alpha follows the opacity; the single one does not
    } cases[] = {
        {"single shadow", false, false, 255},
        {"quad shadow", true, true, 127},
    };
    for (const auto& c : cases) {
        // Opacity has no effect without a colour, hence SetColor with plain white.
        auto t = MakeText(u"HH");
        t->SetColor(0xFFFFFF);
        t->SetOpacity(0.5f);
        t->SetDropShadow(4, 4, 0xFF00FF00);
        t->SetQuadDropShadow(c.quad);
        auto plain = MakeText(u"HH");
        // The offset of 20 leaves room for a shadow that also reaches up and to the left. The
        // plain text gives the box to compare with.
        Draw(*plain, 20, 20);
        const Lit textOnly = Scan(0, 0, 300, 100);
        Draw(*t, 20, 20);
        const Lit lit = Scan(0, 0, 300, 100);
        ASSERT_TRUE(textOnly.Any()) << c.what;
        // The shadow widens the lit box by exactly its offset of 4.
        EXPECT_EQ(lit.right, textOnly.right + 4) << c.what;
        EXPECT_EQ(lit.left < textOnly.left, c.shadowLeftOfText) << c.what;
        // Right of and below the text only the shadow moved by (+4, +4) reaches.
        const Lit shadow = Scan(textOnly.right + 1, textOnly.bottom + 1, textOnly.right + 5, textOnly.bottom + 5);
        ASSERT_TRUE(shadow.Any()) << c.what;
        EXPECT_EQ(shadow.red, 0u) << c.what;
        EXPECT_NEAR(int(shadow.green), c.green, 1) << c.what;
    }
    // SetQuadDropShadow(0, colour) turns both off.
    auto t = MakeText(u"HH");
    // Here the test owns the text and the script only gets a handle, so the global is cleared
    // again at the end.
    t->PushToLua();
    ASSERT_TRUE(t->PushTable());
    lua_setglobal(L, "t");
    Run("t:SetQuadDropShadow(3, 0xFF0000FF)");
    EXPECT_TRUE(t->GetQuadDropShadow());
    EXPECT_FLOAT_EQ(t->GetDropShadowY(), 3);
    // A distance of 0 also resets the offsets that the call before had set to 3.
    Run("t:SetQuadDropShadow(0, 0xFF0000FF)");
    EXPECT_FALSE(t->GetQuadDropShadow());
    EXPECT_FLOAT_EQ(t->GetDropShadowX(), 0);
    EXPECT_FLOAT_EQ(t->GetDropShadowY(), 0);
    Run("t = nil");
}

TEST_F(TextInstanceTest, LayoutFlagsAlignTheTextInItsBox) {
    auto drawn = [&](uint32_t flags) {
        auto t = MakeText(u"HH", flags);
        Draw(*t);
        return Scan(0, 0, kBoxWidth, kBoxHeight);
    };
    const Lit left = drawn(0), centre = drawn(DT_CENTER), right = drawn(DT_RIGHT);
    const Lit bottom = drawn(DT_BOTTOM), middle = drawn(DT_VCENTER);
    ASSERT_TRUE(left.Any());
    // Last column minus first, one less than the number of columns; the right-aligned text is
    // measured the same way below.
    const int width = left.right - left.left;
    EXPECT_LT(left.left, 10);
    // The tolerance allows for the blank space that the glyphs have at their sides.
    EXPECT_NEAR(centre.left, (int(kBoxWidth) - width) / 2, 4);
    EXPECT_GT(right.right, int(kBoxWidth) - 8);
    // Alignment only moves the text; its width stays the same.
    EXPECT_EQ(right.right - right.left, width);
    EXPECT_LT(left.top, middle.top);
    EXPECT_LT(middle.top, bottom.top);
    EXPECT_GT(bottom.top - middle.top, 2);
}

TEST_F(TextInstanceTest, TextWithoutFontShowsItsBoxAsMissing) {
    Run("t = Make('TextureText')()");
    EXPECT_EQ(Eval("t:GetTextRenderHeight()"), "0");
    EXPECT_EQ(Eval("t:GetTextRenderWidth()"), "0");
    // The first call fails on the face and the second on the number passed for a boolean, so the
    // text still has no font.
    Run("t:SetFont('No Such Face', 20, false, false) t:SetFont('DejaVu Sans', 20, 1, false)");
    auto* t = ObjectOf<TextureText>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFontIndex(), -1) << "no face, and a number is not a boolean";
    t->SetWidth(30);
    t->SetHeight(10);
    Draw(*t, 5, 5);
    // At (5, 5) the box of 30 by 10 covers columns 5 to 34 and rows 5 to 14: the checks take its
    // first and last pixel and the one just past it.
    EXPECT_EQ(Pixel(5, 5), kMissingTextureColor & 0xFFFFFF);
    EXPECT_EQ(Pixel(34, 14), kMissingTextureColor & 0xFFFFFF);
    EXPECT_EQ(Pixel(35, 14), 0u);

    Run("t:SetFont('DejaVu Sans', 20, false, false) t:SetText('Wide text')");
    const int32_t font = t->GetFontIndex();
    ASSERT_GE(font, 0);
    // The width reported to scripts is that of the text wrapped at the box width of 30.
    EXPECT_EQ(Eval("t:GetTextRenderWidth()"), std::to_string(text->GetFont(font)->MeasureTextWrapped(u"Wide text", 30).width));
    EXPECT_NE(Eval("t:GetTextRenderHeight()"), "0");
    Run("t:SetFont('No Such Face', 20, false, false)");
    EXPECT_EQ(t->GetFontIndex(), font) << "a failed request keeps the font";
    Run("t = nil");
    delete t;
    // Destroying the text gave up the last use of the font, so the table is empty.
    EXPECT_EQ(text->GetTableSize(), 0u) << "the font went with its text";
}

TEST_F(TextInstanceTest, CopiesShareTheFont) {
    auto source = MakeText(u"HH", DT_CENTER);
    source->SetColor(0x123456);
    source->SetQuadDropShadow(true);
    const int32_t font = source->GetFontIndex();
    {
        TextureText copy;
        copy.Init(u"c");
        copy.CopyFrom(*source);
        EXPECT_EQ(copy.GetFontIndex(), font);
        EXPECT_EQ(copy.GetDisplayText(), u"HH");
        EXPECT_EQ(copy.GetColorWord(), 0x123456u);
        EXPECT_EQ(copy.GetLayoutFlags(), DT_CENTER);
        EXPECT_EQ(copy.GetBoxWidth(), kBoxWidth);
        EXPECT_TRUE(copy.GetQuadDropShadow());
        // Releasing the old font before taking the source's would lose it here, where both are the
        // same.
        copy.CopyFrom(copy);
        EXPECT_EQ(copy.GetFontIndex(), font) << "a copy of itself keeps its font";
        // From here on only the copy's reference keeps the font in the table.
        source.reset();
        EXPECT_NE(text->GetFont(font), nullptr) << "the copy holds its own reference";
        // A copy of a text that is not a texture text has no font.
        Instance_Text plain;
        plain.Init(u"p");
        // The copy also gives up the font it had; the empty table checked after the block depends
        // on that.
        copy.CopyFrom(plain);
        EXPECT_EQ(copy.GetFontIndex(), -1);
        EXPECT_EQ(copy.GetDisplayText(), u"") << "an empty text is set like any other";
    }
    EXPECT_EQ(text->GetTableSize(), 0u);

    // Local bounds are the box.
    Instance_Text box;
    box.Init(u"box");
    box.SetWidth(30);
    box.SetHeight(12);
    float l, t, r, b;
    // The values come out as left, top, right, bottom.
    box.GetBounds(l, t, r, b, false);
    EXPECT_EQ(std::vector<float>({l, t, r, b}), std::vector<float>({0, 0, 30, 12}));
    EXPECT_FALSE(box.IsInputEnabled());
    EXPECT_FALSE(box.SetFont(u"DejaVu Sans", 20, false, false)) << "a plain text has no font";
}

TEST_F(TextInstanceTest, BitmapTextDrawsItsGlyphsInItsColour) {
    BitmapText t;
    t.Init(u"b");
    t.SetWidth(100);
    t.SetHeight(20);
    // The text is set before there is a font, so the quad expected below can only come from
    // SetFont.
    t.SetText(u"L");
    ASSERT_TRUE(t.SetFont(u"gen.fnt", 0, false, false));
    ASSERT_EQ(t.Quads().Quads().size(), 1u) << "a new font lays the text out again";
    t.SetColor(0xFF0000);
    Draw(t, 10, 10);
    // The quad's corner is relative to the instance, so the position given to Draw is added for
    // each pixel.
    const float x0 = t.Quads().Quads()[0].x0, y0 = t.Quads().Quads()[0].y0;
    for (int y = 0; y < fontgen::kGlyphHeight; ++y)
        for (int x = 0; x < fontgen::kGlyphWidth; ++x)
            ASSERT_EQ(Pixel(10 + uint32_t(x0) + uint32_t(x), 10 + uint32_t(y0) + uint32_t(y)),
                      fontgen::GlyphPixel('L', x, y) ? 0xFF0000u : 0u)
                << x << "," << y;
    EXPECT_EQ(t.GetRenderSize().width, t.GetTextSize(u"L").width);
    EXPECT_FALSE(t.SetFont(u"missing.fnt", 0, false, false));
    // The failed request above leaves the earlier font in place.
    EXPECT_EQ(t.Quads().GetFont(), BitmapFontData::Find(u"gen.fnt"));

    BitmapText copy;
    copy.Init(u"c");
    copy.CopyFrom(t);
    // Both texts use the same font data, and the copy has its quad without another SetText.
    EXPECT_EQ(copy.Quads().GetFont(), t.Quads().GetFont());
    EXPECT_EQ(copy.Quads().Quads().size(), 1u);
}

TEST_F(TextInstanceTest, CanvasPassesFrameTheTextAndFlushTheBatchFirst) {
    // Declared before the texts, so it outlives the canvases they hold, which write to it.
    std::vector<NotingCanvas::Call> calls;
    registry->SetCanvasFactory([&calls] { return std::make_unique<NotingCanvas>(&calls); });
    auto texture = MakeText(u"HH");
    BitmapText bitmap;
    bitmap.Init(u"b");
    ASSERT_TRUE(bitmap.SetFont(u"gen.fnt", 0, false, false));
    bitmap.SetText(u"LT");
    // The casts give the list a single element type.
    for (Instance_Text* t : {static_cast<Instance_Text*>(texture.get()), static_cast<Instance_Text*>(&bitmap)}) {
        calls.clear();
        // Passing true has the canvas made by the factory set above.
        ASSERT_NE(t->GetCanvas(true), nullptr);
        Draw(*t);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].pass, 0);
        EXPECT_EQ(calls[1].pass, 1);
        // The canvas call for pass 0 comes before the text and the one for pass 1 after it, and
        // nothing may be pending at either.
        EXPECT_EQ(calls[0].pendingVertices, 0u);
        EXPECT_EQ(calls[1].pendingVertices, 0u) << "the text's quads went out before pass 1";
        // An empty batch alone could mean that the text drew nothing; the higher count shows that
        // its quads were sent between the passes.
        EXPECT_GT(calls[1].flushes, calls[0].flushes);
    }
    // The registry outlives this test body, while the factory refers to a local vector.
    registry->SetCanvasFactory(nullptr);
}

TEST_F(TextInstanceTest, TextFieldsOfMoviesBecomeTextInstances) {
    XmlNode node;
    // The three fields differ in how their face is resolved: through the bitmap alias, by a name
    // with an upper-case ending, and as an ordinary face name.
    ASSERT_TRUE(node.Parse(R"(<Definition length="1" fps="30">
        <Instance type="text" instancename="bitmap" depth="1" create="0" death="1" regx="0" regy="0" text="|T|greeting"
                  face="Title" size="12" color="0x12FF8040" align="right" width="99" height="19"><Frame/></Instance>
        <Instance type="text" instancename="upper" depth="2" create="0" death="1" regx="0" regy="0" text="x"
                  face="gen.FNT" size="12" color="0" align="left" width="9" height="9"><Frame/></Instance>
        <Instance type="text" instancename="texture" depth="3" create="0" death="1" regx="0" regy="0" text="Hi"
                  face="DejaVu Sans" size="12" color="0x0000FF" align="center" valign="bottom" width="49" height="19"
                  bold="0"><Frame/></Instance>
        </Definition>)",
                           false));
    Definition_Movie movie;
    ASSERT_TRUE(movie.Read(node));

    // The caller owns the instance that is returned.
    std::unique_ptr<Instance_Base> first(movie.CreateChildInstance(0));
    auto* bitmap = dynamic_cast<BitmapText*>(first.get());
    ASSERT_NE(bitmap, nullptr) << "the face maps through the bitmap alias to a .fnt file";
    EXPECT_EQ(bitmap->GetName(), u"bitmap");
    // The box is one larger than the attributes say: width 99 gives 100 and height 19 gives 20.
    EXPECT_EQ(bitmap->GetBoxWidth(), 100u);
    EXPECT_EQ(bitmap->GetBoxHeight(), 20u);
    // 0x12 is DT_WORDBREAK with DT_RIGHT. The third field's 0x19 is DT_WORDBREAK with DT_BOTTOM
    // and DT_CENTER.
    EXPECT_EQ(bitmap->GetLayoutFlags(), 0x12u);
    EXPECT_EQ(bitmap->GetColorWord(), 0xFF8040u) << "the low 24 bits";
    // A bitmap text takes its translation from the table without sources, so this is not
    // "Bonjour".
    EXPECT_EQ(bitmap->GetDisplayText(), u"Salut");
    EXPECT_EQ(bitmap->GetRecordIndex(), 0);
    EXPECT_EQ(bitmap->Quads().GetFont(), BitmapFontData::Find(u"gen.fnt"));
    EXPECT_EQ(bitmap->GetType(), int32_t(kInstanceText));

    std::unique_ptr<Instance_Base> second(movie.CreateChildInstance(1));
    auto* upper = dynamic_cast<TextureText*>(second.get());
    ASSERT_NE(upper, nullptr) << "the ending is compared exactly";
    // "gen.FNT" was looked up as a face name, and there is no such face.
    EXPECT_EQ(upper->GetFontIndex(), -1);
    EXPECT_EQ(upper->GetRecordIndex(), 1);

    std::unique_ptr<Instance_Base> third(movie.CreateChildInstance(2));
    auto* texture = dynamic_cast<TextureText*>(third.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_GE(texture->GetFontIndex(), 0);
    EXPECT_EQ(texture->GetLayoutFlags(), 0x19u);
    EXPECT_EQ(texture->GetDisplayText(), u"Hi");
    // Draw adds no offset here, so the instance's own position puts the 50 by 20 box at (10, 10)
    // to (60, 30).
    texture->SetPosition(10, 10);
    Draw(*texture);
    const Lit lit = Scan(10, 10, 60, 30);
    EXPECT_TRUE(lit.Any());
    EXPECT_EQ(lit.red, 0u);
    EXPECT_EQ(lit.blue, 255u);
}

TEST_F(TextInstanceTest, ScriptClassesAndTheirRunTimeClasses) {
    for (const char* name : {"Instance_Text", "TextureText", "BitmapText"}) {
        const std::string n = name;
        Run("o = Make('" + n + "')()");
        // The metatable is stored in the Lua registry under the class name.
        EXPECT_EQ(Eval("getmetatable(o) == debug.getregistry()." + n), "true") << name;
        // The method can be reached on all three, including the plain text class.
        EXPECT_EQ(Eval("type(o.SetQuadDropShadow)"), "function") << name;
        auto* object = ObjectOf<Instance_Text>("o");
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetClass()->GetName(), name);
        // The script reference goes first, then the object, which the test has to delete itself.
        Run("o = nil");
        delete object;
    }
    EXPECT_EQ(Eval("debug.getregistry().TextureText.__parents.Instance_Text ~= nil"), "true");
    RInstanceClass* bitmap = RInstanceClass::Cast(RClass::FindClass("BitmapText"));
    ASSERT_NE(bitmap, nullptr);
    // The tag need not match the class name: bitmap texts carry that of texture texts.
    EXPECT_EQ(bitmap->GetDefinitionTag(), u"TextureText");
    EXPECT_STREQ(bitmap->GetParent()->GetName(), "Instance_Text");
    EXPECT_EQ(RInstanceClass::Cast(RClass::FindClass("Instance_Text"))->GetDefinitionTag(), u"Text");

    // Methods need every argument with its type; GetText gives UTF-8.
    Run("t = Make('Instance_Text')() t:SetText('Gr\\195\\188\\195\\159e') t:SetColor(1, 2)");
    // The literal is split because the hex escape would otherwise take the "e" as another digit.
    EXPECT_EQ(Eval("t:GetText()"), "Gr\xC3\xBC\xC3\x9F" "e");
    auto* t = ObjectOf<Instance_Text>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetColorWord(), Instance_Text::kNoColor);
    Run("t:SetColor(300, 2, 3)");
    // 300 does not fit in eight bits and spills into the top byte: the word is 0x012C0203.
    EXPECT_EQ(t->GetColorWord(), uint32_t(300 << 16 | 2 << 8 | 3)) << "stored as is";
    Run("t:SetText()");
    // The call without an argument left the earlier text as it was.
    EXPECT_EQ(t->GetDisplayText(), u"Gr\u00fc\u00dfe");
    Run("t = nil");
    delete t;
}

} // namespace
} // namespace rendertest

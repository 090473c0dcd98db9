// Layout of a long paragraph (about 4000 characters, wrapped at 600 pixels,
// DejaVu Sans at 20 pixels), beside the floor of loading each of its glyphs
// once with FreeType: the ratio of the two is the figure.
// AMD EPYC (15 cores, shared), release build: layout 23.6 ms, floor 9.1 ms,
// ratio 2.6. Wrapping re-reads the rest of the line at every wrap (break
// opportunities are found over the whole too-wide line), which is most of the gap.
#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/FontRenderOptions.h"
#include "engine/render/text/Paragraph.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::u16string& LongText() {
    static const std::u16string text = [] {
        const std::u16string sentence =
            u"The lantern swung over the quay while the ferryman counted coins, muttering about tides. ";
        std::u16string out;
        while (out.size() < 4000) out += sentence;
        return out;
    }();
    return text;
}

FT_Face OpenFace(FT_Library& library) {
    static FT_Face face = [&library] {
        FT_Face opened = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &opened) != 0)
            return FT_Face(nullptr);
        FT_Set_Char_Size(opened, 0, 20 * 64, 72, 72);
        return opened;
    }();
    return face;
}

FT_Library g_library = nullptr;

void BM_ParagraphLayoutWrapped(benchmark::State& state) {
    FT_Face face = OpenFace(g_library);
    if (!face) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const std::u16string& text = LongText();
    const TolvEngine::FontRenderOptions options = TolvEngine::FontRenderOptions::BuiltIn();
    for (auto _ : state) {
        TolvEngine::Paragraph paragraph;
        paragraph.Layout(options, face, text.data(), text.size(), TolvEngine::DT_WORDBREAK | TolvEngine::DT_CENTER,
                         600, 100000);
        benchmark::DoNotOptimize(paragraph.GetBounds());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParagraphLayoutWrapped);

void BM_GlyphLoadFloor(benchmark::State& state) {
    FT_Face face = OpenFace(g_library);
    if (!face) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const std::u16string& text = LongText();
    for (auto _ : state) {
        for (char16_t c : text) {
            FT_Glyph glyph = nullptr;
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), 0) == 0 && FT_Get_Glyph(face->glyph, &glyph) == 0)
                FT_Done_Glyph(glyph);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GlyphLoadFloor);

} // namespace

/*
 * Builds a small bitmap font from a built-in table of 3 by 5 dot patterns: a page of pixels and
 * the XML text that describes it. MakeFont gives each table entry a cell on the page, asks
 * GlyphPixel which pixels to set, and writes a char line with the same position, so picture and
 * description agree. GlyphPixel can also be called alone to test one pixel of a character.
 */
#include "tools/fontgen/FontGen.h"

#include <cctype>
#include <cstdio>

namespace fontgen {

namespace {

struct Glyph {
    char c;
    const char* rows; // 5 rows of 3, '#' set, top row first
};

// Lower case letters share the capitals' images.
constexpr Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..####..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#..#..#"},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."},
    {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
    {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."},
    {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
    {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."},
    {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
    {'.', ".............#."}, {',', "..........#.#.."}, {'!', ".#..#..#.....#."}, {'?', "##...#.#.....#."},
    {'-', "......###......"}, {':', "....#.....#...."}, {'\'', ".#..#.........."},
};

// Returns null for a character the table lacks, the space among them. The cast matters because
// toupper is undefined for negative values, which a plain char can hold.
const Glyph* FindGlyph(char c) {
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == upper) return &g;
    return nullptr;
}

constexpr int kCellWidth = kGlyphWidth + 2, kCellHeight = kGlyphHeight + 2; // one pixel apart
constexpr int kPageWidth = 128, kPageHeight = 64;
// The division drops any remainder, so no cell is cut by the page's right edge.
constexpr int kCellsPerRow = kPageWidth / kCellWidth;
constexpr int kSpaceAdvance = 4;

} // namespace

bool GlyphPixel(char c, int x, int y) {
    const Glyph* g = FindGlyph(c);
    if (!g || x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight) return false;
    // The table's rows are 15 characters; a short one leaves the rest clear.
    const size_t at = size_t((y / kGlyphScale) * 3 + x / kGlyphScale);
    const std::string rows(g->rows);
    return at < rows.size() && rows[at] == '#';
}

GeneratedFont MakeFont(const std::string& name) {
    GeneratedFont font;
    font.pageFile = name + "_0.png";
    font.page.width = kPageWidth;
    font.page.height = kPageHeight;
    // Zero is fully transparent, so whatever no glyph covers stays clear.
    font.page.argb.assign(size_t(kPageWidth) * kPageHeight, 0);

    std::string chars;
    int count = 0;
    // Collects the char lines and counts them together, because the header that comes before them
    // in the file needs the total.
    const auto addChar = [&](int id, int x, int y, int w, int h, int advance) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"0\" "
                      "yoffset=\"%d\" xadvance=\"%d\" page=\"0\" chnl=\"15\"/>\n",
                      id, x, y, w, h, w ? kYOffset : 0, advance);
        chars += line;
        ++count;
    };
    // The space has no picture, only an advance; its zero width also makes addChar write a yoffset
    // of 0.
    addChar(' ', 0, 0, 0, 0, kSpaceAdvance);
    int cell = 0;
    for (const Glyph& g : kGlyphs) {
        // The leading 1 leaves a clear pixel on the left and top, and the cell's extra 2 keep
        // neighbours apart, so filtering at a glyph's edge doesn't pick up the next one. Cell
        // number kCellsPerRow wraps to x = 1 on the second row.
        const int cx = 1 + (cell % kCellsPerRow) * kCellWidth, cy = 1 + (cell / kCellsPerRow) * kCellHeight;
        ++cell;
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (GlyphPixel(g.c, x, y)) font.page.argb[size_t(cy + y) * kPageWidth + size_t(cx + x)] = 0xFFFFFFFFu;
        addChar(static_cast<unsigned char>(g.c), cx, cy, kGlyphWidth, kGlyphHeight, kAdvance);
        // The small letter gets its own id but points at the capital's cell, taking no room on the
        // page. The 43 table entries, 26 small letters and the space make 70 chars.
        if (std::isupper(static_cast<unsigned char>(g.c)))
            addChar(std::tolower(static_cast<unsigned char>(g.c)), cx, cy, kGlyphWidth, kGlyphHeight, kAdvance);
    }

    // Has to come after the loop, when count is final.
    char head[400];
    std::snprintf(head, sizeof head,
                  "<?xml version=\"1.0\"?>\n<font>\n"
                  "  <info face=\"%s\" size=\"%d\" bold=\"0\" italic=\"0\"/>\n"
                  "  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"1\" packed=\"0\"/>\n"
                  "  <pages>\n    <page id=\"0\" file=\"%s\"/>\n  </pages>\n  <chars count=\"%d\">\n",
                  name.c_str(), kGlyphHeight, kLineHeight, kBase, kPageWidth, kPageHeight, font.pageFile.c_str(),
                  count);
    char kerning[200];
    std::snprintf(kerning, sizeof kerning,
                  "  </chars>\n  <kernings count=\"1\">\n"
                  "    <kerning first=\"%d\" second=\"%d\" amount=\"%d\"/>\n  </kernings>\n</font>\n",
                  int('L'), int('T'), kKerningLT);
    font.fnt = head + chars + kerning;
    return font;
}

} // namespace fontgen

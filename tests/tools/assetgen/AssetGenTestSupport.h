#pragma once
// Small fixtures for the asset tool's tests: PNG files of every form written
// with libpng directly, and manifests run on a clip-art folder of the test's own.
#include "tests/support/TempDir.h"
#include "tools/assetgen/AssetBuilder.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace assetgentest {

struct PngLayout {
    uint32_t width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;  // palette alpha
    std::vector<uint8_t> rows;  // packed rows as stored (big-endian 16-bit samples)
};

inline bool WritePng(const std::string& path, const PngLayout& layout) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.trns.empty()) png_set_tRNS(png, info, layout.trns.data(), int(layout.trns.size()), nullptr);
    png_write_info(png, info);
    const size_t stride = layout.rows.size() / layout.height;
    std::vector<png_bytep> rows(layout.height);
    for (uint32_t y = 0; y < layout.height; ++y) rows[y] = const_cast<uint8_t*>(layout.rows.data()) + y * stride;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// An 8-bit RGBA PNG of ARGB words.
inline bool WriteRgbaPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    for (uint32_t v : argb) layout.rows.insert(layout.rows.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
    return WritePng(path, layout);
}

// Runs manifests with "openclipart:" pointing at a folder of the fixture's own.
class Fixture {
public:
    Fixture() {
        std::filesystem::create_directories(m_clips.Path());
        m_builder.SetRoot("openclipart:", {m_clips.Path().string() + "/", "openclipart-png"});
        m_builder.SetRoot("sounds:", {m_clips.Path().string() + "/sounds/", "sound-theme-freedesktop"});
    }
    std::string ClipPath(const std::string& name) const { return (m_clips.Path() / name).string(); }
    assetgen::AssetBuilder& Builder() { return m_builder; }
    const std::filesystem::path& Out() const { return m_out.Path(); }

    // The first picture of the manifest text, drawn; false with the reason.
    bool Draw(const std::string& text, assetgen::Canvas& picture, std::string& error) {
        assetgen::Manifest m;
        if (!assetgen::ParseManifest("test.xml", text, m, error)) return false;
        if (m.images.empty()) {
            error = "no image";
            return false;
        }
        return m_builder.Render(m, m.images[0], picture, error);
    }
    bool Build(const std::string& text, std::string& error) {
        assetgen::Manifest m;
        return assetgen::ParseManifest("test.xml", text, m, error) && m_builder.Build(m, m_out.Path().string(), error);
    }

private:
    tolvtest::TempDir m_clips, m_out;
    assetgen::AssetBuilder m_builder;
};

// One 8-bit channel of a rounded picture pixel.
inline int Channel(const assetgen::Canvas& c, int x, int y, int shift) {
    return int((c.ToPicture().At(uint32_t(x), uint32_t(y)) >> shift) & 0xFF);
}

} // namespace assetgentest

/*
 * Holds a tightly packed copy of the last presented frame and answers questions about it: single
 * pixels, a hash over the bytes, or a PNG on disk. Storing a frame replaces the previous one, so
 * readers see the newest picture. Saving converts the words to RGBA bytes, writes a temporary file
 * through libpng and renames it at the end, which keeps a half-written picture from appearing
 * under the final name.
 */
#include "platform/device/FrameStore.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

void FrameStore::Store(const PresentFrame& frame)
{
    m_width = frame.width;
    m_height = frame.height;
    m_pixels.resize(static_cast<size_t>(m_width) * m_height);
    // Rows are copied one by one because the source pitch may be wider than the picture; padding
    // must not reach the hash.
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(frame.pixels) + static_cast<size_t>(y) * frame.pitch;
        std::memcpy(m_pixels.data() + static_cast<size_t>(y) * m_width, row, static_cast<size_t>(m_width) * 4);
    }
    ++m_frames;
}

uint32_t FrameStore::Pixel(uint32_t x, uint32_t y) const
{
    if (x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

uint64_t FrameStore::Hash() const
{
    uint64_t h = 0xCBF29CE484222325ull;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_pixels.data());
    for (size_t i = 0; i < m_pixels.size() * 4; ++i) {
        h ^= bytes[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

namespace {

// Releases libpng's state before the file it writes to. The members start null, so a setup that
// stops halfway is cleaned up too.
struct PngFile {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

// libpng reports errors by longjmp: nothing here changes after the setjmp.
bool WriteRows(PngFile& f, uint32_t width, uint32_t height, const uint8_t* rgba)
{
    // An error inside libpng lands here again with a nonzero value. The jump stays within this
    // function, so the caller's buffer and PngFile are destroyed normally.
    if (setjmp(png_jmpbuf(f.png)) != 0)
        return false;
    png_init_io(f.png, f.file);
    png_set_IHDR(f.png, f.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(f.png, f.info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(f.png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(f.png, nullptr);
    return true;
}

} // namespace

bool FrameStore::SavePng(const std::string& path) const
{
    if (m_width == 0 || m_height == 0)
        return false;
    std::string temp = path + ".tmp";
    std::vector<uint8_t> rgba(static_cast<size_t>(m_width) * m_height * 4);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        uint32_t p = m_pixels[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    // The inner scope closes the file before the rename, and fflush makes a late write error, such
    // as a full disk, count as failure.
    bool ok = false;
    {
        PngFile f;
        f.file = std::fopen(temp.c_str(), "wb");
        if (!f.file) {
            std::fprintf(stderr, "%s: cannot be written\n", temp.c_str());
            return false;
        }
        f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (f.png)
            f.info = png_create_info_struct(f.png);
        ok = f.png && f.info && WriteRows(f, m_width, m_height, rgba.data()) && std::fflush(f.file) == 0;
    }
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::fprintf(stderr, "%s: the PNG could not be written\n", path.c_str());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace platform

#pragma once
// Where a headless device presents: the last frame in memory, for tests to
// read and, when asked, to save as a PNG file.
#include "platform/device/Device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FrameStore {
public:
    // Keeps a copy of the frame (alpha as presented) and counts it.
    void Store(const PresentFrame& frame);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint64_t FrameCount() const { return m_frames; }
    // A8R8G8B8 word of the pixel; 0 outside the frame.
    uint32_t Pixel(uint32_t x, uint32_t y) const;
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    // 64-bit FNV-1a of the frame's pixel bytes: one number per frame for whole-run checks.
    uint64_t Hash() const;
    // Writes the frame as an 8-bit RGBA PNG (through name + ".tmp"); false on any failure.
    bool SavePng(const std::string& path) const;

private:
    uint32_t m_width = 0, m_height = 0;
    uint64_t m_frames = 0;
    std::vector<uint32_t> m_pixels;
};

} // namespace platform

#pragma once
// Small Ogg Theora videos made in memory for the video tests and the sample
// game's intro: flat or patterned 4:2:0 frames, encoded at top quality.
#include <cstdint>
#include <string>
#include <vector>

namespace videogen {

// One picture as its three planes: luma width x height, chroma half that.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> y, cb, cr;
};

struct VideoSpec {
    uint32_t width = 32, height = 32; // multiples of 16 keep the frame and the picture alike
    uint32_t fpsNumerator = 25, fpsDenominator = 1;
    // A second stream of another codec: its first page before the Theora
    // stream's, and one data page among the pictures.
    bool withOtherStream = false;
    // Chroma sampling of the stream: 420, 422 or 444 (frames always give
    // half-size chroma planes; wider layouts repeat their samples).
    uint32_t chroma = 420;
};

Frame FlatFrame(uint32_t width, uint32_t height, uint8_t y, uint8_t cb = 128, uint8_t cr = 128);
// A moving diagonal band over a colour wash; phase selects the position.
Frame PatternFrame(uint32_t width, uint32_t height, uint32_t phase);

// The whole Ogg file, or empty when the encoder refuses the layout.
std::string EncodeTheora(const VideoSpec& layout, const std::vector<Frame>& frames);

bool WriteFile(const std::string& path, const std::string& bytes);

} // namespace videogen

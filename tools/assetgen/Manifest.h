#pragma once
// An asset manifest (data/assets/*.xml): pictures drawn from shapes and clip
// art, and files copied as they are. Reading checks every element and
// attribute, so a typo stops the build with its line instead of drawing
// something else.
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/ClipArt.h"

#include <string>
#include <vector>

namespace assetgen {

struct DrawStep {
    enum class Kind { Fill, Gradient, Rect, Ellipse, Clip, Noise };
    Kind kind = Kind::Fill;
    int line = 0;
    Colour colour, to;          // fill, shapes; gradient from (colour) and to
    GradientDirection direction = GradientDirection::Vertical;
    Box box;                    // gradient, shapes, clip
    float radius = 0;
    Outline outline;
    std::string src;            // clip
    ClipStyle clip;
    float amount = 0;           // noise
    uint32_t seed = 1;
};

struct ImageAsset {
    int line = 0;
    std::string out, mask;      // relative to the game folder, '/' separators
    uint32_t width = 0, height = 0;
    int quality = 90;           // JPEG
    std::vector<DrawStep> steps;
};

struct CopyAsset {
    int line = 0;
    std::string out, src;
};

struct Manifest {
    std::string path;
    std::vector<ImageAsset> images;
    std::vector<CopyAsset> copies;
};

// Limits of a picture's side and of an outline or shadow, against typos.
constexpr uint32_t kMaxPictureSide = 4096;
constexpr float kMaxEffectWidth = 64;
constexpr float kDefaultOutlineWidth = 2;

// False with "path:line: reason" when the file cannot be read or holds
// anything but a well-formed manifest.
bool ReadManifest(const std::string& path, Manifest& manifest, std::string& error);
bool ParseManifest(const std::string& path, const std::string& text, Manifest& manifest, std::string& error);

// "#RRGGBB" or "#RRGGBBAA".
bool ParseColour(const std::string& text, Colour& colour);
// A relative path of plain names separated by '/' (no "..", no empty names).
bool IsPlainOutputPath(const std::string& path);

} // namespace assetgen

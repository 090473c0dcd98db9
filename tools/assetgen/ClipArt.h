#pragma once
// Clip art: PNG pictures of any form read as premultiplied pixels, scaled
// into a box and drawn with their effects (flip, rotation, tint, outline,
// shadow).
#include "tools/assetgen/Canvas.h"

#include <string>

namespace assetgen {

enum class Fit { Contain, Cover, Stretch };

struct ClipStyle {
    Fit fit = Fit::Contain;
    bool flipH = false, flipV = false;
    float rotateDegrees = 0;  // clockwise, about the box's centre
    float opacity = 1;
    bool tint = false;
    Colour tintColour;
    float tintAmount = 0.5f;
    bool grey = false;
    Outline outline;          // around the opaque shape
    int shadow = 0;           // offset down-right in pixels; 0: none
    Colour shadowColour{0, 0, 0, 0.5f};
};

// Reads a PNG of any colour type and depth (palette, grey, 16-bit, with or
// without transparency, interlaced) expanded to 8-bit RGBA. False with the
// reason when the file cannot be read or is not a PNG.
bool ReadPng(const std::string& path, Canvas& picture, std::string& error);

// The picture without its fully transparent border (clip art often carries
// one from its drawing's page), so a box holds what can be seen.
Canvas TrimTransparentBorder(const Canvas& picture);

// The picture scaled to width x height with a tent filter as wide as the
// scale (an area average when shrinking, bilinear when growing).
Canvas Resample(const Canvas& picture, uint32_t width, uint32_t height);

void DrawClip(Canvas& target, const Canvas& clip, const Box& box, const ClipStyle& style);

} // namespace assetgen

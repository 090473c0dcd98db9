/*
 * Keeps a copy of a picture's pixels so that clicks can be tested against its visible shape and
 * points found along its edge. Pixels come in through a replaceable reader, with a matching writer
 * for the other direction, and both default to the engine's image instances. Capture picks the
 * picture out of a movie and stores it with its position. BuildOutline has to be called after
 * that, since storing new pixels empties the outline.
 */
#include "game/scenes/items/MatrixXY.h"

#include "engine/core/StringUtil.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

bool ReadImageInstancePixels(Instance_Base& instance, uint32_t& width, uint32_t& height,
                             std::vector<uint32_t>& pixels) {
    Instance_Image* image = AsInstanceImage(&instance);
    return image && image->ReadPixels(width, height, pixels);
}

ImagePixelReader& Reader() {
    // Being local to the function, the default is in place at the first call, whatever the order
    // in which other globals are set up.
    static ImagePixelReader reader = ReadImageInstancePixels;
    return reader;
}

bool WriteImageInstancePixels(Instance_Base& instance, uint32_t width, uint32_t height,
                              const std::vector<uint32_t>& pixels) {
    Instance_Image* image = AsInstanceImage(&instance);
    if (!image) return false;
    image->WritePixels(pixels.data(), width, height);
    return true;
}

ImagePixelWriter& Writer() {
    static ImagePixelWriter writer = WriteImageInstancePixels;
    return writer;
}

// Large pictures are sampled so that an outline stays about 2000 pixels' work.
constexpr int32_t kOutlinePixelBudget = 2000;

} // namespace

// An empty function restores the default reader.
void SetImagePixelReader(ImagePixelReader reader) { Reader() = reader ? std::move(reader) : ReadImageInstancePixels; }

bool ReadImagePixels(Instance_Base& image, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    // The size check lets callers index by row * width + column: a 20 by 10 image must bring at
    // least 200 pixels.
    return Reader() && Reader()(image, width, height, pixels) && pixels.size() >= size_t(width) * height;
}

void SetImagePixelWriter(ImagePixelWriter writer) {
    Writer() = writer ? std::move(writer) : WriteImageInstancePixels;
}

bool WriteImagePixels(Instance_Base& image, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    // Too short a buffer is refused before the writer sees it.
    return pixels.size() >= size_t(width) * height && Writer() && Writer()(image, width, height, pixels);
}

// Expects a lower-case name; callers convert it first.
bool IsShadowImageName(const WString& name) {
    if (EndsWith(name, u"_s.png")) return true;
    if (name.find(u"_s_") != WString::npos || name.find(u"_s ") != WString::npos) return true;
    // "_s<n>.png" for n from 1 to 98.
    if (!EndsWith(name, u".png")) return false;
    const size_t stem = name.size() - 4;
    size_t digits = stem;
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
    const size_t count = stem - digits;
    // At least two characters must precede the digits, or digits - 2 would wrap below zero. For
    // "vase_s12.png" the stem ends at 8 and the digits start at 6, so "_s" is looked for at 4 and
    // the number is 12. "_s0.png" and "_s99.png" fall outside the range.
    if (count == 0 || count > 2 || digits < 2 || name.compare(digits - 2, 2, u"_s") != 0) return false;
    int number = 0;
    for (size_t i = digits; i < stem; ++i) number = number * 10 + (name[i] - u'0');
    return number >= 1 && number <= 98;
}

// Every failure returns before SetPixels, so an earlier mask stays as it was.
bool MatrixXY::Capture(const InstanceHandle& movieHandle) {
    auto* movie = movieHandle.GetMovie<Instance_Movie>();
    if (!movie) return false;
    Instance_Base* picture = nullptr;
    for (Instance_Base* child : movie->Children()) {
        if (child->GetType() == kInstanceImage && !IsShadowImageName(ToLowerCopy(child->GetDefinitionName()))) {
            picture = child;
            break;
        }
    }
    // With no plain image among the children the first child is tried, whatever it is; the reader
    // then decides whether it has pixels.
    if (!picture && !movie->Children().empty()) picture = movie->Children().front();
    if (!picture || !picture->GetHandle().IsValid()) return false;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!ReadImagePixels(*picture, width, height, pixels)) return false;
    SetPixels(int32_t(width), int32_t(height), std::move(pixels), int32_t(picture->GetLocalX()),
              int32_t(picture->GetLocalY()));
    return true;
}

void MatrixXY::SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels, int32_t x, int32_t y) {
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_x = x;
    m_y = y;
    // The old outline belonged to the old pixels.
    m_outline.clear();
}

bool MatrixXY::IsOpaqueNear(int32_t x, int32_t y) const {
    // The window runs from 3 before the point to 2 after it, so x = 10 covers columns 7 to 12.
    // Clamping keeps it inside the picture, and a point just outside can still hit the border: x =
    // -2 tests column 0.
    const int32_t x0 = std::max(0, x - 3), x1 = std::min(m_width, x + 3);
    const int32_t y0 = std::max(0, y - 3), y1 = std::min(m_height, y + 3);
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col)
            if (Alpha(col, row) > kOpaqueAlpha) return true;
    return false;
}

bool MatrixXY::IsOutlinePoint(int32_t x, int32_t y) const {
    if (Alpha(x, y) <= kOpaqueAlpha) return false;
    const bool inside = x > 0 && y > 0 && x < m_width - 1 && y < m_height - 1;
    // A solid pixel on the picture's border is always an edge. Returning here also keeps the
    // neighbour lookups below within the picture.
    if (!inside) return true;
    return Alpha(x - 1, y) <= kOpaqueAlpha || Alpha(x + 1, y) <= kOpaqueAlpha || Alpha(x, y - 1) <= kOpaqueAlpha ||
           Alpha(x, y + 1) <= kOpaqueAlpha;
}

void MatrixXY::BuildOutline(float dx, float dy) {
    m_outline.clear();
    if (m_width <= 0 || m_height <= 0) return;
    const int32_t area = m_width * m_height;
    // A 200 by 100 picture has 20000 pixels, giving a stride of 20000 / 2000 + 1 = 11, so rows 0,
    // 11, 22 and so on are sampled.
    const int32_t stride = area <= kOutlinePixelBudget ? 1 : area / kOutlinePixelBudget + 1;
    auto add = [&](int32_t x, int32_t y) {
        const OutlinePoint point{float(x) + dx, float(y) + dy};
        // Scans from opposite sides can meet the same pixel, for example on a shape one pixel
        // wide, so repeats are dropped.
        if (std::find(m_outline.begin(), m_outline.end(), point) == m_outline.end()) m_outline.push_back(point);
    };
    // Each sampled row gives at most two points, the first edge met from the left and from the
    // right.
    for (int32_t row = 0; row < m_height; row += stride) {
        for (int32_t col = 0; col < m_width; col += stride)
            if (IsOutlinePoint(col, row)) {
                add(col, row);
                break;
            }
        for (int32_t col = m_width - 1; col >= 0; col -= stride)
            if (IsOutlinePoint(col, row)) {
                add(col, row);
                break;
            }
    }
    // Columns are walked one by one without the stride, adding the top and bottom edges that the
    // row scan does not look for.
    for (int32_t col = 0; col < m_width; ++col) {
        for (int32_t row = 0; row < m_height; ++row)
            if (IsOutlinePoint(col, row)) {
                add(col, row);
                break;
            }
        for (int32_t row = m_height - 1; row >= 0; --row)
            if (IsOutlinePoint(col, row)) {
                add(col, row);
                break;
            }
    }
}

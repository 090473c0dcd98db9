/*
 * Reads PNG clip art into premultiplied canvases, trims and rescales it, and draws it into a
 * target with colour changes, rotation, an outline and a shadow. ReadPng has libpng convert the
 * rows to 8-bit RGBA; TrimTransparentBorder and Resample return new canvases with their origin at
 * (0, 0). DrawClip works through numbered stages, each using the result of the one before: the
 * clip is sized, recoloured, placed in a layer with spare room, outlined, and finally drawn over
 * its shadow. Averaging is done on premultiplied pixels, so the hidden colour of transparent
 * pixels does not bleed into edges.
 */
#include "tools/assetgen/ClipArt.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

// Owns the file and libpng's structs, so each return from ReadPng releases whatever had been
// created by then. It is also the error pointer given to libpng, through which PngError stores its
// message.
struct PngRead {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    ~PngRead() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// libpng requires an error handler not to return, so this jumps back to the setjmp in ReadRows.
// The message is copied first, for the caller's error text.
void PngError(png_structp png, png_const_charp message) {
    static_cast<PngRead*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing here needs unwinding after the setjmp.
bool ReadRows(PngRead& r, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    if (setjmp(png_jmpbuf(r.png)) != 0) return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    // Every form becomes 8-bit RGBA; no gamma change, so the samples stay as stored.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    // Grey below 8 bits is widened to the full range, so a 1-bit sample of 1 becomes 255. This
    // uses the colour type of the file, which the requests made here do not change.
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    // A transparency chunk, whether palette alpha or a single transparent colour, becomes a real
    // alpha channel.
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
    if (png_get_bit_depth(r.png, r.info) == 16) png_set_scale_16(r.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
    // Adds an opaque alpha byte only to rows that still have none; rows with alpha are left alone.
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    // Must follow the transformation requests and come before the row size is asked for, since it
    // makes the info struct describe the converted rows.
    png_read_update_info(r.png, r.info);
    // The buffer below is laid out for 4 bytes per pixel, so another row size would make libpng
    // write past its rows.
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4) {
        r.message = "unexpected row size";
        return false;
    }
    rgba.resize(size_t(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + size_t(y) * width * 4;
    png_read_image(r.png, rows.data());
    png_read_end(r.png, nullptr);
    return true;
}

// Clamped to the edge, so scaling never darkens a picture's border.
Pixel EdgeAt(const Canvas& c, int x, int y) {
    return c.At(std::clamp(x, 0, int(c.Width()) - 1), std::clamp(y, 0, int(c.Height()) - 1));
}

// The source pixels feeding one destination pixel: weights[k] belongs to source index first + k.
// The index may lie outside the picture, and EdgeAt clamps it.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Source taps of each destination column (or row).
std::vector<Tap> Taps(uint32_t source, uint32_t dest) {
    std::vector<Tap> taps(dest);
    const double scale = double(source) / double(dest);
    // Enlarging keeps a radius of 1, which is linear interpolation; shrinking widens the tent with
    // the scale so that no source pixel is skipped.
    const double radius = std::max(1.0, scale);
    for (uint32_t d = 0; d < dest; ++d) {
        // Maps pixel centres to pixel centres. From 4 pixels to 2 the scale and radius are 2, so d
        // = 0 has its centre at 0.5 and taps -1 to 2, with raw weights 0.25, 0.75, 0.75 and 0.25.
        const double centre = (d + 0.5) * scale - 0.5;
        const int first = int(std::ceil(centre - radius)), last = int(std::floor(centre + radius));
        Tap& t = taps[d];
        t.first = first;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s - centre) / radius);
            t.weights.push_back(float(w));
            sum += w;
        }
        if (sum <= 0) {
            t.weights.assign(1, 1.0f);
            t.first = int(std::lround(centre));
            sum = 1;
        }
        // Normalising to a sum of 1 keeps flat areas unchanged; the weights of the example become
        // 0.125, 0.375, 0.375 and 0.125.
        for (float& w : t.weights) w = float(w / sum);
    }
    return taps;
}

Pixel Scaled(const Pixel& p, float f) { return {p.r * f, p.g * f, p.b * f, p.a * f}; }
void AddTo(Pixel& a, const Pixel& b) {
    a.r += b.r;
    a.g += b.g;
    a.b += b.b;
    a.a += b.a;
}

// Bilinear sample between pixel centres; transparent beyond the picture.
Pixel Sample(const Canvas& c, float x, float y) {
    // Pixel centres lie at half coordinates. x = 2.75 gives fx = 2.25, so pixel 2 counts 75% and
    // pixel 3 counts 25%.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    Pixel out;
    AddTo(out, Scaled(c.At(x0, y0), (1 - tx) * (1 - ty)));
    AddTo(out, Scaled(c.At(x0 + 1, y0), tx * (1 - ty)));
    AddTo(out, Scaled(c.At(x0, y0 + 1), (1 - tx) * ty));
    AddTo(out, Scaled(c.At(x0 + 1, y0 + 1), tx * ty));
    return out;
}

// Three box blurs of the radius come close to a Gaussian.
void BlurAlpha(std::vector<float>& a, uint32_t w, uint32_t h, int radius) {
    // Each direction reads a and writes tmp, then swaps them, so a line is never blurred from
    // values already changed in the same sweep.
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const uint32_t lines = horizontal ? h : w, length = horizontal ? w : h;
            for (uint32_t l = 0; l < lines; ++l) {
                auto at = [&](int i) -> float {
                    // Outside counts as zero while the divisor stays 2 * radius + 1, so alpha
                    // fades at the border.
                    if (i < 0 || i >= int(length)) return 0.0f;
                    return horizontal ? a[size_t(l) * w + size_t(i)] : a[size_t(i) * w + l];
                };
                for (uint32_t i = 0; i < length; ++i) {
                    float sum = 0;
                    for (int k = -radius; k <= radius; ++k) sum += at(int(i) + k);
                    const float v = sum / float(2 * radius + 1);
                    if (horizontal) tmp[size_t(l) * w + i] = v;
                    else tmp[size_t(i) * w + l] = v;
                }
            }
            a.swap(tmp);
        }
    }
}

} // namespace

bool ReadPng(const std::string& path, Canvas& picture, std::string& error) {
    PngRead r;
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        error = "cannot be opened";
        return false;
    }
    uint8_t signature[8];
    // The signature is checked before libpng is set up, so a file of another type gets its own
    // message instead of a libpng error.
    if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = "is not a PNG file";
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) {
        error = "out of memory";
        return false;
    }
    // The file position is already past the 8 signature bytes; without this libpng would look for
    // them again and fail.
    png_set_sig_bytes(r.png, 8);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!ReadRows(r, rgba, width, height)) {
        error = "is a broken PNG (" + r.message + ")";
        return false;
    }
    // The picture is assigned only once the whole file has decoded, so a failed read leaves the
    // caller's canvas as it was.
    picture = Canvas(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = &rgba[(size_t(y) * width + x) * 4];
            picture.Ref(int(x), int(y)) = Premultiply({s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f});
        }
    return true;
}

Canvas TrimTransparentBorder(const Canvas& picture) {
    // Starts as an inverted box that the first visible pixel turns into a real one; x1 still at -1
    // afterwards means none was found.
    int x0 = int(picture.Width()), y0 = int(picture.Height()), x1 = -1, y1 = -1;
    for (int y = 0; y < int(picture.Height()); ++y)
        for (int x = 0; x < int(picture.Width()); ++x)
            if (picture.At(x, y).a > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return picture; // nothing visible: keep its size
    // Both ends are inclusive, hence the + 1: visible columns 2 to 6 give a width of 5.
    Canvas out(uint32_t(x1 - x0 + 1), uint32_t(y1 - y0 + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.Ref(x - x0, y - y0) = picture.At(x, y);
    return out;
}

// Scales in two passes, columns into a canvas of the new width and old height, then rows. This
// gives the same tent filter as a two-dimensional sum with far fewer taps. If either size has a
// zero side, the result is a blank canvas of the requested size.
Canvas Resample(const Canvas& picture, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || picture.Width() == 0 || picture.Height() == 0) return Canvas(width, height);
    const std::vector<Tap> columns = Taps(picture.Width(), width), rows = Taps(picture.Height(), height);
    Canvas across(width, picture.Height());
    for (uint32_t y = 0; y < picture.Height(); ++y)
        for (uint32_t x = 0; x < width; ++x) {
            Pixel sum;
            const Tap& t = columns[x];
            for (size_t k = 0; k < t.weights.size(); ++k)
                AddTo(sum, Scaled(EdgeAt(picture, t.first + int(k), int(y)), t.weights[k]));
            across.Ref(int(x), int(y)) = sum;
        }
    Canvas out(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            Pixel sum;
            const Tap& t = rows[y];
            for (size_t k = 0; k < t.weights.size(); ++k)
                AddTo(sum, Scaled(EdgeAt(across, int(x), t.first + int(k)), t.weights[k]));
            // Negative lobes cannot occur with a tent, but rounding can leave tiny overshoots.
            sum.a = std::clamp(sum.a, 0.0f, 1.0f);
            // Colour is held to the clamped alpha, so alpha must be clamped first for the pixel to
            // stay valid premultiplied.
            sum.r = std::clamp(sum.r, 0.0f, sum.a);
            sum.g = std::clamp(sum.g, 0.0f, sum.a);
            sum.b = std::clamp(sum.b, 0.0f, sum.a);
            out.Ref(int(x), int(y)) = sum;
        }
    return out;
}

void DrawClip(Canvas& target, const Canvas& clip, const Box& box, const ClipStyle& style) {
    if (box.w <= 0 || box.h <= 0 || clip.Width() == 0 || clip.Height() == 0) return;
    // 1. The size in the box.
    const double sx = double(box.w) / clip.Width(), sy = double(box.h) / clip.Height();
    // The larger ratio fills the box and the smaller one fits inside it. A 200 x 100 clip in a 50
    // x 50 box has ratios 0.25 and 0.5: Cover makes it 100 x 50, the fitting case 50 x 25.
    double scale = style.fit == Fit::Cover ? std::max(sx, sy) : std::min(sx, sy);
    // At least one pixel remains, so a very thin clip does not vanish when scaled down.
    uint32_t w = uint32_t(std::max(1L, std::lround(clip.Width() * scale)));
    uint32_t h = uint32_t(std::max(1L, std::lround(clip.Height() * scale)));
    if (style.fit == Fit::Stretch) {
        w = uint32_t(box.w);
        h = uint32_t(box.h);
    }
    Canvas scaled = Resample(clip, w, h);
    // 2. Cover crops to the box; the others are centred in it.
    int left = box.x + (box.w - int(w)) / 2, top = box.y + (box.h - int(h)) / 2;
    if (style.fit == Fit::Cover) {
        Canvas cropped(uint32_t(box.w), uint32_t(box.h));
        // Half of the excess is cut on each side: for the 100 x 50 result in a 50 x 50 box, dx is
        // 25 and dy is 0.
        const int dx = (int(w) - box.w) / 2, dy = (int(h) - box.h) / 2;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) cropped.Ref(x, y) = scaled.At(x + dx, y + dy);
        scaled = std::move(cropped);
        left = box.x;
        top = box.y;
    }
    // 3. Colour changes on the picture itself.
    const Pixel tint = Premultiply(style.tintColour);
    for (uint32_t y = 0; y < scaled.Height(); ++y)
        for (uint32_t x = 0; x < scaled.Width(); ++x) {
            Pixel& p = scaled.Ref(int(x), int(y));
            // Grey comes before the tint, so with both set the tint colours the grey picture. The
            // weights sum to 1, which keeps the result within the premultiplied range.
            if (style.grey) p.r = p.g = p.b = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
            if (style.tint) {
                const float t = style.tintAmount;
                // Dividing by the tint's alpha recovers its straight colour, which is then scaled
                // to the pixel's alpha: a straight 0.8 on a pixel of alpha 0.5 aims at 0.4. The
                // tint's own alpha therefore cancels out, and tintAmount sets the strength; the
                // lower bound avoids a division by zero.
                p.r += (tint.r / std::max(tint.a, 1e-6f) * p.a - p.r) * t;
                p.g += (tint.g / std::max(tint.a, 1e-6f) * p.a - p.g) * t;
                p.b += (tint.b / std::max(tint.a, 1e-6f) * p.a - p.b) * t;
            }
            // Applied before the outline and shadow are derived from the layer's alpha, so they
            // fade together with the clip.
            p = Scaled(p, style.opacity);
        }
    // 4. Placed (flipped, rotated) into a layer with room for the outline and the shadow.
    const float angle = style.rotateDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = scaled.Width() * 0.5f, hh = scaled.Height() * 0.5f;
    const float cx = float(left) + hw, cy = float(top) + hh;
    // Half the size of the upright box around the rotated picture. At 90 degrees the two halves
    // change places.
    const float ex = std::abs(c) * hw + std::abs(s) * hh, ey = std::abs(s) * hw + std::abs(c) * hh;
    const int outline = style.outline.on ? int(std::ceil(style.outline.width)) + 1 : 0;
    const int blur = style.shadow > 0 ? std::max(1, style.shadow / 2) : 0;
    // Room for the outline, the shadow's offset and the reach of three blurs. Outline width 2 and
    // shadow 4 give 3 + 4 + 3 * 2 + 1 = 14 pixels per side; a smaller margin would cut the shadow
    // off.
    const int margin = outline + style.shadow + 3 * blur + 1;
    const int lx = int(std::floor(cx - ex)) - margin, ly = int(std::floor(cy - ey)) - margin;
    const int lw = int(std::ceil(cx + ex)) + margin - lx, lh = int(std::ceil(cy + ey)) + margin - ly;
    Canvas layer(uint32_t(lw), uint32_t(lh), lx, ly);
    const bool rotated = style.rotateDegrees != 0;
    for (int y = ly; y < ly + lh; ++y)
        for (int x = lx; x < lx + lw; ++x) {
            float px = x + 0.5f - cx, py = y + 0.5f - cy;
            if (rotated) {
                // Turns the layer point back by the angle to find its source point, so each layer
                // pixel gets a value and no holes appear.
                const float rx = c * px + s * py, ry = -s * px + c * py;
                px = rx;
                py = ry;
            }
            // Flipping after the turn back means the picture is mirrored in its own axes first and
            // then rotated.
            if (style.flipH) px = -px;
            if (style.flipV) py = -py;
            const float ix = px + hw, iy = py + hh;
            // Without rotation the points fall on source pixel centres, so pixels are copied
            // exactly and stay sharp. Flipped, the first of 10 columns reads ix = 9.5, which is
            // column 9.
            if (!rotated) {
                const int xi = int(std::floor(ix)), yi = int(std::floor(iy));
                layer.Ref(x, y) = scaled.At(xi, yi);
            } else {
                layer.Ref(x, y) = Sample(scaled, ix, iy);
            }
        }
    // 5. The outline: the shape grown by its width, under the picture.
    if (style.outline.on && style.outline.width > 0) {
        const float r = style.outline.width;
        // A pixel whose centre lies d pixels from the shape's nearest pixel centre is
        // covered by r + 1 - d: fully up to r pixels out, none beyond r + 1.
        const int reach = int(std::ceil(r + 1.0f));
        Canvas ring(layer.Width(), layer.Height(), lx, ly);
        const Pixel colour = Premultiply(style.outline.colour);
        for (int y = ly; y < ly + lh; ++y)
            for (int x = lx; x < lx + lw; ++x) {
                // The strongest neighbour decides, not a sum, so the ring stays even beside large
                // shapes. With r = 2, a neighbour 2 pixels away counts fully and one at (1, 2),
                // about 2.24 away, counts 0.76.
                float grown = 0;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const float weight = std::clamp(r + 1.0f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                        if (weight > 0) grown = std::max(grown, layer.At(x + dx, y + dy).a * weight);
                    }
                ring.Ref(x, y) = Scaled(colour, grown);
            }
        // The picture goes over the ring, and the combined canvas becomes the layer, so the shadow
        // below includes the outline.
        ring.Draw(layer);
        layer = std::move(ring);
    }
    // 6. The shadow: the shape offset and softened, under everything.
    if (style.shadow > 0) {
        // Reading from x - shadow and y - shadow moves the shape right and down by that many
        // pixels; the blur then softens the alpha alone, and the colour is applied afterwards.
        std::vector<float> alpha(size_t(lw) * lh);
        for (int y = ly; y < ly + lh; ++y)
            for (int x = lx; x < lx + lw; ++x)
                alpha[size_t(y - ly) * lw + size_t(x - lx)] = layer.At(x - style.shadow, y - style.shadow).a;
        BlurAlpha(alpha, uint32_t(lw), uint32_t(lh), blur);
        const Pixel colour = Premultiply(style.shadowColour);
        Canvas shade(layer.Width(), layer.Height(), lx, ly);
        for (int y = ly; y < ly + lh; ++y)
            for (int x = lx; x < lx + lw; ++x)
                shade.Ref(x, y) = Scaled(colour, alpha[size_t(y - ly) * lw + size_t(x - lx)]);
        // Drawn into the target before the layer, which is what keeps the shadow beneath the
        // picture. Parts of either outside the target are clipped by Draw.
        target.Draw(shade);
    }
    target.Draw(layer);
}

} // namespace assetgen

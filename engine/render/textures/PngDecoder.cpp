/*
 * Decodes a PNG of 8 bits per channel, with or without alpha, from memory into blue, green, red,
 * alpha rows through libpng. DecodePng makes the libpng structs and destroys them after success
 * and failure alike; ReadPng does the work between and returns through its setjmp when PngError
 * jumps. Both the read and the error callback get the same PngState, which carries the message of
 * a failure out to why.
 */
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/ImageLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace TolvEngine {

namespace {

// What the libpng callbacks share. Plain data only: libpng leaves through
// longjmp, which must not skip destructors.
struct PngState {
    const uint8_t* data;
    size_t size;
    size_t position;
    char message[160];
};

// The file's bytes as libpng asks for them; running out ends the decode.
void PngReadFromStream(png_structp png, png_bytep out, size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap. png_error does not return, so
    // the copy runs only when all bytes are there.
    if (count > state->size - state->position) png_error(png, "file ends early");
    std::memcpy(out, state->data + state->position, count);
    state->position += count;
}

// libpng requires that this does not return. The message is copied into the state first, cut to
// its 160 bytes.
void PngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The decode proper, between setjmp and the error jump: no C++ objects here.
bool ReadPng(png_structp png, png_infop info, PngState& state, ImageTarget& target) {
    // Changed after setjmp and read after the jump; without volatile its value would be
    // indeterminate there.
    volatile bool begun = false;
    if (setjmp(png_jmpbuf(png))) {
        if (begun) target.Discard();
        return false;
    }
    png_set_read_fn(png, &state, PngReadFromStream);
    // Makes png_read_info fail on larger pictures, before a texture is asked for.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(png, info);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA)) {
        std::snprintf(state.message, sizeof state.message, "PNG of %d bits per pixel, not 24 or 32", depth * channels);
        return false;
    }
    png_set_bgr(png);
    // The added byte gives RGB files four bytes per pixel too, so both kinds fit the target's
    // rows.
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Gives 7 passes for an interlaced file and 1 otherwise. Like the other conversions it must be
    // asked for before png_read_update_info, after which the row length counts them in.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        std::snprintf(state.message, sizeof state.message, "PNG rows of an unexpected length");
        return false;
    }
    if (!target.Begin(width, height)) {
        std::snprintf(state.message, sizeof state.message, "no texture for the PNG");
        return false;
    }
    begun = true;
    // Later passes of an interlaced file fill in the rows the earlier ones left.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, target.Row(y), nullptr);
    // Reads on to the end of the file; an error here still discards the picture.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(ImageBytes file, ImageTarget& target, std::string& why) {
    PngState state{file.data(), file.size(), 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (!png) {
        why = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info && ReadPng(png, info, state, target);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    // The message is empty when the info struct could not be made, since ReadPng never ran.
    if (!ok) why = state.message[0] ? state.message : "PNG could not be read";
    return ok;
}

} // namespace TolvEngine

#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/ImageLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace TolvEngine {

namespace {

// Plain data only: libjpeg leaves through longjmp, which must not skip destructors.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegSource {
    jpeg_source_mgr manager;
    const uint8_t* data;
    size_t size;
    bool handedOver;
};

void JpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings on damaged data are not reported; the picture decodes as it can.
void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// The whole file at the first request; a second request means the data
// ended before the picture did. The library reads a byte after every fill,
// so an empty file ends the decode too.
boolean JpegFillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (source->handedOver || source->size == 0) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    source->handedOver = true;
    source->manager.next_input_byte = source->data;
    source->manager.bytes_in_buffer = source->size;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    if (count <= 0) return;
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        source->bytes_in_buffer = 0;
        source->fill_input_buffer(info); // ends the decode once the data is used up
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

// The decode proper, between setjmp and the error jump: no C++ objects here.
bool ReadJpeg(jpeg_decompress_struct& info, JpegErrors& errors, JpegSource& source, ImageTarget& target) {
    volatile bool begun = false;
    if (setjmp(errors.jump)) {
        if (begun) target.Discard();
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    source.manager.init_source = JpegInitSource;
    source.manager.fill_input_buffer = JpegFillInputBuffer;
    source.manager.skip_input_data = JpegSkipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = JpegTermSource;
    info.src = &source.manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG holds no picture");
        return false;
    }
    if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG of %u x %u is larger than %u",
                      unsigned(info.image_width), unsigned(info.image_height), unsigned(kMaxImageSide));
        return false;
    }
    if (info.num_components != 3 || info.data_precision != 8) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG of %d components of %d bits, not 3 of 8",
                      info.num_components, info.data_precision);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG does not decode to three components");
        return false;
    }
    const uint32_t width = info.output_width;
    // From libjpeg's own pool, which its destroy frees on every path.
    JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
    if (!target.Begin(width, info.output_height)) {
        std::snprintf(errors.message, sizeof errors.message, "no texture for the JPEG");
        return false;
    }
    begun = true;
    while (info.output_scanline < info.output_height) {
        const uint32_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1) {
            std::snprintf(errors.message, sizeof errors.message, "JPEG scanlines end early");
            target.Discard();
            return false;
        }
        const uint8_t* rgb = row[0];
        uint8_t* out = target.Row(y);
        for (uint32_t x = 0; x < width; ++x, rgb += 3, out += 4) {
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool DecodeJpeg(ImageBytes file, ImageTarget& target, std::string& why) {
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegErrors errors;
    std::memset(&errors, 0, sizeof errors);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.output_message = JpegOutputMessage;
    JpegSource source;
    std::memset(&source, 0, sizeof source);
    source.data = file.data();
    source.size = file.size();
    const bool ok = ReadJpeg(info, errors, source, target);
    jpeg_destroy_decompress(&info);
    if (!ok) why = errors.message[0] ? errors.message : "JPEG could not be read";
    return ok;
}

} // namespace TolvEngine

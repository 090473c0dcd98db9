/*
 * Draws simple YCbCr frames and encodes them with libtheora into an Ogg file held in a string.
 * EncodeTheora sets up the encoder, writes the header pages, then pads each frame to the encoder's
 * size and moves the resulting packets through an Ogg stream into pages. On request a second,
 * non-Theora stream is interleaved with the video. Frames carry chroma at half size both ways,
 * whatever the output format, and EncodeTheora spreads it out where needed.
 */
#include "tools/videogen/VideoGen.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace videogen {

namespace {

void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// Forces out everything held, even a partly filled page. Used where a page must end at a given
// packet.
void FlushStream(std::string& out, ogg_stream_state& stream) {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0) AppendPage(out, page);
}

// Takes only the pages libogg considers full and leaves the rest to gather more packets.
void PageOutStream(std::string& out, ogg_stream_state& stream) {
    ogg_page page;
    while (ogg_stream_pageout(&stream, &page) > 0) AppendPage(out, page);
}

// A packet that is no Theora header, as another codec's stream would begin.
void AddOtherPacket(ogg_stream_state& stream, bool first, int64_t number) {
    static unsigned char bytes[] = {0x01, 'o', 't', 'h', 'e', 'r', 0, 0, 0, 0, 0, 0};
    ogg_packet packet{};
    packet.packet = bytes;
    packet.bytes = sizeof bytes;
    // Marks the packet that opens the stream; libogg sets the matching flag on its first page.
    packet.b_o_s = first ? 1 : 0;
    packet.granulepos = number;
    packet.packetno = number;
    ogg_stream_packetin(&stream, &packet);
}

} // namespace

Frame FlatFrame(uint32_t width, uint32_t height, uint8_t y, uint8_t cb, uint8_t cr) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.y.assign(size_t(width) * height, y);
    // Chroma sizes round up so that an odd last column or row still has a sample: 5x3 luma has 3x2
    // chroma.
    const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
    frame.cb.assign(chroma, cb);
    frame.cr.assign(chroma, cr);
    return frame;
}

Frame PatternFrame(uint32_t width, uint32_t height, uint32_t phase) {
    Frame frame = FlatFrame(width, height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Diagonal stripes 8 wide, repeating every 32. Each phase shifts them by 4, so phase 8
            // looks like phase 0.
            const uint32_t band = (x + y + phase * 4) % 32;
            // Between the stripes luma rises from 40 at the left to just under 160: at width 64, x
            // = 32 gives 100.
            frame.y[size_t(y) * width + x] = uint8_t(band < 8 ? 220 : 40 + (x * 120) / (width ? width : 1));
        }
    const uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (uint32_t y = 0; y < ch; ++y)
        for (uint32_t x = 0; x < cw; ++x) {
            // Cb climbs from 64 to at most 191 across the columns and Cr does so down the rows, so
            // swapped or flipped planes show.
            frame.cb[size_t(y) * cw + x] = uint8_t(64 + (x * 128) / (cw ? cw : 1));
            frame.cr[size_t(y) * cw + x] = uint8_t(64 + (y * 128) / (ch ? ch : 1));
        }
    return frame;
}

std::string EncodeTheora(const VideoSpec& layout, const std::vector<Frame>& frames) {
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16x16 blocks, so 50 becomes 64; pic_width and pic_height keep the real
    // size for the player to crop to.
    info.frame_width = (layout.width + 15) & ~15u;
    info.frame_height = (layout.height + 15) & ~15u;
    info.pic_width = layout.width;
    info.pic_height = layout.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = layout.fpsNumerator;
    info.fps_denominator = layout.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = layout.chroma == 444 ? TH_PF_444 : layout.chroma == 422 ? TH_PF_422 : TH_PF_420;
    // With no target bitrate the encoder goes by quality, and 63 is the top of its scale.
    info.target_bitrate = 0;
    info.quality = 63;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return {};
    }

    std::string out;
    ogg_stream_state video, other;
    // The serial numbers must differ, as they are what tells the two streams' pages apart.
    ogg_stream_init(&video, 0x7011);
    ogg_stream_init(&other, 0x0723);
    // Ogg wants the opening pages of all streams before any other page, so this one goes out ahead
    // of the video's headers.
    if (layout.withOtherStream) {
        AddOtherPacket(other, true, 0);
        FlushStream(out, other);
    }

    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool firstHeader = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        // The first header travels alone on the stream's first page.
        if (firstHeader) FlushStream(out, video);
        firstHeader = false;
    }
    // Closes the page after the remaining headers so that frame data starts on a new one.
    FlushStream(out, video);

    // The encoder's planes are the padded frame size; the picture sits top-left.
    const uint32_t fw = info.frame_width, fh = info.frame_height;
    // 444 keeps chroma at full size, 422 halves its width, and 420 halves both sides.
    const uint32_t xShift = layout.chroma == 444 ? 0 : 1, yShift = layout.chroma == 420 ? 1 : 0;
    const uint32_t pw = fw >> xShift, ph = fh >> yShift;
    std::vector<uint8_t> y(size_t(fw) * fh), cb(size_t(pw) * ph), cr(cb.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // The buffers are reused, so each frame starts from black; otherwise the padding, or the
        // area beyond a smaller frame, would show the frame before.
        std::memset(y.data(), 16, y.size());
        std::memset(cb.data(), 128, cb.size());
        std::memset(cr.data(), 128, cr.size());
        for (uint32_t row = 0; row < f.height && row < fh; ++row)
            std::memcpy(&y[size_t(row) * fw], &f.y[size_t(row) * f.width], std::min(f.width, fw));
        const uint32_t cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
        for (uint32_t row = 0; row < ph; ++row) {
            // Source chroma is already half height: for 420 rows map one to one, for 444 and 422
            // each is used twice, so row 5 reads row 2. Columns work alike, doubled only for 444.
            const uint32_t from = row >> (1 - yShift);
            if (from >= ch) break;
            for (uint32_t col = 0; col < pw; ++col) {
                const uint32_t at = col >> (1 - xShift);
                if (at >= cw) break;
                cb[size_t(row) * pw + col] = f.cb[size_t(from) * cw + at];
                cr[size_t(row) * pw + col] = f.cr[size_t(from) * cw + at];
            }
        }
        th_ycbcr_buffer planes;
        planes[0] = {int(fw), int(fh), int(fw), y.data()};
        planes[1] = {int(pw), int(ph), int(pw), cb.data()};
        planes[2] = {int(pw), int(ph), int(pw), cr.data()};
        th_encode_ycbcr_in(encoder, planes);
        // The encoder has to be told with the last frame, as that is when it marks the final
        // packet as the end of the stream.
        const bool last = i + 1 == frames.size();
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0) ogg_stream_packetin(&video, &packet);
        PageOutStream(out, video);
        // Puts the other stream's second page in the middle of the video: after the third of 5
        // frames, or after a lone one.
        if (layout.withOtherStream && i == frames.size() / 2) {
            AddOtherPacket(other, false, 1);
            FlushStream(out, other);
        }
    }
    // The last page is seldom full, so the remaining packets are pushed out here. With no frames
    // the result holds only the headers.
    FlushStream(out, video);

    th_comment_clear(&comment);
    ogg_stream_clear(&video);
    ogg_stream_clear(&other);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first, so the file is closed even after a short write, and an error while
    // flushing also gives false.
    return std::fclose(file) == 0 && ok;
}

} // namespace videogen

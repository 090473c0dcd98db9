/*
 * Plays one Ogg Theora file. ReadHeaders finds the Theora stream and starts the decoder; each due
 * Update has DecodeFrame turn one packet into pixels in m_frame, then writes that buffer to the
 * target. Data passes from the file to the sync layer, which yields pages, then to the stream,
 * which yields packets. DecodeFrame drains the later stages before reading more of the file.
 * Looping rebuilds the decoder from the start of the file.
 */
#include "engine/render/video/aTheoraVideo.h"

#include "engine/core/Log.h"
#include "engine/render/video/YCbCrConvert.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace TolvEngine {

// The ready flags record which library parts have been initialised, so ClearDecoder can release a
// decoder whose setup stopped halfway.
struct aTheoraVideo::Decoder {
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    theora_info info;
    theora_comment comment;
    theora_state state;
    yuv_buffer picture;
    bool syncReady = false, streamReady = false, infoReady = false, decoderReady = false;
};

aTheoraVideo::aTheoraVideo(IVideoImage* target, WString fileName, bool lumaAlpha)
    : m_target(target), m_fileName(std::move(fileName)), m_lumaOnly(lumaAlpha), m_alphaIntoImage(lumaAlpha) {}

aTheoraVideo::~aTheoraVideo() { Close(); }

// Moves one chunk from the file into the sync layer and returns its byte count; callers take 0 as
// the end of the file.
uint32_t aTheoraVideo::TheoraBufferData() {
    char* buffer = ogg_sync_buffer(&m_decoder->sync, kVideoReadChunk);
    uint32_t count = 0;
    if (buffer) m_file.Read(buffer, kVideoReadChunk, &count); // the count tells, a short read included
    ogg_sync_wrote(&m_decoder->sync, long(count));
    return count;
}

void aTheoraVideo::TheoraQueuePage() {
    // Pages of other streams are refused by the stream state: that skips them.
    if (m_decoder->streamReady) ogg_stream_pagein(&m_decoder->stream, &m_decoder->page);
}

bool aTheoraVideo::QueueBufferedPages() {
    bool any = false;
    for (int got; (got = ogg_sync_pageout(&m_decoder->sync, &m_decoder->page)) != 0;) {
        if (got < 0) continue; // bytes skipped to the next page
        TheoraQueuePage();
        any = true;
    }
    return any;
}

// On failure the partly built decoder stays in m_decoder, and the caller has to clear it.
bool aTheoraVideo::ReadHeaders(std::string& why) {
    ClearDecoder();
    m_decoder = std::make_unique<Decoder>();
    Decoder& d = *m_decoder;
    // Gives the C structs a known state and leaves the ready flags false.
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    ogg_sync_init(&d.sync);
    theora_info_init(&d.info);
    theora_comment_init(&d.comment);
    d.syncReady = d.infoReady = true;

    int headers = 0;
    // In Ogg the first pages of all streams come before any other page, so the search for Theora
    // ends at the first page that is not one.
    for (bool firstPages = true; firstPages;) {
        if (TheoraBufferData() == 0) {
            why = d.streamReady ? "ends inside the headers" : "has no Theora stream";
            return false;
        }
        for (int got; firstPages && (got = ogg_sync_pageout(&d.sync, &d.page)) != 0;) {
            if (got < 0) continue;
            if (!ogg_page_bos(&d.page)) {
                // This page may already carry the next Theora header, so it is queued before the
                // loop ends.
                TheoraQueuePage();
                firstPages = false;
                break;
            }
            if (d.streamReady) continue; // another stream's first page
            // Each first page is tried in a stream of its own, which is kept only if its packet
            // parses as a Theora header.
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&d.page));
            ogg_stream_pagein(&candidate, &d.page);
            ogg_packet packet;
            if (ogg_stream_packetout(&candidate, &packet) == 1 &&
                theora_decode_header(&d.info, &d.comment, &packet) >= 0) {
                // The plain copy hands the stream's buffers to d.stream, so the candidate must not
                // be cleared on this path.
                d.stream = candidate;
                d.streamReady = true;
                headers = 1;
            } else {
                ogg_stream_clear(&candidate);
            }
        }
    }
    if (!d.streamReady) {
        why = "has no Theora stream";
        return false;
    }
    // Theora has three headers, and they may span pages: take a packet if one is complete, else a
    // buffered page, else more of the file.
    while (headers < 3) {
        const int got = ogg_stream_packetout(&d.stream, &d.packet);
        if (got < 0) {
            why = "has a hole in its headers";
            return false;
        }
        if (got > 0) {
            if (theora_decode_header(&d.info, &d.comment, &d.packet) < 0) {
                why = "has a broken header";
                return false;
            }
            ++headers;
            continue;
        }
        if (ogg_sync_pageout(&d.sync, &d.page) > 0) {
            TheoraQueuePage();
        } else if (TheoraBufferData() == 0) {
            why = "ends inside the headers";
            return false;
        }
    }
    if (d.info.width == 0 || d.info.height == 0 || d.info.width > kMaxVideoSide || d.info.height > kMaxVideoSide) {
        why = FormatA("has a frame of %u by %u (at most %u a side)", unsigned(d.info.width), unsigned(d.info.height),
                      unsigned(kMaxVideoSide));
        return false;
    }
    // The picture conversion reads chroma planes of half width and height.
    if (d.info.pixelformat != OC_PF_420) {
        why = FormatA("has pixel format %s, only 4:2:0 is shown",
                      d.info.pixelformat == OC_PF_422 ? "4:2:2" : d.info.pixelformat == OC_PF_444 ? "4:4:4" : "reserved");
        return false;
    }
    // Both values end up in divisors: the numerator in Open, and the denominator through the frame
    // period in Update.
    if (d.info.fps_numerator == 0 || d.info.fps_denominator == 0) {
        why = "has no frame rate";
        return false;
    }
    if (theora_decode_init(&d.state, &d.info) != 0) {
        why = "cannot start its decoder";
        return false;
    }
    d.decoderReady = true;
    return true;
}

void aTheoraVideo::ClearDecoder() {
    if (!m_decoder) return;
    Decoder& d = *m_decoder;
    // The decoder state refers to the info struct, so it is cleared first.
    if (d.decoderReady) theora_clear(&d.state);
    if (d.infoReady) {
        theora_comment_clear(&d.comment);
        theora_info_clear(&d.info);
    }
    if (d.streamReady) ogg_stream_clear(&d.stream);
    if (d.syncReady) ogg_sync_clear(&d.sync);
    m_decoder.reset();
}

void aTheoraVideo::PrepareFrameBuffer() {
    const size_t bytes = size_t(m_width) * m_height * 4;
    // A buffer of the right size keeps its old pixels, so reopening does not blank it.
    if (m_frame.size() != bytes) m_frame.assign(bytes, 0);
    // The video changes only the alpha of the picture the image already has.
    if (m_alphaIntoImage && m_target) m_target->ReadPixels(m_frame.data(), m_width, m_height);
}

bool aTheoraVideo::Open(bool loop) {
    Close();
    // This text stands when the file itself fails to open; ReadHeaders replaces it with its own
    // reason.
    std::string why = "cannot be opened";
    if (m_file.Open(m_fileName) && ReadHeaders(why)) {
        m_width = m_decoder->info.width;
        m_height = m_decoder->info.height;
        PrepareFrameBuffer();
        m_loop = loop;
        // A rate of 30000/1001 gives about 0.0334 seconds.
        m_secondsPerFrame = double(m_decoder->info.fps_denominator) / double(m_decoder->info.fps_numerator);
        m_open = true;
    } else {
        Log(kLogRendering, "%ls: video %s", m_fileName.c_str(), why.c_str());
        // Close returns early while m_open is false, so a failed open is cleaned up here directly.
        ClearDecoder();
        m_file.Close();
    }
    m_framesShown = 0;
    // The first frame is due at once.
    m_nextFrameTime = VideoNowMs();
    return m_open;
}

void aTheoraVideo::Close() {
    // Size and frame buffer outlive closing, so the last picture can still be written.
    if (!m_open) return;
    ClearDecoder();
    m_file.Close();
    m_open = false;
}

// True means a packet was taken, not that the picture changed: when the decoder gives no usable
// picture, m_frame keeps the previous one.
bool aTheoraVideo::DecodeFrame() {
    bool restarted = false;
    for (;;) {
        const int got = ogg_stream_packetout(&m_decoder->stream, &m_decoder->packet);
        if (got > 0) break;
        if (got < 0) continue; // a hole in the data: the next packet
        if (QueueBufferedPages()) continue;
        if (TheoraBufferData() > 0) {
            QueueBufferedPages();
            continue;
        }
        // The end of the file.
        if (!m_loop || restarted) {
            Close();
            return false;
        }
        // The frame buffer was sized at Open, so a restarted file has to have the same frame size.
        const uint32_t width = m_width, height = m_height;
        ClearDecoder();
        m_file.SetReadPosition(0);
        std::string why;
        if (!ReadHeaders(why) || m_decoder->info.width != width || m_decoder->info.height != height) {
            if (why.empty()) why = "changes its frame size";
            Log(kLogRendering, "%ls: video %s when it starts again", m_fileName.c_str(), why.c_str());
            Close();
            return false;
        }
        restarted = true; // a file with headers and no picture ends instead of spinning
    }

    Decoder& d = *m_decoder;
    theora_decode_packetin(&d.state, &d.packet); // a broken packet gives what the decoder has
    if (theora_decode_YUVout(&d.state, &d.picture) != 0) return true;
    const yuv_buffer& p = d.picture;
    // The converters read m_width x m_height luma samples, so a smaller plane is not converted.
    if (uint32_t(p.y_width) < m_width || uint32_t(p.y_height) < m_height) return true;
    if (m_lumaOnly) {
        ConvertLumaToBgra(p.y, p.y_stride, m_width, m_height, m_frame.data(), m_alphaIntoImage);
    } else {
        // Chroma halves round up, as in the converter: a width of 5 needs 3 samples.
        if (uint32_t(p.uv_width) < (m_width + 1) / 2 || uint32_t(p.uv_height) < (m_height + 1) / 2) return true;
        const YCbCrPicture picture{p.y, p.u, p.v, p.y_stride, p.uv_stride, p.uv_stride};
        ConvertYCbCrToBgra(picture, m_width, m_height, m_frame.data());
    }
    return true;
}

bool aTheoraVideo::Update() {
    if (!m_open) return false;
    const double late = VideoNowMs() - m_nextFrameTime;
    if (late < 0) return false;
    const double period = 1000.0 * m_secondsPerFrame;
    // Counts the periods to step over so that the next due time lies ahead. With a 40 ms period
    // and 100 ms late, floor(2.5) + 1 = 3 periods move it 120 ms, to 20 ms from now. One packet is
    // decoded however many periods passed, so a late video slows down rather than skipping frames.
    const double frames = std::floor(late / period) + 1;
    m_nextFrameTime += frames * period;
    if (IsPaused()) return false; // time passes over a paused video
    if (m_open) DecodeFrame();
    if (m_target) {
        // At the end of a video without loop this repeats its last frame.
        m_target->WritePixels(m_frame.data(), m_width, m_height);
        ++m_framesShown;
    }
    return true;
}

} // namespace TolvEngine

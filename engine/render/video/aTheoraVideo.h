#pragma once
// One Ogg Theora file played into an image, read in 8192-byte chunks through
// the file manager and decoded one frame per due update. Streams of other
// codecs in the file are skipped. A missing or broken file leaves one log
// line and a closed video.
#include "engine/core/WString.h"
#include "engine/core/files/Stream.h"
#include "engine/render/video/IImageSource.h"

#include <memory>
#include <vector>

namespace TolvEngine {

// Largest frame side accepted, checked before the decoder or a buffer is made.
constexpr uint32_t kMaxVideoSide = 4096;
// Bytes asked of the file per read.
constexpr uint32_t kVideoReadChunk = 8192;

class aTheoraVideo final : public IImageSource {
public:
    // lumaAlpha sets both LumaOnly and AlphaIntoImage: the video's brightness
    // becomes the image's alpha. The target (not owned) may be null.
    aTheoraVideo(IVideoImage* target, WString fileName, bool lumaAlpha = false);
    ~aTheoraVideo() override;

    bool Open(bool loop) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    bool Update() override;
    uint32_t GetWidth() const override { return m_width; }
    uint32_t GetHeight() const override { return m_height; }

    // Brightness only, as grey (or as alpha with AlphaIntoImage).
    void SetLumaOnly(bool lumaOnly) { m_lumaOnly = lumaOnly; }
    const std::vector<uint8_t>& GetFrameBuffer() const { return m_frame; }
    const WString& GetFileName() const { return m_fileName; }

private:
    struct Decoder;

    uint32_t TheoraBufferData();
    void TheoraQueuePage();
    // Pages complete in the sync layer go to the Theora stream; false when there were none.
    bool QueueBufferedPages();
    bool ReadHeaders(std::string& why);
    void PrepareFrameBuffer();
    // False when the video ended (and closed) instead.
    bool DecodeFrame();
    void ClearDecoder();

    IVideoImage* m_target;
    WString m_fileName;
    bool m_lumaOnly;
    bool m_alphaIntoImage;
    std::unique_ptr<Decoder> m_decoder;
    Stream m_file;
    bool m_open = false;
    bool m_loop = false;
    double m_secondsPerFrame = 0.0;
    double m_nextFrameTime = 0.0; // milliseconds
    uint32_t m_width = 0, m_height = 0;
    std::vector<uint8_t> m_frame;
};

} // namespace TolvEngine

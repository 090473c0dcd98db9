#pragma once
// A source of moving pictures for an image: it decodes frames into a 32-bit
// pixel buffer (bytes blue, green, red, alpha) and writes each new frame into
// the pixels of its target image when the image is drawn.
#include <cstdint>
#include <functional>

namespace TolvEngine {

// The image a video writes into (an image instance's texture).
class IVideoImage {
public:
    // Copies the image's current width x height pixels into the buffer; false when it has none.
    virtual bool ReadPixels(uint8_t* buffer, uint32_t width, uint32_t height) = 0;
    virtual void WritePixels(const uint8_t* buffer, uint32_t width, uint32_t height) = 0;

protected:
    ~IVideoImage() = default;
};

class IImageSource {
public:
    virtual ~IImageSource() = default;

    // Starts from the beginning; true when the video could be opened.
    virtual bool Open(bool loop) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // True when a frame was due and taken (written to the image when there is one).
    virtual bool Update() = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

    uint32_t GetFramesShown() const { return m_framesShown; }

protected:
    uint32_t m_framesShown = 0;
    bool m_paused = false;
};

// Video time in milliseconds: the frame timer's engine time.
double VideoNowMs();
// Tests replace the clock (empty restores the frame timer).
void SetVideoClock(std::function<double()> nowMs);

} // namespace TolvEngine

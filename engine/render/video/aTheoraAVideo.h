#pragma once
// A colour video and a second video of the same frame size whose brightness
// becomes the alpha of the colour frames.
#include "engine/render/video/aTheoraVideo.h"

namespace TolvEngine {

class aTheoraAVideo final : public IImageSource {
public:
    aTheoraAVideo(IVideoImage* target, const WString& colourFile, const WString& alphaFile);

    // Both videos must open, with one frame size.
    bool Open(bool loop) override;
    void Close() override;
    bool IsOpen() const override { return m_colour.IsOpen(); }
    bool Update() override;
    uint32_t GetWidth() const override { return m_colour.GetWidth(); }
    uint32_t GetHeight() const override { return m_colour.GetHeight(); }
    void SetPaused(bool paused) override;

private:
    aTheoraVideo m_colour;
    aTheoraVideo m_alpha;
    IVideoImage* m_target;
    std::vector<uint8_t> m_combined;
};

// The video of an image: both names, a colour video with its alpha video;
// only the alpha name, that video's brightness as the image's alpha;
// otherwise the colour video. Nothing is opened yet.
std::unique_ptr<IImageSource> CreateVideoSource(const WString& alphaFile, const WString& colourFile,
                                                IVideoImage* target);

} // namespace TolvEngine

/*
 * Plays a colour and an alpha video side by side and merges them into one picture. The two inner
 * videos have no target, so they only fill their own frame buffers; Update advances both, combines
 * the buffers and writes the result to the real target. CreateVideoSource chooses between this
 * pairing and a single video by which names are given.
 */
#include "engine/render/video/aTheoraAVideo.h"

#include "engine/core/Log.h"

namespace TolvEngine {

aTheoraAVideo::aTheoraAVideo(IVideoImage* target, const WString& colourFile, const WString& alphaFile)
    : m_colour(nullptr, colourFile), m_alpha(nullptr, alphaFile), m_target(target) {
    // Without alpha-into-image, luma-only output is grey in blue, green and red, which is why
    // Update can take the alpha from the first byte of a pixel.
    m_alpha.SetLumaOnly(true);
}

bool aTheoraAVideo::Open(bool loop) {
    Close();
    m_framesShown = 0;
    if (!m_colour.Open(loop) || !m_alpha.Open(loop)) {
        // The colour video may already be open when the alpha video fails.
        Close();
        return false;
    }
    // Other sizes would read past the alpha frames.
    if (m_alpha.GetWidth() != m_colour.GetWidth() || m_alpha.GetHeight() != m_colour.GetHeight()) {
        Log(kLogRendering, "%ls: alpha video of %u by %u for a colour video of %u by %u",
            m_alpha.GetFileName().c_str(), unsigned(m_alpha.GetWidth()), unsigned(m_alpha.GetHeight()),
            unsigned(m_colour.GetWidth()), unsigned(m_colour.GetHeight()));
        Close();
        return false;
    }
    m_combined.assign(size_t(m_colour.GetWidth()) * m_colour.GetHeight() * 4, 0);
    return true;
}

void aTheoraAVideo::Close() {
    m_colour.Close();
    m_alpha.Close();
}

void aTheoraAVideo::SetPaused(bool paused) {
    IImageSource::SetPaused(paused);
    m_colour.SetPaused(paused);
    m_alpha.SetPaused(paused);
}

bool aTheoraAVideo::Update() {
    // The inner videos are not updated during a pause. On resuming, each steps its due time over
    // the missed periods at once.
    if (IsPaused()) return false;
    if (!m_colour.Update()) return false;
    if (!m_alpha.Update()) return false;
    const std::vector<uint8_t>& colour = m_colour.GetFrameBuffer();
    const std::vector<uint8_t>& alpha = m_alpha.GetFrameBuffer();
    // The loop indexes all three buffers by one size, so they have to agree.
    if (m_combined.size() != colour.size() || alpha.size() != colour.size()) return false;
    for (size_t i = 0; i < m_combined.size(); i += 4) {
        m_combined[i] = colour[i];
        m_combined[i + 1] = colour[i + 1];
        m_combined[i + 2] = colour[i + 2];
        m_combined[i + 3] = alpha[i]; // the alpha video's grey
    }
    if (m_target) m_target->WritePixels(m_combined.data(), GetWidth(), GetHeight());
    ++m_framesShown;
    return true;
}

std::unique_ptr<IImageSource> CreateVideoSource(const WString& alphaFile, const WString& colourFile,
                                                IVideoImage* target) {
    if (!alphaFile.empty() && !colourFile.empty())
        return std::make_unique<aTheoraAVideo>(target, colourFile, alphaFile);
    if (!alphaFile.empty()) return std::make_unique<aTheoraVideo>(target, alphaFile, true);
    return std::make_unique<aTheoraVideo>(target, colourFile);
}

} // namespace TolvEngine

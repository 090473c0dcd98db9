// The timeline entry points of a movie. Frames, labels and timeline children
// come from the movie's definition; until the definition library and the
// timeline exist, a movie has no definition, so these take the
// no-definition path: frames are stored, nothing advances, no label exists.
#include "engine/scene/instances/Instance_Movie.h"

namespace TolvEngine {

void Instance_Movie::SetFrame(int32_t frame) {
    m_currentFrame = frame;
    ApplyFrame();
}

bool Instance_Movie::SetFrameFromLabel(const WString& label) {
    const int32_t frame = FindFrameFromLabel(label);
    if (frame < 0) return false;
    SetFrame(frame);
    return true;
}

int32_t Instance_Movie::FindFrameFromLabel(const WString&) const { return -1; }

int32_t Instance_Movie::GetNumFrames() const { return 0; }

WString Instance_Movie::GetFrameLabel(int32_t) const { return WString(); }

void Instance_Movie::ApplyFrame() {}

bool Instance_Movie::AdvanceTimeline(float) { return true; }

} // namespace TolvEngine

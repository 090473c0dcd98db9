/*
 * Looks the channel up in the handle table anew for each control and passes the call on, so no
 * channel pointer is kept between calls. GetChannel is the one gate: when it gives null, the
 * setters do nothing and the getters answer -1 or false.
 */
#include "engine/render/audio/SoundHandle.h"

#include "engine/scene/HandleTable.h"
#include "engine/scene/InstanceHandle.h"
#include "platform/sound/SoundChannel.h"

namespace TolvEngine {

bool SoundHandle::IsValid() const { return m_table && m_table->IsLive(m_index, m_id); }

platform::SoundChannel* SoundHandle::GetChannel() const {
    const HandleTable::Entry* e = m_table ? m_table->Find(m_index, m_id) : nullptr;
    // The static_cast checks nothing at run time, so the entry's kind has to be tested first.
    return e && e->kind == kHandleKindSound ? static_cast<platform::SoundChannel*>(e->object) : nullptr;
}

void SoundHandle::Pause() {
    if (platform::SoundChannel* channel = GetChannel()) channel->SetPaused(true);
}

void SoundHandle::Resume() {
    if (platform::SoundChannel* channel = GetChannel()) channel->SetPaused(false);
}

void SoundHandle::Stop() {
    platform::SoundChannel* channel = GetChannel();
    if (!channel) return;
    channel->Stop();
    // With the entry gone, copies of this handle find no channel either.
    m_table->Remove(InstanceHandle(m_id, m_index, m_table));
}

void SoundHandle::SetVolume(float volume) {
    if (platform::SoundChannel* channel = GetChannel()) channel->SetVolume(volume);
}

float SoundHandle::GetVolume() const {
    platform::SoundChannel* channel = GetChannel();
    float volume = -1.0f;
    if (!channel || channel->GetVolume(volume) != platform::SoundResult::Ok) return -1.0f;
    return volume;
}

void SoundHandle::SetPan(float pan) {
    if (platform::SoundChannel* channel = GetChannel()) channel->SetPan(pan);
}

bool SoundHandle::IsPlaying() const {
    platform::SoundChannel* channel = GetChannel();
    bool playing = false;
    return channel && channel->IsPlaying(playing) == platform::SoundResult::Ok && playing;
}

} // namespace TolvEngine

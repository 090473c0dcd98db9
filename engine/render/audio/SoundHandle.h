#pragma once
// A weak reference to one playing channel, as Audio::PlaySound hands it out.
// Copying or dropping a handle never touches the sound; once the channel's
// entry leaves the audio handle table (stopped through a handle, or ended and
// forgotten) every control does nothing.
#include "engine/core/WString.h"

#include <cstdint>
#include <vector>

namespace platform {
class SoundChannel;
}

namespace TolvEngine {

class HandleTable;

class SoundHandle {
public:
    SoundHandle() = default;
    SoundHandle(int32_t id, uint32_t index, HandleTable* table, WString name = {})
        : m_id(id), m_index(index), m_table(table), m_name(std::move(name)) {}

    int32_t GetId() const { return m_id; }
    uint32_t GetIndex() const { return m_index; }
    HandleTable* GetTable() const { return m_table; }
    const WString& GetName() const { return m_name; }
    bool IsEmpty() const { return m_id == 0 && m_index == 0 && m_table == nullptr; }
    bool IsValid() const;

    void Pause();
    void Resume();
    // Removes the handle's entry, so the callback handler hears nothing of it.
    void Stop();
    void SetVolume(float volume);
    // -1 for an invalid handle.
    float GetVolume() const;
    void SetPan(float pan);
    bool IsPlaying() const;
    // The channel of a live entry, or null.
    platform::SoundChannel* GetChannel() const;

    // Carried along by copies for the game; the sound service never reads them.
    uint32_t GetUserValue() const { return m_userValue; }
    void SetUserValue(uint32_t value) { m_userValue = value; }
    std::vector<uint32_t>& UserValues() { return m_userValues; }
    const std::vector<uint32_t>& UserValues() const { return m_userValues; }

    // The name does not take part.
    friend bool operator==(const SoundHandle& a, const SoundHandle& b) {
        return a.m_id == b.m_id && a.m_index == b.m_index && a.m_table == b.m_table;
    }

private:
    int32_t m_id = 0;
    uint32_t m_index = 0;
    HandleTable* m_table = nullptr;
    uint32_t m_userValue = 0;
    std::vector<uint32_t> m_userValues;
    WString m_name;
};

} // namespace TolvEngine

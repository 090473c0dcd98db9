#pragma once
// The one receiver of channels that end by themselves (the game's music
// manager): told before the channel's handle is removed.
#include <cstdint>

namespace TolvEngine {

class HandleTable;

class IAudioCallbackHandler {
public:
    virtual ~IAudioCallbackHandler() = default;
    virtual void OnSoundFinished(int32_t id, uint32_t index, HandleTable* table) = 0;
};

} // namespace TolvEngine

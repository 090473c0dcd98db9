#pragma once
// The count of rendered frames, by which the resource manager measures how
// long a resource has gone unused. The render manager provides it.
#include <cstdint>

namespace TolvEngine {

class IRenderedFrames {
public:
    virtual uint32_t GetRenderedFrameCount() const = 0;

protected:
    ~IRenderedFrames() = default;
};

} // namespace TolvEngine

#pragma once
// A 16 x 16 managed texture for the drawing benchmarks (its content is not
// looked at).
#include "engine/core/resources/ResourceBase.h"
#include "engine/render/IDeviceTexture.h"
#include "platform/device/Device.h"

namespace benchsupport {

class BenchTexture final : public TolvEngine::ResourceBase, public TolvEngine::IDeviceTexture {
public:
    explicit BenchTexture(platform::Device* device) {
        device->CreateTexture(16, 16, 1, 0, platform::PixelFormat::A8R8G8B8, platform::MemoryPool::Managed, &m_texture);
    }
    ~BenchTexture() override {
        if (m_texture) m_texture->Release();
    }
    uint64_t GetMemorySize() const override { return 1024; }
    bool Load() override { return true; }
    platform::Texture* GetDeviceTexture() override { return m_texture; }

private:
    platform::Texture* m_texture = nullptr;
};

} // namespace benchsupport

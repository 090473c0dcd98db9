#pragma once
// Saves chosen pieces of device state around off-screen drawing and puts
// them back. The record holds references to the objects it read; Release
// (or the destructor) gives them back.
#include "platform/device/Device.h"

#include <cstdint>

namespace TolvEngine {

enum DeviceStateFlags : uint32_t {
    kBackupStreamSource = 0x2,
    kBackupRenderTarget = 0x4,
    kBackupDepthSurface = 0x8,
    kBackupVertexShader = 0x10,
    kBackupFilters = 0x20,
    kBackupDepthStates = 0x40,
    kBackupIndices = 0x80,
    kBackupTexture = 0x100,
};

struct DeviceStateBackup {
    uint32_t flags = 0;
    platform::VertexBuffer* streamBuffer = nullptr;
    uint32_t streamStride = 0;
    uint32_t vertexShader = 0;
    platform::IndexBuffer* indices = nullptr;
    uint32_t baseVertexIndex = 0;
    platform::Surface* renderTarget = nullptr;
    platform::Surface* depthSurface = nullptr;
    platform::Texture* texture = nullptr;
    uint32_t zEnable = 0, zWriteEnable = 0, zFunc = 0;
    uint32_t magFilter = 0, minFilter = 0, mipFilter = 0;

    DeviceStateBackup() = default;
    ~DeviceStateBackup() { Release(*this); }
    DeviceStateBackup(const DeviceStateBackup&) = delete;
    DeviceStateBackup& operator=(const DeviceStateBackup&) = delete;

    // Flushes the batcher, drops what the record held and reads the flagged state.
    static void Save(DeviceStateBackup& record, uint32_t flags);
    // Flushes the batcher and puts the flagged state on the device.
    static void Restore(const DeviceStateBackup& record, uint32_t flags);
    static void Release(DeviceStateBackup& record);
};

} // namespace TolvEngine

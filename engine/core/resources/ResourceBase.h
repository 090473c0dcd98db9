#pragma once
// Base of every resource the ResourceManager shares by key: textures and
// sounds. The manager owns registered resources; users hold ids.
#include "engine/core/WString.h"

#include <cstddef>
#include <cstdint>

namespace TolvEngine {

class ResourceManager;

class ResourceBase {
public:
    static constexpr uint32_t kDefaultKeepTime = 35; // rendered frames
    static constexpr uint32_t kKeepForever = 0xFFFFFFFFu;

    ResourceBase() = default;
    virtual ~ResourceBase() = default;
    ResourceBase(const ResourceBase&) = delete;
    ResourceBase& operator=(const ResourceBase&) = delete;

    virtual uint64_t GetMemorySize() const = 0;
    virtual bool IsLoaded() const { return true; }
    // Frames an unused resource stays loaded.
    virtual uint32_t GetKeepTime() const { return kDefaultKeepTime; }
    // Whether the manager may unload it and load it again on demand.
    virtual bool CanReload() const { return false; }
    virtual void Unload() {}
    virtual bool Load() = 0;
    virtual bool ReleaseDeviceObject() { return false; }

    // Copies the shared scratch key (see ReserveScratchKey) into this resource.
    void SetKeyFromBuffer();
    void SetKey(const WString& key) { m_key = key; }
    const WString& GetKey() const { return m_key; }

    uint32_t GetId() const { return m_id; }
    int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    uint32_t GetLastUseFrame() const { return m_lastUse; }
    bool IsPersistent() const { return m_persistent; }
    ResourceManager* GetOwner() const { return m_owner; }

private:
    friend class ResourceManager;

    int32_t m_refCount = 1;
    uint32_t m_id = 0; // 0 until registered
    uint32_t m_lastUse = 0;
    bool m_persistent = false;
    WString m_key;
    ResourceManager* m_owner = nullptr;
};

// The key buffer the resource creators share: room for length + 1
// characters, reallocated (contents dropped) only when too small.
char16_t* ReserveScratchKey(size_t length);
const char16_t* GetScratchKey();
void FreeScratchKey();

} // namespace TolvEngine

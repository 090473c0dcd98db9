#pragma once
// Shares resources by key with reference counts, loads reloadable ones when
// they are used and unloads those unused for longer than their keep time in
// rendered frames, unless they are persistent. Users hold ids, never
// pointers: an id that was released resolves to nothing.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/resources/ResourceBase.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class IRenderedFrames;

class ResourceManager : public Singleton<ResourceManager> {
public:
    explicit ResourceManager(const IRenderedFrames* frames = nullptr) : m_frames(frames) {}
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The source of the current frame (null: frame 0). Not owned.
    void SetFrameSource(const IRenderedFrames* frames) { m_frames = frames; }
    uint32_t GetCurrentFrame() const;

    // Takes the resource; the new id, or 0 when a non-reloadable resource
    // fails to load (the resource is then deleted).
    uint32_t Register(std::unique_ptr<ResourceBase> resource);
    // Without peek: loads a reloadable resource that is not loaded and marks it used now.
    ResourceBase* GetResource(uint32_t id, bool peek = false);
    void SetPersistent(uint32_t id);
    void AddPersistentPrefix(const WString& prefix);
    void Release(uint32_t id);
    void PurgeUnused();
    bool RestoreDeviceResources();
    // Before the device is recreated: every loaded resource lets its device
    // object go; those that did are noted for RestoreDeviceResources.
    void ReleaseDeviceObjects();
    bool HasName(const WString& key) const { return m_names.count(key) != 0; }
    uint32_t FindByName(const WString& key) const;
    // The creators' pattern: the scratch key names the resource; an existing
    // one gains a reference, otherwise make() builds one that is registered.
    template <class Make>
    uint32_t Acquire(Make&& make);
    void Shutdown();

    size_t ResourceCount() const { return m_resources.size(); }
    size_t ReloadableCount() const { return m_reloadable.size(); }

private:
    uint32_t m_nextId = 1;
    std::map<uint32_t, std::unique_ptr<ResourceBase>> m_resources;
    std::vector<WString> m_persistentPrefixes;
    std::vector<ResourceBase*> m_deviceRestore;
    std::vector<ResourceBase*> m_reloadable; // registration order
    const IRenderedFrames* m_frames = nullptr;
    std::map<WString, uint32_t> m_names;
};

template <class Make>
uint32_t ResourceManager::Acquire(Make&& make) {
    const WString key = GetScratchKey();
    if (HasName(key)) {
        const uint32_t id = FindByName(key);
        if (ResourceBase* existing = GetResource(id, true)) {
            existing->AddRef();
            return id;
        }
    }
    std::unique_ptr<ResourceBase> resource = make();
    if (!resource) return 0;
    resource->SetKeyFromBuffer();
    return Register(std::move(resource));
}

} // namespace TolvEngine

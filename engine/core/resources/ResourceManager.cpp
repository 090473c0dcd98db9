/*
 * Keeps resources in a map by id, beside a name index and lists of raw pointers that must not
 * outlive the map's entries. Register enters a resource, GetResource loads it on demand and stamps
 * the frame of use, PurgeUnused unloads by that stamp, and Release deletes it once its count is
 * zero. Around a device change, ReleaseDeviceObjects must run before RestoreDeviceResources, which
 * works from the list it leaves.
 */
#include "engine/core/resources/ResourceManager.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/resources/IRenderedFrames.h"

#include <algorithm>

namespace TolvEngine {

ResourceManager::~ResourceManager() { Shutdown(); }

uint32_t ResourceManager::GetCurrentFrame() const { return m_frames ? m_frames->GetRenderedFrameCount() : 0; }

uint32_t ResourceManager::Register(std::unique_ptr<ResourceBase> resource) {
    if (!resource) return 0;
    // A reloadable resource is taken in without loading, which GetResource does at first use; any
    // other must load now or is refused.
    const bool reloadable = resource->CanReload();
    if (!reloadable && !resource->Load()) {
        Log(kLogResources, "resource \"%ls\" could not be loaded", resource->GetKey().c_str());
        return 0;
    }
    ResourceBase* r = resource.get();
    if (reloadable) m_reloadable.push_back(r);
    // 0 means no resource: after 2^32 registrations numbering skips it and live ids.
    while (m_nextId == 0 || m_resources.count(m_nextId)) ++m_nextId;
    const uint32_t id = m_nextId++;
    r->m_id = id;
    r->m_owner = this;
    m_resources.emplace(id, std::move(resource));
    // With a duplicate key the newer resource takes over the name, and the older one stays
    // reachable by its id.
    m_names[r->GetKey()] = id;
    for (const WString& prefix : m_persistentPrefixes) {
        if (StartsWith(r->GetKey(), prefix)) {
            SetPersistent(id);
            break;
        }
    }
    return id;
}

ResourceBase* ResourceManager::GetResource(uint32_t id, bool peek) {
    auto it = m_resources.find(id);
    if (it == m_resources.end()) return nullptr;
    ResourceBase* r = it->second.get();
    if (peek) return r;
    if (r->CanReload() && !r->IsLoaded()) {
        r->Load(); // a failed load leaves it unloaded; users see no data
        // The time spent loading is not game time.
        if (FrameTimer* frameTimer = FrameTimer::GetInstance()) frameTimer->ResetBase();
    }
    // Stamped even after a failed load, which is tried again at the next use.
    r->m_lastUse = GetCurrentFrame();
    return r;
}

// Going through GetResource without peek also loads a reloadable resource, so a matching prefix in
// Register makes it load at once.
void ResourceManager::SetPersistent(uint32_t id) {
    if (ResourceBase* r = GetResource(id, false)) r->m_persistent = true;
}

void ResourceManager::AddPersistentPrefix(const WString& prefix) {
    if (std::find(m_persistentPrefixes.begin(), m_persistentPrefixes.end(), prefix) != m_persistentPrefixes.end())
        return;
    for (auto& [id, resource] : m_resources)
        if (StartsWith(resource->GetKey(), prefix)) SetPersistent(id);
    m_persistentPrefixes.push_back(prefix);
}

void ResourceManager::Release(uint32_t id) {
    auto it = m_resources.find(id);
    if (it == m_resources.end()) return;
    ResourceBase* r = it->second.get();
    if (r->m_refCount > 0) --r->m_refCount;
    // A persistent resource stays in the map and the name index at count 0, so Acquire can pick it
    // up again.
    if (r->m_refCount > 0 || r->m_persistent) return;
    // The name may since lead to a later resource of the same key: leave that one.
    auto name = m_names.find(r->GetKey());
    if (name != m_names.end() && name->second == id) m_names.erase(name);
    if (r->CanReload()) std::erase(m_reloadable, r);
    std::erase(m_deviceRestore, r);
    // Unlinked before it is deleted: its destructor may release others.
    std::unique_ptr<ResourceBase> doomed = std::move(it->second);
    m_resources.erase(it);
}

void ResourceManager::PurgeUnused() {
    const uint32_t now = GetCurrentFrame();
    for (ResourceBase* r : m_reloadable) {
        // Unsigned subtraction survives a wrap of the frame counter: 5 - 0xFFFFFFFE is 7. With a
        // keep time of 35, a resource used in frame 100 goes in frame 136 at the earliest, and
        // kKeepForever can never be exceeded. References do not prevent unloading, since the next
        // GetResource loads the data again.
        if (now - r->m_lastUse > r->GetKeepTime() && r->IsLoaded() && !r->m_persistent) r->Unload();
    }
}

bool ResourceManager::RestoreDeviceResources() {
    std::vector<ResourceBase*> list;
    list.swap(m_deviceRestore);
    for (ResourceBase* r : list) {
        if (r->IsLoaded() && !r->Load()) return false;
    }
    return true;
}

void ResourceManager::ReleaseDeviceObjects() {
    for (auto& [id, resource] : m_resources) {
        ResourceBase* r = resource.get();
        // The release comes before the search, so a resource already noted by an earlier call
        // still lets its object go but is listed once.
        if (r->IsLoaded() && r->ReleaseDeviceObject() &&
            std::find(m_deviceRestore.begin(), m_deviceRestore.end(), r) == m_deviceRestore.end())
            m_deviceRestore.push_back(r);
    }
}

uint32_t ResourceManager::FindByName(const WString& key) const {
    auto it = m_names.find(key);
    return it == m_names.end() ? 0 : it->second;
}

// Deletes the resources whatever their count or persistence. m_nextId is not reset, so numbering
// goes on from where it was, and a second call finds nothing to do.
void ResourceManager::Shutdown() {
    m_reloadable.clear();
    m_deviceRestore.clear();
    m_names.clear();
    // Taken out first: destructors that release other resources find none.
    std::map<uint32_t, std::unique_ptr<ResourceBase>> doomed;
    doomed.swap(m_resources);
    doomed.clear();
    FreeScratchKey();
}

} // namespace TolvEngine

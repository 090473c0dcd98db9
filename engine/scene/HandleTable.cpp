/*
 * Hands out handles to objects kept in a vector of slots. A handle pairs a slot index with an id;
 * freed slots are reused under a new id, which tells a stale handle from the current one. Tables
 * also register their own addresses in a static list, so Exists can check a table pointer without
 * dereferencing it.
 */
#include "engine/scene/HandleTable.h"

#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {

namespace {
// The tables that exist; a process has a few (instances, sounds, timers).
std::vector<const HandleTable*>& Tables() {
    // Built on first use, so a table constructed during static initialisation can register too.
    static std::vector<const HandleTable*> tables;
    return tables;
}
} // namespace

HandleTable::HandleTable() { Tables().push_back(this); }

HandleTable::~HandleTable() {
    auto& tables = Tables();
    for (auto it = tables.begin(); it != tables.end(); ++it)
        if (*it == this) {
            tables.erase(it);
            break;
        }
}

bool HandleTable::Exists(const HandleTable* table) {
    for (const HandleTable* known : Tables())
        if (known == table) return true;
    return false;
}

InstanceHandle HandleTable::Add(void* object, uint32_t kind) {
    if (m_free.empty()) {
        if (m_entries.size() + 1 > m_capacity) {
            m_capacity += kGrowth;
            m_entries.reserve(m_capacity);
        }
        m_entries.emplace_back();
        // A new slot goes through the free list, so new and reused slots share the path below.
        m_free.push_back(uint32_t(m_entries.size() - 1));
    }
    // The most recently freed slot is reused first.
    const uint32_t index = m_free.back();
    m_free.pop_back();
    const int32_t id = m_nextId;
    // Past the largest id, numbering starts again at 1 rather than overflowing.
    m_nextId = m_nextId == INT32_MAX ? 1 : m_nextId + 1;
    m_entries[index] = Entry{id, object, kind};
    return InstanceHandle(id, index, this);
}

void HandleTable::Remove(const InstanceHandle& handle) {
    if (handle.GetTable() != this || !IsLive(handle.GetIndex(), handle.GetId())) return;
    m_free.push_back(handle.GetIndex());
    m_entries[handle.GetIndex()] = Entry{};
}

InstanceHandle HandleTable::FindByObject(const void* object) const {
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Id 0 marks a free slot. Only sound entries match, and the lowest slot wins if an object
        // was added twice.
        if (e.id != 0 && e.object == object && e.kind == kHandleKindSound)
            return InstanceHandle(e.id, i, const_cast<HandleTable*>(this));
    }
    return InstanceHandle();
}

} // namespace TolvEngine

#pragma once
// Numbers objects that one owner keeps, so that everyone else can hold a
// weak reference (an InstanceHandle) instead of a pointer. Ids only grow, so
// a handle taken before its object was removed never matches the slot again.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TolvEngine {

class InstanceHandle;

// What the entries of a table number.
enum HandleKind : uint32_t {
    kHandleKindInstance = 1,   // scene instances (the user interface's table)
    kHandleKindSound = 3,      // playing sounds
    kHandleKindFrameTimer = 4, // frame timers
};

class HandleTable {
public:
    struct Entry {
        int32_t id = 0; // 0: the slot is free
        void* object = nullptr;
        uint32_t kind = 0;
    };

    static constexpr uint32_t kGrowth = 16;

    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    InstanceHandle Add(void* object, uint32_t kind);
    // Frees the slot when the handle is live in this table; otherwise nothing.
    void Remove(const InstanceHandle& handle);
    // The first live sound entry that holds the object; the empty handle when none.
    InstanceHandle FindByObject(const void* object) const;

    bool IsLive(uint32_t index, int32_t id) const {
        return id != 0 && index < m_entries.size() && m_entries[index].id == id;
    }
    // The live entry, or null.
    const Entry* Find(uint32_t index, int32_t id) const { return IsLive(index, id) ? &m_entries[index] : nullptr; }

    // Whether the table still exists: a handle may outlive its table (a record
    // kept past the scene tree's release at shutdown) and then names nothing.
    static bool Exists(const HandleTable* table);

    uint32_t Count() const { return uint32_t(m_entries.size()); }
    uint32_t Capacity() const { return m_capacity; }
    size_t FreeCount() const { return m_free.size(); }

private:
    std::vector<Entry> m_entries;
    uint32_t m_capacity = 0;
    std::vector<uint32_t> m_free; // a stack: last freed, first reused
    int32_t m_nextId = 1;
};

} // namespace TolvEngine

#pragma once
// A weak reference to an object numbered by a HandleTable: it resolves to
// nothing once the object has been removed, even after its slot is reused.
// The handle keeps the table's address, so it must not outlive its table.
#include "engine/scene/HandleTable.h"
#include "engine/scene/IHandleTarget.h"

#include <cstdint>

namespace TolvEngine {

class Instance_Movie;

class InstanceHandle {
public:
    InstanceHandle() = default;
    InstanceHandle(int32_t id, uint32_t index, HandleTable* table) : m_id(id), m_index(index), m_table(table) {}

    int32_t GetId() const { return m_id; }
    uint32_t GetIndex() const { return m_index; }
    HandleTable* GetTable() const { return m_table; }
    bool IsEmpty() const { return m_id == 0 && m_index == 0 && m_table == nullptr; }

    bool IsValid() const { return m_table && HandleTable::Exists(m_table) && m_table->IsLive(m_index, m_id); }
    // The object of a live entry, whatever its kind; null otherwise.
    void* GetObject() const {
        const HandleTable::Entry* e = m_table && HandleTable::Exists(m_table) ? m_table->Find(m_index, m_id) : nullptr;
        return e ? e->object : nullptr;
    }
    // The object of a live entry of the given kind; null otherwise.
    void* GetObject(uint32_t kind) const {
        const HandleTable::Entry* e = m_table && HandleTable::Exists(m_table) ? m_table->Find(m_index, m_id) : nullptr;
        return e && e->kind == kind ? e->object : nullptr;
    }
    // The scene instance named, or null (also for entries that are not instances).
    IHandleTarget* GetTarget() const { return static_cast<IHandleTarget*>(GetObject(kHandleKindInstance)); }
    // The instance as the given class (a movie unless said otherwise); null
    // when the handle is stale or the instance is not of that class.
    template <class T = Instance_Movie>
    T* GetMovie() const {
        return dynamic_cast<T*>(GetTarget());
    }

    // Copies source into destination when source names an instance of the type.
    static void CastToType(const InstanceHandle& source, int32_t type, InstanceHandle& destination);
    InstanceHandle AsMovie() const { return As(kInstanceMovie); }
    InstanceHandle AsImage() const { return As(kInstanceImage); }
    InstanceHandle AsText() const { return As(kInstanceText); }
    InstanceHandle AsEffect() const { return As(kInstanceEffect); }
    // The descendant of a movie at a dotted path; empty for stale handles and non-movies.
    InstanceHandle GetChildByName(const char16_t* path) const;

    friend bool operator==(const InstanceHandle&, const InstanceHandle&) = default;

private:
    InstanceHandle As(int32_t type) const {
        InstanceHandle result;
        CastToType(*this, type, result);
        return result;
    }

    int32_t m_id = 0;
    uint32_t m_index = 0;
    HandleTable* m_table = nullptr;
};

} // namespace TolvEngine

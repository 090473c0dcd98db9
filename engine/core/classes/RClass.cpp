/*
 * Keeps the process-wide registry of class records, which serves type tests and the creation of
 * objects by name. A static getter creates its record on the first call and fetches the parent's
 * record before registering its own, so the order of static initialisers does not matter. Type
 * tests then follow the parent links from record to record. DeleteAllClasses ends all this, since
 * the static pointers keep the addresses of deleted records.
 */
#include "engine/core/classes/RClass.h"

#include "engine/core/classes/RInstanceClass.h"

#include <cstring>
#include <set>

namespace TolvEngine {

RClass* RClass::GetClass() const { return GetStaticClass(); }

bool RClass::IsDerivedFrom(const RClass* c) const {
    if (!c) return false;
    for (const RClass* record = this; record; record = record->m_parent) {
        // Records are compared by address, so two records with the same name are still different
        // classes.
        if (record == c) return true;
    }
    return false;
}

void RClass::Register(const char* name, RClass* parent, RClassFactory factory, uint8_t flag) {
    m_name = name;
    m_parent = parent;
    m_factory = factory;
    m_flag = flag;
    // Deletion at shutdown works from this list, so a record whose map entry is replaced by a
    // later one of the same name is still deleted.
    GetClassList().push_back(this);
    GetClassMap()[Utf8ToWide(name ? name : "")] = this;
}

RClass* RClass::FindClass(const char* name) {
    if (!name) return nullptr;
    const auto& map = GetClassMap();
    auto it = map.find(Utf8ToWide(name));
    return it == map.end() ? nullptr : it->second;
}

RObject* RClass::CreateObjectByName(const char* name, const RClass* base, bool instanceClassOnly) {
    RClass* record = FindClass(name);
    if (!record) return nullptr;
    if (instanceClassOnly && !record->IsKindOf(RInstanceClass::GetStaticClass())) return nullptr;
    RObject* object = record->CreateObject();
    // The check asks the object for its own class, so the object has to exist first. One of the
    // wrong kind is deleted again, after its constructor has run.
    if (object && base && !object->IsKindOf(base)) {
        object->DeleteThis();
        return nullptr;
    }
    return object;
}

// The registry lives for the whole process (never destroyed), so that
// registration from any static initialiser works regardless of order and the
// records stay reachable until shutdown deletes them.
std::vector<RClass*>& RClass::GetClassList() {
    static auto* list = new std::vector<RClass*>();
    return *list;
}

std::map<WString, RClass*>& RClass::GetClassMap() {
    static auto* map = new std::map<WString, RClass*>();
    return *map;
}

void RClass::DeleteAllClasses() {
    std::vector<RClass*> records;
    // The registry is emptied before the first record goes, so a lookup made during the deletions
    // finds nothing rather than a deleted record.
    records.swap(GetClassList());
    GetClassMap().clear();
    std::set<RClass*> deleted;
    for (RClass* record : records) {
        // Register appends without looking for duplicates; the set keeps a record that was
        // registered twice from being deleted twice.
        if (deleted.insert(record).second) record->DeleteThis();
    }
}

RObject* RClass::Create() { return new RClass(); }

RClass* RClass::GetStaticClass() {
    return RegisterStaticClass(s_class, "RClass", &RObject::GetStaticClass, &RClass::Create);
}

RClass* RegisterStaticClass(RClass*& slot, const char* name, RClassGetter parent, RClassFactory factory) {
    if (slot) return slot;
    RClass* record = static_cast<RClass*>(RClass::Create());
    // The slot is filled before the parent getter runs, so a nested call of the same getter
    // returns this record instead of making a second one.
    slot = record;
    RClass* parentRecord = parent ? parent() : nullptr;
    record->Register(name, parentRecord, factory, 0);
    return record;
}

RClass* RegisterStaticInstanceClass(RClass*& slot, const char* name, RClassGetter parent, RClassFactory factory,
                                    const char16_t* tag, const std::type_info* type, void (*scriptRegister)()) {
    if (slot) return slot;
    auto* record = static_cast<RInstanceClass*>(RInstanceClass::Create());
    slot = record;
    RClass* parentRecord = parent ? parent() : nullptr;
    record->Register(name, parentRecord, factory, 0);
    // The type identity is stored only together with a script callback; without one, the given
    // type is ignored and stays null in the record.
    if (scriptRegister) {
        record->SetTypeIdentity(type);
        record->SetScriptRegistration(scriptRegister);
    }
    if (tag) record->SetDefinitionTag(tag);
    return record;
}

// This initialiser makes the class register at start-up even if nothing else calls its getter.
static RClass* const s_registerRClass = RClass::GetStaticClass();

} // namespace TolvEngine

#pragma once
// Run-time class records and the process-wide class registry (a list in
// registration order and a map by name).
#include "engine/core/WString.h"
#include "engine/core/classes/RObject.h"

#include <map>
#include <typeinfo>
#include <vector>

namespace TolvEngine {

using RClassFactory = RObject* (*)();
using RClassGetter = RClass* (*)();

class RClass : public RObject {
public:
    RClass() = default;
    RClass(const RClass&) = delete;
    RClass& operator=(const RClass&) = delete;

    RClass* GetClass() const override;
    // Walks the parent chain from this record: true at c, false at the end or for null.
    virtual bool IsDerivedFrom(const RClass* c) const;
    // Stores the values, appends to the class list and enters the name in the
    // map (a later record of the same name replaces the map entry).
    virtual void Register(const char* name, RClass* parent, RClassFactory factory, uint8_t flag);

    const char* GetName() const { return m_name; }
    RClass* GetParent() const { return m_parent; }
    RClassFactory GetFactory() const { return m_factory; }
    uint8_t GetFlag() const { return m_flag; }
    // A new object of this class, or null for a class without factory.
    RObject* CreateObject() const { return m_factory ? m_factory() : nullptr; }

    // Exact, case-sensitive lookup; null when not registered.
    static RClass* FindClass(const char* name);
    // Creation by name: the class must be registered (and an RInstanceClass when
    // instanceClassOnly), must have a factory, and the new object must be of
    // base (when given); otherwise nothing is created.
    static RObject* CreateObjectByName(const char* name, const RClass* base, bool instanceClassOnly);

    static std::vector<RClass*>& GetClassList();
    static std::map<WString, RClass*>& GetClassMap();
    // At shutdown: deletes every record and empties the registry. Static class
    // pointers are not cleared, so no class may be used afterwards.
    static void DeleteAllClasses();

    static RObject* Create();
    static RClass* GetStaticClass();

private:
    const char* m_name = nullptr;
    RClass* m_parent = nullptr;
    RClassFactory m_factory = nullptr;
    uint8_t m_flag = 0;

    static inline RClass* s_class = nullptr;
};

class RInstanceClass;

// Getter helpers behind the TOLV_IMPLEMENT_* macros: create the record once,
// store it at once, register the parent first, then register this record.
RClass* RegisterStaticClass(RClass*& slot, const char* name, RClassGetter parent, RClassFactory factory);
RClass* RegisterStaticInstanceClass(RClass*& slot, const char* name, RClassGetter parent, RClassFactory factory,
                                    const char16_t* tag, const std::type_info* type, void (*scriptRegister)());

} // namespace TolvEngine

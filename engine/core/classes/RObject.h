#pragma once
// Root of every reflected object: answers its run-time class so that objects
// named in data files can be created and checked by class name.
#include <cstdint>

namespace TolvEngine {

class RClass;

class RObject {
public:
    RObject() = default;
    virtual ~RObject() = default;

    virtual RClass* GetClass() const;
    // True when this object's class derives from c (or is c).
    virtual bool IsKindOf(const RClass* c) const;
    virtual void DeleteThis();

    // DeleteThis that accepts null.
    static void Delete(RObject* object) {
        if (object) object->DeleteThis();
    }

    static RClass* GetStaticClass();

private:
    static inline RClass* s_class = nullptr;
};

// The factory of every class that can be created alone.
template <class T>
RObject* CreateNew() {
    return new T();
}

} // namespace TolvEngine

// In the class body of every reflected class (after the access specifier of
// choice; leaves the body public).
#define TOLV_DECLARE_RCLASS(Class)                                                   \
public:                                                                              \
    static ::TolvEngine::RClass* GetStaticClass();                                   \
    ::TolvEngine::RClass* GetClass() const override { return Class::GetStaticClass(); } \
                                                                                     \
private:                                                                             \
    static inline ::TolvEngine::RClass* s_class = nullptr;                           \
                                                                                     \
public:

#define TOLV_RCLASS_CONCAT2(a, b) a##b
#define TOLV_RCLASS_CONCAT(a, b) TOLV_RCLASS_CONCAT2(a, b)

// In one .cpp per class. Factory: &::TolvEngine::CreateNew<Class>, or nullptr
// for a class that cannot be created alone. The static at the end registers the
// class before the entry function runs (only when the object file is linked).
#define TOLV_IMPLEMENT_RCLASS(Class, Name, Parent, Factory)                                       \
    ::TolvEngine::RClass* Class::GetStaticClass() {                                                \
        return ::TolvEngine::RegisterStaticClass(s_class, Name, &Parent::GetStaticClass, Factory); \
    }                                                                                              \
    static ::TolvEngine::RClass* const TOLV_RCLASS_CONCAT(s_tolvRegister_, __LINE__) = Class::GetStaticClass();

// As above with an RInstanceClass record. Tag: a u"" literal or nullptr (no
// tag). ScriptRegister: the Lua registration callback or nullptr; a class with
// one also records its type identity.
#define TOLV_IMPLEMENT_RINSTANCECLASS(Class, Name, Parent, Factory, Tag, ScriptRegister)                  \
    ::TolvEngine::RClass* Class::GetStaticClass() {                                                       \
        return ::TolvEngine::RegisterStaticInstanceClass(s_class, Name, &Parent::GetStaticClass, Factory, \
                                                         Tag, &typeid(Class), ScriptRegister);            \
    }                                                                                                     \
    static ::TolvEngine::RClass* const TOLV_RCLASS_CONCAT(s_tolvRegister_, __LINE__) = Class::GetStaticClass();

#pragma once
// The class record of classes created from definitions, bound to scripts or
// read polymorphically from XML.
#include "engine/core/classes/RClass.h"

namespace TolvEngine {

class RInstanceClass : public RClass {
public:
    using ScriptRegistration = void (*)();

    RClass* GetClass() const override;

    const WString& GetDefinitionTag() const { return m_definitionTag; }
    void SetDefinitionTag(WString tag) { m_definitionTag = std::move(tag); }
    const std::type_info* GetTypeIdentity() const { return m_typeIdentity; }
    void SetTypeIdentity(const std::type_info* type) { m_typeIdentity = type; }
    ScriptRegistration GetScriptRegistration() const { return m_scriptRegistration; }
    void SetScriptRegistration(ScriptRegistration callback) { m_scriptRegistration = callback; }
    uint8_t GetScriptRegistered() const { return m_scriptRegistered; }
    void SetScriptRegistered(uint8_t registered) { m_scriptRegistered = registered; }

    // The record as an RInstanceClass, or null when it is another kind.
    static RInstanceClass* Cast(RClass* record);

    static RObject* Create();
    static RClass* GetStaticClass();

private:
    WString m_definitionTag;
    const std::type_info* m_typeIdentity = nullptr;
    ScriptRegistration m_scriptRegistration = nullptr;
    uint8_t m_scriptRegistered = 0;

    static inline RClass* s_class = nullptr;
};

} // namespace TolvEngine

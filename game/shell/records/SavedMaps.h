#pragma once
// Maps of a saved record: an element named after the member holding, per
// entry in key order, a child named after the member with "value", "type"
// and "key".
#include "engine/core/xml/SerialXMLClass.h"
#include "game/shell/records/RecordLimits.h"

#include <map>
#include <type_traits>

template <class Value>
void WriteSavedMap(const std::map<TolvEngine::WString, Value>& map, const TolvEngine::WString& name,
                   TolvEngine::XmlNode* parent) {
    using TolvEngine::SerialXMLClass;
    if (!parent) return;
    TolvEngine::XmlNode* element = TolvEngine::XmlNode::CreateChild(name, parent);
    for (const auto& [key, value] : map) {
        TolvEngine::XmlNode* entry;
        if constexpr (std::is_same_v<Value, bool>)
            entry = SerialXMLClass::WriteBoolMember(value, name, element);
        else
            entry = SerialXMLClass::WriteUIntMember(value, name, element);
        entry->SetAttribute(u"key", key);
    }
}

// Sets the entries that the element holds (others stay); entries without a
// "key" are skipped with a log line.
template <class Value>
void ReadSavedMap(std::map<TolvEngine::WString, Value>& map, const TolvEngine::WString& name,
                  const TolvEngine::XmlNode* parent) {
    using TolvEngine::SerialXMLClass;
    const TolvEngine::XmlNode* element = parent ? parent->FindChildByName(name) : nullptr;
    if (!element) return;
    const auto& children = element->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxSavedMapEntries, name);
    size_t skipped = 0;
    for (size_t i = 0; i < count; ++i) {
        const TolvEngine::WString* key = children[i]->FindAttribute(u"key");
        if (!key) {
            ++skipped;
            continue;
        }
        Value value{};
        if constexpr (std::is_same_v<Value, bool>)
            SerialXMLClass::ReadBoolMember(value, name, children[i]);
        else
            SerialXMLClass::ReadUIntMember(value, name, children[i]);
        map[*key] = value;
    }
    if (skipped)
        TolvEngine::Log(TolvEngine::kLogXml, "saved record: %u entries of \"%ls\" have no key and are skipped",
                        unsigned(skipped), name.c_str());
}

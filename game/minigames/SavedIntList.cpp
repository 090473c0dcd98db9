/*
 * Writes and reads lists of signed and unsigned integers as XML through two shared templates,
 * which differ between the number types only in the member function passed in to handle one entry.
 */
#include "game/minigames/SavedIntList.h"

#include "game/shell/records/RecordLimits.h"

using namespace TolvEngine;

namespace {

template <class T, class Writer>
void WriteList(const std::vector<T>& list, const WString& name, XmlNode* parent, Writer write) {
    if (!parent) return;
    XmlNode* element = XmlNode::CreateChild(name, parent);
    for (size_t i = 0; i < list.size(); ++i) write(list[i], SerialXMLClass::ItemName(name, i), element);
}

template <class T, class Reader>
void ReadList(std::vector<T>& list, const WString& name, const XmlNode* parent, Reader read) {
    // No parent or no such element leaves the list as it was, so entries the caller put there
    // survive.
    const XmlNode* element = parent ? parent->FindChildByName(name) : nullptr;
    if (!element) return;
    const auto& children = element->GetChildren();
    // An element with 5000 children yields 4096 entries; the rest are dropped.
    const size_t count = CapSavedCount(children.size(), kMaxSavedNumbers, name);
    for (size_t i = 0; i < count; ++i) {
        // Set to 0 for each entry, so one that the reader leaves untouched does not repeat the
        // value before it.
        T value = 0;
        read(value, name, children[i]);
        list.push_back(value);
    }
}

} // namespace

void WriteIntList(const std::vector<int32_t>& list, const WString& name, XmlNode* parent) {
    WriteList(list, name, parent, &SerialXMLClass::WriteIntMember);
}

void WriteUIntList(const std::vector<uint32_t>& list, const WString& name, XmlNode* parent) {
    WriteList(list, name, parent, &SerialXMLClass::WriteUIntMember);
}

void ReadIntList(std::vector<int32_t>& list, const WString& name, const XmlNode* parent) {
    ReadList(list, name, parent, &SerialXMLClass::ReadIntMember);
}

void ReadUIntList(std::vector<uint32_t>& list, const WString& name, const XmlNode* parent) {
    ReadList(list, name, parent, &SerialXMLClass::ReadUIntMember);
}

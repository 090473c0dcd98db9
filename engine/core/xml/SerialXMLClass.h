#pragma once
// Base of every record saved to or loaded from XML, and the member writers
// and readers that give all records one shape: a scalar member is a child
// element named after it with "value" and "type"; a list holds one child per
// item named member + index; a polymorphic member names its class in "type".
#include "engine/core/classes/RClass.h"
#include "engine/core/xml/XmlNode.h"

#include <memory>
#include <vector>

namespace TolvEngine {

class SerialXMLClass : public RObject {
public:
    // Members as children of node; the base writes and reads nothing (false).
    virtual bool SaveXML(XmlNode* node) const;
    virtual bool LoadXML(const XmlNode* node);

    // Value and type texts of each member kind.
    static void FormatInt(int32_t value, WString& valueText, WString& typeText);
    static void FormatUInt(uint32_t value, WString& valueText, WString& typeText);
    static void FormatFloat(float value, WString& valueText, WString& typeText);
    static void FormatDouble(double value, WString& valueText, WString& typeText);
    static void FormatBool(bool value, WString& valueText, WString& typeText);
    static void FormatString(const WString& value, WString& valueText, WString& typeText);

    // Each appends the member's element to parent and returns it; null (and
    // nothing written) when parent is null. An empty value text is left out.
    static XmlNode* WriteIntMember(int32_t value, const WString& name, XmlNode* parent);
    static XmlNode* WriteUIntMember(uint32_t value, const WString& name, XmlNode* parent);
    static XmlNode* WriteFloatMember(float value, const WString& name, XmlNode* parent);
    static XmlNode* WriteDoubleMember(double value, const WString& name, XmlNode* parent);
    static XmlNode* WriteBoolMember(bool value, const WString& name, XmlNode* parent);
    static XmlNode* WriteStringMember(const WString& value, const WString& name, XmlNode* parent);

    // element: the member's own element (FindChildByName of the member name).
    // A null element, or one without "value", leaves the member unchanged,
    // except that a string becomes empty when "value" is missing.
    static void ReadIntMember(int32_t& member, const WString& name, const XmlNode* element);
    static void ReadUIntMember(uint32_t& member, const WString& name, const XmlNode* element);
    static void ReadFloatMember(float& member, const WString& name, const XmlNode* element);
    static void ReadDoubleMember(double& member, const WString& name, const XmlNode* element);
    static void ReadBoolMember(bool& member, const WString& name, const XmlNode* element);
    static void ReadStringMember(WString& member, const WString& name, const XmlNode* element);
    static uint32_t ReadUIntValue(const WString& text);
    static bool ReadBoolValue(const WString& text);

    // member + index, the name of a list item.
    static WString ItemName(const WString& name, size_t index);

    // Lists of records of one class (T*, or unique_ptr<T>, items).
    template <class List>
    static XmlNode* WriteObjectList(const List& items, const WString& name, XmlNode* parent);
    // Appends one new item per child of the list element, in document order.
    template <class T, class List>
    static void ReadObjectList(List& list, const WString& name, const XmlNode* node);

    // "type" = the object's class name, or "NULL" for null.
    static XmlNode* WritePolymorphic(const WString& name, XmlNode* parent, const SerialXMLClass* object);
    // The member read back, or null: missing child, "NULL", an unknown or
    // abstract class, or a class that is not of kind expected. A child without
    // "type" gives an empty placeholder when expected allows a plain record.
    // The caller owns the result.
    static SerialXMLClass* ReadPolymorphicObject(const WString& name, const XmlNode* node,
                                                 const RClass* expected);
    // out is overwritten (delete what it held first).
    template <class T>
    static void ReadPolymorphic(T*& out, const WString& name, const XmlNode* node) {
        out = static_cast<T*>(ReadPolymorphicObject(name, node, T::GetStaticClass()));
    }
    template <class List>
    static XmlNode* WritePolymorphicList(const WString& name, XmlNode* parent, const List& items);
    // Reads items member0 .. member(n-1), n the list element's child count,
    // by name; a missing item appends null.
    template <class T, class List>
    static void ReadPolymorphicList(List& list, const WString& name, const XmlNode* node);

private:
    template <class T>
    static const T* Raw(const T* item) { return item; }
    template <class T>
    static const T* Raw(const std::unique_ptr<T>& item) { return item.get(); }
};

template <class List>
XmlNode* SerialXMLClass::WriteObjectList(const List& items, const WString& name, XmlNode* parent) {
    if (!parent) return nullptr;
    XmlNode* listNode = XmlNode::CreateChild(name, parent);
    size_t index = 0;
    for (const auto& item : items) {
        XmlNode* child = XmlNode::CreateChild(ItemName(name, index++), listNode);
        if (const auto* object = Raw(item)) object->SaveXML(child);
    }
    return listNode;
}

template <class T, class List>
void SerialXMLClass::ReadObjectList(List& list, const WString& name, const XmlNode* node) {
    if (!node) return;
    const XmlNode* listNode = node->FindChildByName(name);
    if (!listNode) return;
    for (const XmlNode* child : listNode->GetChildren()) {
        T* item = new T();
        item->LoadXML(child);
        list.emplace_back(item);
    }
}

template <class List>
XmlNode* SerialXMLClass::WritePolymorphicList(const WString& name, XmlNode* parent, const List& items) {
    if (!parent) return nullptr;
    XmlNode* listNode = XmlNode::CreateChild(name, parent);
    size_t index = 0;
    for (const auto& item : items) WritePolymorphic(ItemName(name, index++), listNode, Raw(item));
    return listNode;
}

template <class T, class List>
void SerialXMLClass::ReadPolymorphicList(List& list, const WString& name, const XmlNode* node) {
    if (!node) return;
    const XmlNode* listNode = node->FindChildByName(name);
    if (!listNode) return;
    const size_t count = listNode->GetChildren().size();
    for (size_t i = 0; i < count; ++i) {
        T* item = nullptr;
        ReadPolymorphic(item, ItemName(name, i), listNode);
        list.emplace_back(item);
    }
}

} // namespace TolvEngine

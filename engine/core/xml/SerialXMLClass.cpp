/*
 * Converts record members to and from XML elements that carry a value and a type. Scalar writers
 * go through a Format function and then WriteMember, while the readers look only at the value and
 * ignore the type. Polymorphic members use the type to name the class, which the reader looks up,
 * checks against the expected kind and creates before the object loads itself from the same
 * element.
 */
#include "engine/core/xml/SerialXMLClass.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"

namespace TolvEngine {

static const WString kValue = u"value";
static const WString kType = u"type";

// Derived records override these two. WritePolymorphic and ReadPolymorphicObject ignore the
// returned flag, so a false here does not drop the element or the object.
bool SerialXMLClass::SaveXML(XmlNode*) const { return false; }
bool SerialXMLClass::LoadXML(const XmlNode*) { return false; }

void SerialXMLClass::FormatInt(int32_t value, WString& valueText, WString& typeText) {
    valueText = FormatW(u"%d", value);
    typeText = u"int";
}

void SerialXMLClass::FormatUInt(uint32_t value, WString& valueText, WString& typeText) {
    // Written signed: values from 2^31 up appear negative and read back whole.
    valueText = FormatW(u"%d", static_cast<int32_t>(value));
    typeText = u"uint";
}

// "%f" keeps six decimals: 0.1 is written as 0.100000, and 0.0000001 as 0.000000.
void SerialXMLClass::FormatFloat(float value, WString& valueText, WString& typeText) {
    valueText = FormatW(u"%f", static_cast<double>(value));
    typeText = u"float";
}

// Also limited to six decimals, so 0.123456789 is stored as 0.123457 and does not read back
// exactly.
void SerialXMLClass::FormatDouble(double value, WString& valueText, WString& typeText) {
    valueText = FormatW(u"%f", value);
    typeText = u"double";
}

void SerialXMLClass::FormatBool(bool value, WString& valueText, WString& typeText) {
    valueText = FormatW(u"%d", value ? 1 : 0);
    typeText = u"bool";
}

void SerialXMLClass::FormatString(const WString& value, WString& valueText, WString& typeText) {
    valueText = value;
    typeText = u"String";
}

// The value is left out only for an empty string, since the number and bool formats give at least
// one digit. ReadStringMember turns the missing value back into an empty string.
static XmlNode* WriteMember(const WString& valueText, const WString& typeText, const WString& name,
                            XmlNode* parent) {
    if (!parent) return nullptr;
    XmlNode* child = XmlNode::CreateChild(name, parent);
    if (!valueText.empty()) child->SetAttribute(kValue, valueText);
    child->SetAttribute(kType, typeText);
    return child;
}

// Kind is pasted into both names, so each writer needs a Format function of the same kind: Int
// joins WriteIntMember to FormatInt.
#define TOLV_WRITE_MEMBER(Kind, Type)                                                         \
    XmlNode* SerialXMLClass::Write##Kind##Member(Type value, const WString& name, XmlNode* parent) { \
        WString valueText, typeText;                                                          \
        Format##Kind(value, valueText, typeText);                                             \
        return WriteMember(valueText, typeText, name, parent);                                \
    }
TOLV_WRITE_MEMBER(Int, int32_t)
TOLV_WRITE_MEMBER(UInt, uint32_t)
TOLV_WRITE_MEMBER(Float, float)
TOLV_WRITE_MEMBER(Double, double)
TOLV_WRITE_MEMBER(Bool, bool)
TOLV_WRITE_MEMBER(String, const WString&)
#undef TOLV_WRITE_MEMBER

static const WString* ValueOf(const XmlNode* element) {
    return element ? element->FindAttribute(kValue) : nullptr;
}

void SerialXMLClass::ReadIntMember(int32_t& member, const WString&, const XmlNode* element) {
    if (const WString* value = ValueOf(element)) member = ParseInt(*value, 0);
}

void SerialXMLClass::ReadUIntMember(uint32_t& member, const WString&, const XmlNode* element) {
    if (const WString* value = ValueOf(element)) member = ReadUIntValue(*value);
}

void SerialXMLClass::ReadFloatMember(float& member, const WString&, const XmlNode* element) {
    if (const WString* value = ValueOf(element)) member = ParseFloat(*value);
}

void SerialXMLClass::ReadDoubleMember(double& member, const WString&, const XmlNode* element) {
    if (const WString* value = ValueOf(element)) member = ParseDouble(*value);
}

void SerialXMLClass::ReadBoolMember(bool& member, const WString&, const XmlNode* element) {
    if (const WString* value = ValueOf(element)) member = ReadBoolValue(*value);
}

void SerialXMLClass::ReadStringMember(WString& member, const WString&, const XmlNode* element) {
    if (!element) return;
    const WString* value = ValueOf(element);
    member = value ? *value : WString();
}

// Has to accept the signed text that FormatUInt writes, such as "-1" for 4294967295.
uint32_t SerialXMLClass::ReadUIntValue(const WString& text) { return ParseUInt(text, 0); }

// FormatBool writes 0 or 1, but any other non-zero number also reads as true.
bool SerialXMLClass::ReadBoolValue(const WString& text) { return ParseInt(text, 0) != 0; }

// Indices start at 0 in the list writers, so "Item" gives "Item0", "Item1" and so on.
// ReadPolymorphicList finds its items by these names, so both sides must build them here.
WString SerialXMLClass::ItemName(const WString& name, size_t index) {
    return name + FormatW(u"%d", static_cast<int>(index));
}

XmlNode* SerialXMLClass::WritePolymorphic(const WString& name, XmlNode* parent, const SerialXMLClass* object) {
    if (!parent) return nullptr;
    XmlNode* child = XmlNode::CreateChild(name, parent);
    if (object) {
        object->SaveXML(child);
        const RClass* record = object->GetClass();
        child->SetAttribute(kType, Utf8ToWide(record && record->GetName() ? record->GetName() : ""));
    } else {
        // A null object still gets an element, so a list keeps its child count and the later items
        // keep their indices.
        child->SetAttribute(kType, u"NULL");
    }
    return child;
}

SerialXMLClass* SerialXMLClass::ReadPolymorphicObject(const WString& name, const XmlNode* node,
                                                      const RClass* expected) {
    if (!node) return nullptr;
    const XmlNode* child = node->FindChildByName(name);
    if (!child) return nullptr;
    const WString* type = child->FindAttribute(kType);
    // SerialXMLClass declares no class record of its own, so asking for a plain SerialXMLClass
    // passes RObject's record as expected, and the check below lets it through.
    if (!type) {
        // A placeholder reads nothing; only a member that takes any record may hold it.
        if (!RObject::GetStaticClass()->IsDerivedFrom(expected)) return nullptr;
        auto* placeholder = new SerialXMLClass();
        placeholder->LoadXML(child);
        return placeholder;
    }
    if (*type == u"NULL") return nullptr;
    const std::string className = WideToUtf8(*type);
    RClass* record = RClass::FindClass(className.c_str());
    // A class that is registered but has no RInstanceClass record is reported as unknown too.
    if (!RInstanceClass::Cast(record)) {
        Log(kLogXml, "XML: member \"%ls\" names the unknown class \"%s\"", name.c_str(), className.c_str());
        return nullptr;
    }
    // A saved file must not make the program build a class of another kind.
    if (!record->IsDerivedFrom(expected)) {
        Log(kLogXml, "XML: member \"%ls\" names the class \"%s\" of another kind", name.c_str(),
            className.c_str());
        return nullptr;
    }
    // Reached only after the kind check on the record, so no constructor runs for a class of the
    // wrong kind.
    RObject* object = record->CreateObject();
    if (!object) return nullptr;
    // The class records know nothing of SerialXMLClass, so the dynamic_cast is what shows that the
    // object can load XML. An object that fails here is deleted, as no caller will receive it.
    auto* serial = object->IsKindOf(RObject::GetStaticClass()) ? dynamic_cast<SerialXMLClass*>(object) : nullptr;
    if (!serial || !object->IsKindOf(expected)) {
        object->DeleteThis();
        return nullptr;
    }
    serial->LoadXML(child);
    // ReadPolymorphic casts this statically to its T, which relies on the check against expected
    // above.
    return serial;
}

} // namespace TolvEngine

// libFuzzer target: any bytes as a saved record (scalars, lists, polymorphic
// members and lists), read, written again and read back.
#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/xml/SerialXMLClass.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

// A record can hold further records through m_List, m_Child and m_Any, so an input can nest them.
// It owns those objects by raw pointer, and its destructor frees them recursively.
class FuzzRecord : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(FuzzRecord)
    ~FuzzRecord() override {
        for (FuzzRecord* item : m_List) delete item;
        for (SerialXMLClass* item : m_Any) delete item;
        delete m_Child;
    }
    bool SaveXML(XmlNode* node) const override {
        WriteIntMember(m_Int, u"m_Int", node);
        WriteUIntMember(m_UInt, u"m_UInt", node);
        WriteFloatMember(m_Float, u"m_Float", node);
        WriteDoubleMember(m_Double, u"m_Double", node);
        WriteBoolMember(m_Bool, u"m_Bool", node);
        WriteStringMember(m_Name, u"m_Name", node);
        WriteObjectList(m_List, u"m_List", node);
        WritePolymorphic(u"m_Child", node, m_Child);
        WritePolymorphicList(u"m_Any", node, m_Any);
        return true;
    }
    bool LoadXML(const XmlNode* node) override {
        // Scalars get the child element already looked up, which is null when the input lacks it;
        // the lists and the polymorphic members get the parent and their name and do the search
        // themselves.
        ReadIntMember(m_Int, u"m_Int", node->FindChildByName(u"m_Int"));
        ReadUIntMember(m_UInt, u"m_UInt", node->FindChildByName(u"m_UInt"));
        ReadFloatMember(m_Float, u"m_Float", node->FindChildByName(u"m_Float"));
        ReadDoubleMember(m_Double, u"m_Double", node->FindChildByName(u"m_Double"));
        ReadBoolMember(m_Bool, u"m_Bool", node->FindChildByName(u"m_Bool"));
        ReadStringMember(m_Name, u"m_Name", node->FindChildByName(u"m_Name"));
        ReadObjectList<FuzzRecord>(m_List, u"m_List", node);
        delete m_Child;
        ReadPolymorphic(m_Child, u"m_Child", node);
        ReadPolymorphicList<SerialXMLClass>(m_Any, u"m_Any", node);
        return true;
    }
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    float m_Float = 0;
    double m_Double = 0;
    bool m_Bool = false;
    WString m_Name;
    std::vector<FuzzRecord*> m_List;
    FuzzRecord* m_Child = nullptr;
    std::vector<SerialXMLClass*> m_Any;
};

// A class registered with a null creator, so a type name in the input can lead to a class that no
// object can be made from.
class FuzzAbstract : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(FuzzAbstract)
};

TOLV_IMPLEMENT_RINSTANCECLASS(FuzzRecord, "FuzzRecord", SerialXMLClass, &CreateNew<FuzzRecord>, nullptr, nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(FuzzAbstract, "FuzzAbstract", SerialXMLClass, nullptr, nullptr, nullptr)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initializer, so the log is silenced once per process and not for each input.
    static bool quiet = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlNode node;
    if (!node.Parse(text.c_str(), false)) return 0;
    FuzzRecord record;
    record.LoadXML(&node);
    XmlNode written(u"r");
    record.SaveXML(&written);
    XmlNode again;
    // Whatever record came out of the input, the text written from it must parse. A failure here
    // is the writer's and counts as a finding, unlike a failure to parse the input above.
    if (!again.Parse(WideToUtf8(written.ToString()).c_str(), false)) __builtin_trap();
    FuzzRecord back;
    back.LoadXML(&again);
    return 0;
}

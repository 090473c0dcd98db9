/*
 * Writes the board's three counters and its table of differences to XML and reads them back. The
 * table becomes one m_Data node whose children, also named m_Data, carry the key as an attribute
 * and two flags as members; loading walks the same shape, so the two methods must change together.
 * Both report success even when there is no node.
 */
#include "game/minigames/ftd/FTDDataStore.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/core/WString.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(FTDDataStore, "FTDDataStore", SerialXMLClass, &CreateNew<FTDDataStore>, nullptr,
                              nullptr)

namespace {
const WString kData = u"m_Data";
} // namespace

bool FTDDataStore::SaveXML(XmlNode* node) const {
    WriteUIntMember(m_EasyDiffNumber, u"m_EasyDiffNumber", node);
    WriteUIntMember(m_HardDiffNumber, u"m_HardDiffNumber", node);
    WriteUIntMember(m_DiffNumberToWin, u"m_DiffNumberToWin", node);
    if (!node) return true;
    XmlNode* data = XmlNode::CreateChild(kData, node);
    for (const auto& [key, item] : m_Data) {
        XmlNode* entry = XmlNode::CreateChild(kData, data);
        entry->SetAttribute(u"key", key);
        // The entry record registers no class of its own.
        entry->SetAttribute(u"type", u"RObject");
        WriteBoolMember(item.bActive, u"bActive", entry);
        WriteBoolMember(item.bFound, u"bFound", entry);
    }
    return true;
}

bool FTDDataStore::LoadXML(const XmlNode* node) {
    if (!node) return true;
    ReadUIntMember(m_EasyDiffNumber, u"m_EasyDiffNumber", node->FindChildByName(u"m_EasyDiffNumber"));
    ReadUIntMember(m_HardDiffNumber, u"m_HardDiffNumber", node->FindChildByName(u"m_HardDiffNumber"));
    ReadUIntMember(m_DiffNumberToWin, u"m_DiffNumberToWin", node->FindChildByName(u"m_DiffNumberToWin"));
    const XmlNode* data = nullptr;
    for (const XmlNode* child : node->GetChildren()) {
        if (EqualsNoCase(child->GetName(), kData)) {
            data = child;
            break;
        }
    }
    if (!data) return true;
    for (const XmlNode* entry : data->GetChildren()) {
        const WString* key = entry->FindAttribute(u"key");
        if (!key) continue;
        // A key already in the map may still be updated at the limit; with 4096 entries held, the
        // first new key ends the loop, and whatever follows it is not read.
        if (m_Data.size() >= kMaxEntries && !m_Data.count(*key)) {
            Log(kLogXml, "find-the-difference store holds more than %u entries; the rest are dropped",
                unsigned(kMaxEntries));
            break;
        }
        ItemData item;
        ReadBoolMember(item.bActive, u"bActive", entry->FindChildByName(u"bActive"));
        ReadBoolMember(item.bFound, u"bFound", entry->FindChildByName(u"bFound"));
        // A repeated key overwrites the earlier entry, and since the map is not cleared first,
        // keys missing from the node keep their values.
        m_Data[*key] = item;
    }
    return true;
}

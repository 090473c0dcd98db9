/*
 * Builds the record of one thing to find and moves it to and from XML, with one child element for
 * each saved field. Fields are looked up by element name and not by position, so SaveXML and
 * LoadXML have to agree on every name, while their order is free.
 */
#include "game/shell/records/FindListEntry.h"

using namespace TolvEngine;

namespace {
const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}
} // namespace

// A non-empty group id alone makes the entry a group. Both counts start at 1, and the jumbled and
// translated names stay empty, so GetShownName gives the view name at first.
FindListEntry::FindListEntry(const WString& name, const WString& plural, const WString& id, const WString& group,
                             bool superClue)
    : m_ID(id), m_GroupID(group), m_ViewName(name), m_ViewPlural(plural), m_IsGroup(!group.empty()), m_Count(1),
      m_MaxCount(1), m_SuperClue(superClue), m_DisplayName(name), m_IsInISpyList(true) {}

bool FindListEntry::SaveXML(XmlNode* node) const {
    WriteStringMember(m_ID, u"m_ID", node);
    WriteStringMember(m_GroupID, u"m_GroupID", node);
    WriteStringMember(m_ViewName, u"m_ViewName", node);
    WriteStringMember(m_DisplayName, u"m_DisplayName", node);
    WriteBoolMember(m_IsInISpyList, u"m_IsInISpyList", node);
    WriteStringMember(m_JumbledName, u"m_JumbledName", node);
    WriteStringMember(m_TranslatedName, u"m_TranslatedName", node);
    WriteStringMember(m_ViewPlural, u"m_ViewPlural", node);
    WriteUIntMember(m_Count, u"m_Count", node);
    WriteUIntMember(m_MaxCount, u"m_MaxCount", node);
    WriteBoolMember(m_Found, u"m_Found", node);
    WriteBoolMember(m_IsGroup, u"m_IsGroup", node);
    WriteBoolMember(m_SuperClue, u"m_SuperClue", node);
    // The element is called "params", unlike the member; LoadXML asks for the same name, and a
    // change on one side would lose the value.
    WriteIntMember(m_Params, u"params", node);
    return true;
}

// The answer is true even when elements are missing, so callers cannot use it to detect an
// incomplete record.
bool FindListEntry::LoadXML(const XmlNode* node) {
    ReadStringMember(m_ID, u"m_ID", Child(node, u"m_ID"));
    ReadStringMember(m_GroupID, u"m_GroupID", Child(node, u"m_GroupID"));
    ReadStringMember(m_ViewName, u"m_ViewName", Child(node, u"m_ViewName"));
    ReadStringMember(m_DisplayName, u"m_DisplayName", Child(node, u"m_DisplayName"));
    ReadBoolMember(m_IsInISpyList, u"m_IsInISpyList", Child(node, u"m_IsInISpyList"));
    ReadStringMember(m_JumbledName, u"m_JumbledName", Child(node, u"m_JumbledName"));
    ReadStringMember(m_TranslatedName, u"m_TranslatedName", Child(node, u"m_TranslatedName"));
    ReadStringMember(m_ViewPlural, u"m_ViewPlural", Child(node, u"m_ViewPlural"));
    ReadUIntMember(m_Count, u"m_Count", Child(node, u"m_Count"));
    ReadUIntMember(m_MaxCount, u"m_MaxCount", Child(node, u"m_MaxCount"));
    ReadBoolMember(m_Found, u"m_Found", Child(node, u"m_Found"));
    ReadBoolMember(m_IsGroup, u"m_IsGroup", Child(node, u"m_IsGroup"));
    ReadBoolMember(m_SuperClue, u"m_SuperClue", Child(node, u"m_SuperClue"));
    ReadIntMember(m_Params, u"params", Child(node, u"params"));
    return true;
}

#pragma once
// The saved record of one thing to find in a scene (an item or a group of
// items), kept in the scene record's find lists. The find list's rows, which
// show these records, belong to the scenes.
#include "engine/core/xml/SerialXMLClass.h"

class FindListEntry : public TolvEngine::SerialXMLClass {
public:
    // For reading: empty names; the rest comes from LoadXML.
    FindListEntry() = default;
    // One item (or a group's first item) to find once.
    FindListEntry(const TolvEngine::WString& name, const TolvEngine::WString& plural, const TolvEngine::WString& id,
                  const TolvEngine::WString& group, bool superClue);

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    TolvEngine::WString m_ID;
    TolvEngine::WString m_GroupID;
    TolvEngine::WString m_ViewName;
    TolvEngine::WString m_ViewPlural;
    bool m_Found = false;
    bool m_IsGroup = false;
    uint32_t m_Count = 0;
    uint32_t m_MaxCount = 0;
    bool m_SuperClue = false;
    TolvEngine::WString m_DisplayName;
    // Not saved: the shortened and the fitted text of the row.
    TolvEngine::WString m_ShortName;
    TolvEngine::WString m_FittedName;
    int32_t m_Params = 0;
    TolvEngine::WString m_JumbledName;
    TolvEngine::WString m_TranslatedName;
    bool m_IsInISpyList = false;
};

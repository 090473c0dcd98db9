#pragma once
// The saved record of one thing to find in a scene (an item or a group of
// items), kept in the scene record's find lists. The find list's rows, which
// show these records, belong to the scenes.
#include "engine/core/xml/SerialXMLClass.h"

class Board;

class FindListEntry : public TolvEngine::SerialXMLClass {
public:
    // For reading: empty names; the rest comes from LoadXML.
    FindListEntry() = default;
    // One item (or a group's first item) to find once.
    FindListEntry(const TolvEngine::WString& name, const TolvEngine::WString& plural, const TolvEngine::WString& id,
                  const TolvEngine::WString& group, bool superClue);

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    TolvEngine::WString GetID() const { return m_ID; }
    // The jumbled name, else the translated one, else the display name.
    const TolvEngine::WString& GetShownName() const {
        return !m_JumbledName.empty() ? m_JumbledName : !m_TranslatedName.empty() ? m_TranslatedName : m_DisplayName;
    }
    // These three work on the board's find-list rows and are built with them
    // (game/scenes/panels).
    // One item of the entry found; with a board the group renames itself and,
    // with refresh, the board's central panel refreshes.
    void CountFound(Board* board, bool refresh);
    // A group entry's name with its count.
    void UpdateGroupName(Board* board);
    // Fits a name (the shown name when text is empty) to maxWidth in the
    // board's measuring row: 0 when it fits as it is (or cannot be cut), the
    // first reduced font that fits, or a number above every reduced font when
    // it was cut.
    int32_t FitText(Board* board, int32_t maxWidth, const TolvEngine::WString& text);
    // FitText's answer for a cut name (at least).
    static constexpr int32_t kCutName = 4;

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

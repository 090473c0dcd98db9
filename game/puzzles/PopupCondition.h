#pragma once
// A condition that fires its actions when it holds (element CONDITION): when
// every action it names as TRIGGER has run, or, for the built-in ids, when
// the story state of the scene, level and profile says so.
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"

#include <memory>
#include <vector>

class ActiveZoneAction;
class Popup;
class PopupFrame;
class Puzzle;

enum ConditionGroup : int32_t {
    kConditionPlain = 0,
    kConditionStoryProgress,
    kConditionStoryEvent,
    kConditionSceneOrder,
    kConditionCombination,
};

class PopupCondition {
public:
    PopupCondition(Puzzle* puzzle, PopupFrame* ownerFrame);
    ~PopupCondition();

    bool ReadXML(const TolvEngine::XmlNode& node);
    void WriteXML(TolvEngine::XmlNode& parent) const;
    // Links the TRIGGER ids to the actions of those ids.
    void ResolveActionRefs();
    bool AreTriggersMet();
    // Runs every ACTION for the popup, with no zone.
    void FireActions(Popup* popup);
    // Plain evaluation: neither story-progress nor story-event conditions.
    void Evaluate(Popup* popup);
    void EvaluateProgress(Popup* popup);
    void EvaluateStoryEvent(Popup* popup);

    static ConditionGroup GroupOf(const TolvEngine::WString& id);
    ConditionGroup GetGroup() const { return GroupOf(m_id); }
    const TolvEngine::WString& GetId() const { return m_id; }
    bool IsDisabled() const { return m_disabled != 0; }
    void SetDisabled(bool on) { m_disabled = on; }
    const std::vector<std::unique_ptr<ActiveZoneAction>>& GetActions() const { return m_actions; }
    const std::vector<ActiveZoneAction*>& GetTriggers() const { return m_triggers; }

private:
    bool FirstActionOpen() const;
    // Through the owner frame's popup (which may outlive its puzzle), else
    // the definition's puzzle.
    Puzzle* GetPuzzle() const;

    std::vector<std::unique_ptr<ActiveZoneAction>> m_actions;
    // Linked actions (owned elsewhere) or placeholders (owned here).
    std::vector<ActiveZoneAction*> m_triggers;
    std::vector<std::unique_ptr<ActiveZoneAction>> m_placeholders;
    TolvEngine::WString m_id;
    PopupFrame* m_ownerFrame;
    // Only for conditions of definitions, which the puzzle owns.
    Puzzle* m_puzzle;
    uint8_t m_disabled = 0;
};

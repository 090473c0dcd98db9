#pragma once
// One step of a puzzle's script (element ACTION, or a TRIGGER by reference):
// run when a frame is applied, when a zone is clicked or used, and when a
// condition holds.
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"

#include <cstdint>

class Popup;
class PopupActiveZone;
class PopupCondition;

enum ActionKind : int32_t {
    kActionGotoFrame = 0,
    kActionEvent = 1,
    kActionTake = 2,
    kActionDrag = 3,
};

class ActiveZoneAction {
public:
    ActiveZoneAction(PopupActiveZone* ownerZone, PopupCondition* ownerCondition);
    virtual ~ActiveZoneAction() = default;

    bool ReadXML(const TolvEngine::XmlNode& node);
    void WriteXML(TolvEngine::XmlNode& parent) const;
    // Runs the action for the popup; zone is the zone that triggered it, or null.
    void Run(Popup* popup, PopupActiveZone* zone);
    // The event interpreter.
    virtual void Execute(Popup* popup, PopupActiveZone* zone);

    const TolvEngine::WString& GetId() const { return m_id; }
    void SetId(const TolvEngine::WString& id) { m_id = id; }
    void SetEvent(const TolvEngine::WString& verb) {
        m_kind = kActionEvent;
        m_verb = verb;
    }
    int32_t GetKind() const { return m_kind; }
    const TolvEngine::WString& GetVerb() const { return m_verb; }
    const TolvEngine::WString& GetTarget() const { return m_target; }
    bool IsComplete() const { return m_complete != 0; }
    void SetComplete(bool on) { m_complete = on; }
    bool IsDisabled() const { return m_disabled != 0; }
    void SetDisabled(bool on) { m_disabled = on; }
    PopupActiveZone* GetOwnerZone() const { return m_ownerZone; }

private:
    TolvEngine::WString m_target;
    int32_t m_frameNumber = 0;
    TolvEngine::WString m_frameText;
    float m_speed = -999.999f;
    TolvEngine::WString m_params[4];
    PopupActiveZone* m_ownerZone;
    int32_t m_kind = kActionGotoFrame;
    TolvEngine::WString m_verb;
    uint32_t m_gotoFrame = 0;
    TolvEngine::WString m_itemId;
    TolvEngine::WString m_id;
    uint8_t m_complete = 0, m_disabled = 0;
    PopupCondition* m_ownerCondition;

    friend class ActionVerbs;
};

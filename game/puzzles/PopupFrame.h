#pragma once
// One frame of a popup or of an active zone: its zones, zone templates,
// conditions, actions and message (element FRAME).
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"
#include "game/puzzles/PuzzleXml.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ActiveZoneAction;
class Frameable;
class Popup;
class PopupActiveZone;
class PopupCondition;

class PopupFrame {
public:
    explicit PopupFrame(Frameable* owner);
    virtual ~PopupFrame();

    // number: the frame number to give a copy (0: read it from the element).
    bool ReadXML(const TolvEngine::XmlNode& node, uint32_t number = 0);
    // Without the interval the frame is written alone (its copies follow it).
    void WriteXML(TolvEngine::XmlNode& parent, bool withInterval = true) const;

    // Runs the frame's actions, applies its zones' frames, evaluates the
    // conditions (and those of the popup's current frame when that differs).
    void Apply();
    // Binds every zone to its movie (below the popup, else below the board).
    void BindZones();
    // Re-evaluates the zones' conditions and restarts their animations.
    void ActivateZones();
    // Leaving the frame: its item zones' found animations stop, their clones hide.
    void ResetItemViews();
    // One step of the item zones' found animations.
    void UpdateItemViews();
    // The over-glowable zone under the cursor glows and shows its message;
    // without one, the frame's own message shows while the mouse is well
    // inside the popup.
    // True when a zone's or the frame's message was offered to the message bar.
    bool UpdateOverGlow();
    // Story-event conditions that hold fire.
    void FireStoryEventConditions();
    void EvaluateProgressConditions();
    void EvaluateConditions();
    virtual bool SetZoneMessage(const TolvEngine::WString& text1, const TolvEngine::WString& text2,
                                const TolvEngine::WString& zoneId);

    // Every zone of this frame and of the zones' frames, depth first; the
    // visitor stops the walk by returning true. all: every frame of each
    // zone, else its current frame.
    bool VisitZones(const std::function<bool(PopupActiveZone&)>& visit, bool all) const;
    // Every action of the frame, of its zones and of their frames.
    bool VisitActions(const std::function<bool(ActiveZoneAction&)>& visit) const;
    bool VisitConditions(const std::function<bool(PopupCondition&)>& visit) const;

    Frameable* GetOwner() const { return m_owner; }
    Popup* GetPopup() const;
    uint32_t GetNumber() const { return m_number; }
    void SetNumber(uint32_t number) { m_number = number; }
    // The number a last-relative frame stands for on a movie.
    void ResolveNumber(uint32_t number) {
        m_number = number;
        m_numberResolved = 1;
    }
    const std::vector<std::unique_ptr<PopupActiveZone>>& GetZones() const { return m_zones; }
    // A zone made in code (a board's hint zones); the frame owns it.
    PopupActiveZone* AddZone(std::unique_ptr<PopupActiveZone> zone);
    const std::vector<std::unique_ptr<PopupCondition>>& GetConditions() const { return m_conditions; }
    const std::vector<std::unique_ptr<ActiveZoneAction>>& GetActions() const { return m_actions; }
    const std::map<TolvEngine::WString, TolvEngine::WString>& GetTemplates() const { return m_templates; }
    bool SendsChangeFrame() const { return m_sendChangeFrame != 0; }
    const TolvEngine::WString& GetMessageText1() const { return m_message.text1; }
    const TolvEngine::WString& GetMessageText2() const { return m_message.text2; }
    void SetMessageTexts(const TolvEngine::WString& t1, const TolvEngine::WString& t2) {
        m_message.text1 = t1;
        m_message.text2 = t2;
    }
    float GetMessageX() const { return m_message.x; }
    float GetMessageY() const { return m_message.y; }

    // Last-relative number and interval, and the copies an interval stands for.
    bool IsNumberLast() const { return m_numberIsLast != 0; }
    int32_t GetNumberOffset() const { return m_numberK; }
    bool IsIntervalLast() const { return m_intervalIsLast != 0; }
    int32_t GetIntervalOffset() const { return m_intervalK; }
    int32_t GetIntervalEnd() const { return m_intervalEnd; }
    void SetIntervalEnd(int32_t end) { m_intervalEnd = end; }
    bool IsCopy() const { return m_copy != 0; }
    void SetCopy(bool copy) { m_copy = copy; }
    const TolvEngine::WString& GetElementText() const { return m_elementText; }

private:
    std::vector<std::unique_ptr<PopupActiveZone>> m_zones;
    std::map<TolvEngine::WString, TolvEngine::WString> m_templates;
    uint32_t m_number = 1;
    Frameable* m_owner;
    std::vector<std::unique_ptr<PopupCondition>> m_conditions;
    std::vector<std::unique_ptr<ActiveZoneAction>> m_actions;
    int32_t m_intervalEnd = -1;
    uint8_t m_sendChangeFrame = 0;
    PuzzleXml::Message m_message;
    uint8_t m_numberIsLast = 0, m_intervalIsLast = 0, m_numberResolved = 0;
    int32_t m_numberK = 0, m_intervalK = 0;
    TolvEngine::WString m_elementText;
    // A copy made for an interval: not written back.
    uint8_t m_copy = 0;
};

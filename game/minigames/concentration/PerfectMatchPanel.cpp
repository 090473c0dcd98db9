/*
 * Places the popup panel and moves its three integers to and from child elements of an XML node.
 * Reading and writing use the same element names, so a name changed in one must be changed in the
 * other, and nodes already written would no longer match.
 */
#include "game/minigames/concentration/PerfectMatchPanel.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/xml/SerialXMLClass.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PerfectMatchPanel, "PerfectMatchPanel", PopupPanel, &CreateNew<PerfectMatchPanel>,
                          u"PerfectMatchPanel")

const LuaClassSpec& PerfectMatchPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PerfectMatchPanel", {&PopupPanel::GetLuaClassName}, {}, &LuaClass<PerfectMatchPanel>::ConstructFromLua};
    return desc;
}

void PerfectMatchPanel::Init(const WString& name) {
    PopupPanel::Init(name);
    // Runs after the base Init, so this position is the one that stands.
    SetPosition(0, 175);
}

bool PerfectMatchPanel::ReadState(const XmlNode& element) {
    // An element without children counts as success and leaves the current values as they are.
    if (element.GetChildren().empty()) return true;
    SerialXMLClass::ReadIntMember(m_CardSet, u"m_CardSet", element.FindChildByName(u"m_CardSet"));
    SerialXMLClass::ReadIntMember(m_SneakPeakScore, u"m_SneakPeakScore", element.FindChildByName(u"m_SneakPeakScore"));
    SerialXMLClass::ReadIntMember(m_LevelFinishBonus, u"m_LevelFinishBonus",
                                  element.FindChildByName(u"m_LevelFinishBonus"));
    return true;
}

void PerfectMatchPanel::WriteState(XmlNode& element) const {
    SerialXMLClass::WriteIntMember(m_CardSet, u"m_CardSet", &element);
    SerialXMLClass::WriteIntMember(m_SneakPeakScore, u"m_SneakPeakScore", &element);
    SerialXMLClass::WriteIntMember(m_LevelFinishBonus, u"m_LevelFinishBonus", &element);
}

#include "engine/core/profiles/IProfile.h"

#include <algorithm>

using namespace TolvEngine;

IProfile::IProfile() : m_Widescreen(1) {}

IProfile::IProfile(const WString& name) : m_Name(name) {}

bool IProfile::SaveXML(XmlNode* node) const {
    WriteStringMember(m_Name, u"m_Name", node);
    WriteBoolMember(m_PrefersFullscreen != 0, u"m_PrefersFullscreen", node);
    WriteBoolMember(m_Widescreen != 0, u"m_Widescreen", node);
    WriteDoubleMember(m_MusicVolume, u"m_MusicVolume", node);
    WriteDoubleMember(m_AmbientVolume, u"m_AmbientVolume", node);
    WriteDoubleMember(m_EffectsVolume, u"m_EffectsVolume", node);
    WritePolymorphicList(u"m_ProfileInfos", node, m_ProfileInfos);
    return true;
}

bool IProfile::LoadXML(const XmlNode* node) {
    if (!node) return true;
    ReadStringMember(m_Name, u"m_Name", node->FindChildByName(u"m_Name"));
    bool prefersFullscreen = m_PrefersFullscreen != 0;
    bool widescreen = m_Widescreen != 0;
    ReadBoolMember(prefersFullscreen, u"m_PrefersFullscreen", node->FindChildByName(u"m_PrefersFullscreen"));
    ReadBoolMember(widescreen, u"m_Widescreen", node->FindChildByName(u"m_Widescreen"));
    m_PrefersFullscreen = prefersFullscreen ? 1 : 0;
    m_Widescreen = widescreen ? 1 : 0;
    ReadDoubleMember(m_MusicVolume, u"m_MusicVolume", node->FindChildByName(u"m_MusicVolume"));
    ReadDoubleMember(m_AmbientVolume, u"m_AmbientVolume", node->FindChildByName(u"m_AmbientVolume"));
    ReadDoubleMember(m_EffectsVolume, u"m_EffectsVolume", node->FindChildByName(u"m_EffectsVolume"));
    ReadPolymorphicList<SerialXMLClass>(m_ProfileInfos, u"m_ProfileInfos", node);
    // Records of unknown classes were refused (with a log line); holes would only trip the game.
    std::erase(m_ProfileInfos, nullptr);
    return true;
}

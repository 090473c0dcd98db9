/*
 * Writes a profile's settings and game records as named members of an XML node and reads them back
 * under the same names. Reading appends to the record list, so it is meant for a profile that has
 * none yet.
 */
#include "engine/core/profiles/IProfile.h"

#include "engine/core/Log.h"

using namespace TolvEngine;

namespace {
// More game records than any game keeps: the rest of a damaged list is dropped.
constexpr size_t kMaxProfileInfos = 64;
} // namespace

IProfile::IProfile() = default;

IProfile::IProfile(const WString& name) : m_Name(name) {}

bool IProfile::SaveXML(XmlNode* node) const {
    WriteStringMember(m_Name, u"m_Name", node);
    WriteBoolMember(m_PrefersFullscreen, u"m_PrefersFullscreen", node);
    WriteBoolMember(m_Widescreen, u"m_Widescreen", node);
    WriteDoubleMember(m_MusicVolume, u"m_MusicVolume", node);
    WriteDoubleMember(m_AmbientVolume, u"m_AmbientVolume", node);
    WriteDoubleMember(m_EffectsVolume, u"m_EffectsVolume", node);
    WritePolymorphicList(u"m_ProfileInfos", node, m_ProfileInfos);
    return true;
}

bool IProfile::LoadXML(const XmlNode* node) {
    // No node counts as success and leaves the profile as it is.
    if (!node) return true;
    ReadStringMember(m_Name, u"m_Name", node->FindChildByName(u"m_Name"));
    ReadBoolMember(m_PrefersFullscreen, u"m_PrefersFullscreen", node->FindChildByName(u"m_PrefersFullscreen"));
    ReadBoolMember(m_Widescreen, u"m_Widescreen", node->FindChildByName(u"m_Widescreen"));
    ReadDoubleMember(m_MusicVolume, u"m_MusicVolume", node->FindChildByName(u"m_MusicVolume"));
    ReadDoubleMember(m_AmbientVolume, u"m_AmbientVolume", node->FindChildByName(u"m_AmbientVolume"));
    ReadDoubleMember(m_EffectsVolume, u"m_EffectsVolume", node->FindChildByName(u"m_EffectsVolume"));
    // Every entry is kept, null or not: the game finds its records by index.
    const XmlNode* list = node->FindChildByName(u"m_ProfileInfos");
    if (!list) return true;
    size_t count = list->GetChildren().size();
    if (count > kMaxProfileInfos) {
        Log(kLogXml, "profile \"%ls\": %u game records, only the first %u are read", m_Name.c_str(),
            unsigned(count), unsigned(kMaxProfileInfos));
        // A list of 70 entries is cut to indexes 0 to 63; the entries kept do not move.
        count = kMaxProfileInfos;
    }
    for (size_t i = 0; i < count; ++i) {
        // Starts null in each round, so an item that yields no object still takes its place and
        // the next index stays right.
        SerialXMLClass* record = nullptr;
        ReadPolymorphic(record, ItemName(u"m_ProfileInfos", i), list);
        // The list takes ownership of the object.
        m_ProfileInfos.emplace_back(record);
    }
    return true;
}

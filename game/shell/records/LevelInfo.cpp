/*
 * Saves, reads and copies a level's clock and hint counts, and runs the clock down. The initial
 * values for both kinds of play are kept beside the running ones, so that Level::Restart can put
 * the running ones back.
 */
#include "game/shell/records/LevelInfo.h"

#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

namespace {
const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}
} // namespace

bool LevelInfo::SaveXML(XmlNode* node) const {
    WriteFloatMember(m_TimeLeft, u"m_TimeLeft", node);
    WriteFloatMember(m_InitialTime, u"m_InitialTime", node);
    WriteFloatMember(m_SeasonedInitialTime, u"m_SeasonedInitialTime", node);
    WriteIntMember(m_InitialHints, u"m_InitialHints", node);
    WriteIntMember(m_SeasonedInitialHints, u"m_SeasonedInitialHints", node);
    WriteIntMember(m_Hints, u"m_Hints", node);
    WriteIntMember(m_Number, u"m_Number", node);
    WriteIntMember(m_RealTime, u"m_RealTime", node);
    return true;
}

bool LevelInfo::LoadXML(const XmlNode* node) {
    ReadFloatMember(m_TimeLeft, u"m_TimeLeft", Child(node, u"m_TimeLeft"));
    ReadFloatMember(m_InitialTime, u"m_InitialTime", Child(node, u"m_InitialTime"));
    ReadFloatMember(m_SeasonedInitialTime, u"m_SeasonedInitialTime", Child(node, u"m_SeasonedInitialTime"));
    ReadIntMember(m_InitialHints, u"m_InitialHints", Child(node, u"m_InitialHints"));
    ReadIntMember(m_SeasonedInitialHints, u"m_SeasonedInitialHints", Child(node, u"m_SeasonedInitialHints"));
    ReadIntMember(m_Hints, u"m_Hints", Child(node, u"m_Hints"));
    ReadIntMember(m_Number, u"m_Number", Child(node, u"m_Number"));
    ReadIntMember(m_RealTime, u"m_RealTime", Child(node, u"m_RealTime"));
    return true;
}

// The copy constructor takes along new members by itself, but a derived class has to override this
// or its own part is cut off.
LevelInfo* LevelInfo::Clone() const { return new LevelInfo(*this); }

void LevelInfo::SubtractTime(float seconds) {
    const ProfileInfo* info = GetProfileInfo();
    // Without a progress record the mode is unknown and the clock runs.
    if (info && info->m_GameMode == kGameModeCarefree) return;
    m_TimeLeft -= seconds;
    // With 0.5 left, taking off 2 gives -1.5, which becomes 0.
    if (m_TimeLeft < 0.0f) m_TimeLeft = 0.0f;
}

/*
 * Holds a player's progress: its defaults, its XML form, the flag maps and the way to reach it
 * from the current profile. The constructor applies the defaults, and LoadXML then reads the
 * members under the names SaveXML wrote. GetProfileInfo goes through GetCurrentProfileRecord and
 * checks the class of what it finds; IsSeasonedTravelerMode builds on that, and the scene records
 * use it to choose between their two sets of counters. The lookups ask for the current profile at
 * each call, so their answers change when the profile does.
 */
#include "game/shell/records/ProfileInfo.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "game/shell/records/SavedMaps.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(ProfileInfo, "ProfileInfo", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<ProfileInfo>, nullptr, nullptr)

namespace {

// Ties an element name to its member, so that saving and loading run over one table and cannot
// disagree about a name.
struct BaIField {
    const char16_t* name;
    int32_t BaIInfo::*member;
};
// Written item by item for the first halves, then for the second halves.
constexpr BaIField kBaIFields[] = {
    {u"info00", &BaIInfo::info00}, {u"info10", &BaIInfo::info10}, {u"info20", &BaIInfo::info20},
    {u"info30", &BaIInfo::info30}, {u"info01", &BaIInfo::info01}, {u"info11", &BaIInfo::info11},
    {u"info21", &BaIInfo::info21}, {u"info31", &BaIInfo::info31},
};

// Passes null on, so a missing parent looks the same as a missing child to the read helpers.
const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}

} // namespace

bool BaIInfo::SaveXML(XmlNode* node) const {
    for (const BaIField& field : kBaIFields) WriteIntMember(this->*field.member, field.name, node);
    return true;
}

bool BaIInfo::LoadXML(const XmlNode* node) {
    // Each value is looked up by name, so the order of the elements in the file does not matter
    // here.
    for (const BaIField& field : kBaIFields) ReadIntMember(this->*field.member, field.name, Child(node, field.name));
    return true;
}

ProfileInfo::ProfileInfo() { SetDefaults(); }

// The header gives the plain members no initial values, so this method has to set them all. A new
// member needs a line here as well as one in SaveXML and one in LoadXML, under the same name.
void ProfileInfo::SetDefaults() {
    // No level chosen yet; the level lookup answers null for -1.
    m_CurrentLevelNumber = -1;
    m_BluebirdsFound = 0;
    m_ShowCAS = false;
    // The assignment replaces the whole map, so flags added later by name disappear on a reset.
    // One of the four starts as true.
    m_TransmitedInfo = {
        {u"TI_IsKeyForBridesRoomTaken", false},
        {u"TI_IsNumberOfBridesRoomShown", false},
        {u"TI_IsWasInstructionToVisitBridesRoom", true},
        {u"TI_IsSNFDisabled", false},
    };
    m_GameMode = kGameModeFirstTimeVisitor;
    m_GameModeForHighScores = kGameModeFirstTimeVisitor;
    m_IsSeasonedTravelerLocked = true;
    m_GameStarted = false;
    m_Tutorial.clear();
    m_LockMessages = false;
    m_CustomCursor = false;
    m_TutorialBalloonsEnable = true;
    m_SceneCASName.clear();
    m_OverallTime = 0;
    m_BaIInfo = BaIInfo();
    m_IsFirstPMSceneCompleted = false;
    m_IsSecondPMSceneCompleted = false;
    m_IsGameCompleted = false;
    m_HighScoreSet = false;
}

bool ProfileInfo::SaveXML(XmlNode* node) const {
    WriteIntMember(m_CurrentLevelNumber, u"m_CurrentLevelNumber", node);
    WriteIntMember(m_BluebirdsFound, u"m_BluebirdsFound", node);
    WriteBoolMember(m_ShowCAS, u"m_ShowCAS", node);
    WriteSavedMap(m_TransmitedInfo, u"m_TransmitedInfo", node);
    WriteIntMember(m_GameMode, u"m_GameMode", node);
    WriteIntMember(m_GameModeForHighScores, u"m_GameModeForHighScores", node);
    WriteBoolMember(m_IsSeasonedTravelerLocked, u"m_IsSeasonedTravelerLocked", node);
    WriteBoolMember(m_GameStarted, u"m_GameStarted", node);
    WriteSavedMap(m_Tutorial, u"m_Tutorial", node);
    WriteBoolMember(m_LockMessages, u"m_LockMessages", node);
    WriteBoolMember(m_CustomCursor, u"m_CustomCursor", node);
    WriteBoolMember(m_TutorialBalloonsEnable, u"m_TutorialBalloonsEnable", node);
    WriteStringMember(m_SceneCASName, u"m_SceneCASName", node);
    WriteIntMember(m_OverallTime, u"m_OverallTime", node);
    // The nested record needs an element of its own to write into, so it is left out when there is
    // no node.
    if (node) {
        XmlNode* bai = XmlNode::CreateChild(u"m_BaIInfo", node);
        const RClass* record = m_BaIInfo.GetClass();
        // BaIInfo declares no class of its own, so GetClass answers from a base; "RObject" stands
        // in when there is no class or no name.
        bai->SetAttribute(u"type", Utf8ToWide(record && record->GetName() ? record->GetName() : "RObject"));
        m_BaIInfo.SaveXML(bai);
    }
    WriteBoolMember(m_IsFirstPMSceneCompleted, u"m_IsFirstPMSceneCompleted", node);
    WriteBoolMember(m_IsSecondPMSceneCompleted, u"m_IsSecondPMSceneCompleted", node);
    WriteBoolMember(m_IsGameCompleted, u"m_IsGameCompleted", node);
    WriteBoolMember(m_HighScoreSet, u"m_HighScoreSet", node);
    return true;
}

bool ProfileInfo::LoadXML(const XmlNode* node) {
    ReadIntMember(m_CurrentLevelNumber, u"m_CurrentLevelNumber", Child(node, u"m_CurrentLevelNumber"));
    ReadIntMember(m_BluebirdsFound, u"m_BluebirdsFound", Child(node, u"m_BluebirdsFound"));
    ReadBoolMember(m_ShowCAS, u"m_ShowCAS", Child(node, u"m_ShowCAS"));
    // Takes the parent node, unlike the single members, because ReadSavedMap finds the element
    // itself. Saved flags are laid over the present ones: a file that holds just TI_IsSNFDisabled
    // changes that flag and leaves the other three defaults.
    ReadSavedMap(m_TransmitedInfo, u"m_TransmitedInfo", node);
    ReadIntMember(m_GameMode, u"m_GameMode", Child(node, u"m_GameMode"));
    ReadIntMember(m_GameModeForHighScores, u"m_GameModeForHighScores", Child(node, u"m_GameModeForHighScores"));
    ReadBoolMember(m_IsSeasonedTravelerLocked, u"m_IsSeasonedTravelerLocked",
                   Child(node, u"m_IsSeasonedTravelerLocked"));
    ReadBoolMember(m_GameStarted, u"m_GameStarted", Child(node, u"m_GameStarted"));
    ReadSavedMap(m_Tutorial, u"m_Tutorial", node);
    ReadBoolMember(m_LockMessages, u"m_LockMessages", Child(node, u"m_LockMessages"));
    ReadBoolMember(m_CustomCursor, u"m_CustomCursor", Child(node, u"m_CustomCursor"));
    ReadBoolMember(m_TutorialBalloonsEnable, u"m_TutorialBalloonsEnable", Child(node, u"m_TutorialBalloonsEnable"));
    ReadStringMember(m_SceneCASName, u"m_SceneCASName", Child(node, u"m_SceneCASName"));
    ReadIntMember(m_OverallTime, u"m_OverallTime", Child(node, u"m_OverallTime"));
    // Without the element the choices stay as they are.
    if (const XmlNode* bai = Child(node, u"m_BaIInfo")) m_BaIInfo.LoadXML(bai);
    ReadBoolMember(m_IsFirstPMSceneCompleted, u"m_IsFirstPMSceneCompleted", Child(node, u"m_IsFirstPMSceneCompleted"));
    ReadBoolMember(m_IsSecondPMSceneCompleted, u"m_IsSecondPMSceneCompleted",
                   Child(node, u"m_IsSecondPMSceneCompleted"));
    ReadBoolMember(m_IsGameCompleted, u"m_IsGameCompleted", Child(node, u"m_IsGameCompleted"));
    ReadBoolMember(m_HighScoreSet, u"m_HighScoreSet", Child(node, u"m_HighScoreSet"));
    return true;
}

void ProfileInfo::SetTransmitedInfo(const WString& name, bool value) { m_TransmitedInfo[name] = value; }

// operator[] inserts a missing key, which is why this method and IsTutorialShown cannot be const.
bool ProfileInfo::GetTransmitedInfo(const WString& name) { return m_TransmitedInfo[name]; }

void ProfileInfo::SetTutorialShown(const WString& name, bool shown) { m_Tutorial[name] = shown; }

bool ProfileInfo::IsTutorialShown(const WString& name) { return m_Tutorial[name]; }

// Turning it on with a null scene keeps the name stored before, so IsCASScene goes on matching
// that earlier scene. Turning it off clears the name.
void ProfileInfo::SetShowCAS(bool show, const SceneInfo* scene) {
    m_ShowCAS = show;
    if (!show)
        m_SceneCASName.clear();
    else if (scene)
        m_SceneCASName = scene->m_Name;
}

// Compares names, not objects, so a profile's scene and a template of the same name both match.
bool ProfileInfo::IsCASScene(const SceneInfo* scene) const {
    return scene && m_ShowCAS && scene->m_Name == m_SceneCASName;
}

// The result belongs to the profile, so callers must not delete it. An index within the list can
// still give null when that slot is empty.
SerialXMLClass* GetCurrentProfileRecord(size_t index) {
    const IProfileMgr* store = IProfileMgr::GetInstance();
    const IProfile* profile = store ? store->GetCurrentProfile() : nullptr;
    if (!profile || index >= profile->m_ProfileInfos.size()) return nullptr;
    return profile->m_ProfileInfos[index].get();
}

ProfileInfo* GetProfileInfo() {
    SerialXMLClass* record = GetCurrentProfileRecord(kProfileInfoIndex);
    // The class is tested before the cast, so another kind of record at this index gives null
    // instead of being read as a ProfileInfo.
    return record && record->IsKindOf(ProfileInfo::GetStaticClass()) ? static_cast<ProfileInfo*>(record) : nullptr;
}

// False without a profile or its record, so callers then fall back to the normal counters.
bool IsSeasonedTravelerMode() {
    const ProfileInfo* info = GetProfileInfo();
    return info && info->m_GameMode == kGameModeSeasonedTraveler;
}

/*
 * Keeps the list of player profiles, the current one among them and the shared global records, and
 * mirrors them to one XML file. The constructor loads the file and applies the chosen profile's
 * volumes and display mode through the host. Creating, selecting and deleting a profile each write
 * the whole file through Save, which first copies the present display mode into the current
 * profile. m_currentProfile points into m_profiles, so it must be cleared before its profile is
 * erased.
 */
#include "engine/core/profiles/IProfileMgr.h"

#include "engine/core/EngineManager.h"
#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/files/UserFolders.h"
#include "engine/core/profiles/IProfileHost.h"
#include "engine/core/store/XmlFileStore.h"

#include <algorithm>
#include <utility>

namespace TolvEngine {

namespace {
// Copies of unreadable profile files kept beside the file ("zpk6.save.bad-1" ...).
constexpr int kMaxKeptAsideCopies = 100;
} // namespace

IProfileMgr::IProfileMgr(const WString& fileName, uint8_t selectOnFailure, uint32_t fileVersion,
                         StorageRoot* storage, IProfileHost* host)
    : m_fileName(fileName), m_selectOnFailure(selectOnFailure), m_fileVersion(fileVersion), m_storage(storage),
      m_host(host ? host : &GetEngineProfileHost()) {
    // Loading already uses the file name, version, storage and host, so it comes after all of them
    // are set.
    Load();
}

IProfileMgr::~IProfileMgr() = default;

void IProfileMgr::OnConsoleCommand(const std::vector<WString>&, const InstanceHandle&) {}

StorageRoot* IProfileMgr::Storage() const {
    if (m_storage) return m_storage;
    const EngineManager* engine = EngineManager::GetInstance();
    return engine ? engine->GetStorageRoot() : nullptr;
}

void IProfileMgr::Load() {
    // LoadXML fails only when no tree could be read; a file of another version counts as loaded.
    if (!LoadXML(nullptr) && m_selectOnFailure) SelectProfileOrFirst(WString());
}

void IProfileMgr::KeepFileAside(const char* reason) {
    StorageRoot* storage = Storage();
    if (!storage || !IsPlainRelativePath(m_fileName) || !storage->EnsureFolder(false)) return;
    const WString path = storage->GetFolder() + m_fileName;
    if (!IsExistingFile(path)) return;
    for (int n = 1; n <= kMaxKeptAsideCopies; ++n) {
        const WString aside = path + FormatW(u".bad-%d", n);
        // With .bad-1 and .bad-2 taken, the copy becomes .bad-3; a folder of that name blocks a
        // number too.
        if (IsExistingFile(aside) || IsExistingFolder(aside)) continue;
        if (ReplaceFileInFolder(aside, path)) {
            Log(kLogFs, "%ls: %s; kept aside as %ls", path.c_str(), reason, aside.c_str());
            return;
        }
        break;
    }
    Log(kLogFs, "%ls: %s, and it cannot be kept aside; the next save replaces it", path.c_str(), reason);
}

bool IProfileMgr::LoadXML(const XmlNode*) {
    XmlNode* root = XmlFileStore::LoadFromFile(Storage(), m_fileName, false);
    if (!root) {
        KeepFileAside("cannot be read as a profile file");
        return false;
    }
    uint32_t version = 0;
    ReadUIntMember(version, u"version", root->FindChildByName(u"version"));
    WString current;
    // The lists are read only from a file of exactly this version; from another one no profiles
    // come, and current stays empty.
    if (version == m_fileVersion) {
        ReadStringMember(current, u"currentProfile", root->FindChildByName(u"currentProfile"));
        ReadObjectList<IProfile>(m_profiles, u"m_Profiles", root);
        ReadPolymorphicList<SerialXMLClass>(m_globalInfos, u"m_GlobalInfos", root);
        // Items of unknown classes were refused with a log line; holes would only trip the game.
        std::erase(m_globalInfos, nullptr);
    } else {
        const std::string reason = FormatA("version %u, not %u", unsigned(version), unsigned(m_fileVersion));
        KeepFileAside(reason.c_str());
    }
    // Comes after the lists are read, since it looks the name up in them.
    SelectProfileOrFirst(current);
    delete root;
    return true;
}

bool IProfileMgr::SaveXML(XmlNode*) const {
    XmlNode root(u"Root");
    WriteUIntMember(m_fileVersion, u"version", &root);
    // With no current profile an empty name is written; a later load that finds no such profile
    // takes the first one.
    WriteStringMember(m_currentProfile ? m_currentProfile->GetName() : WString(), u"currentProfile", &root);
    WriteObjectList(m_profiles, u"m_Profiles", &root);
    WritePolymorphicList(u"m_GlobalInfos", &root, m_globalInfos);
    // A failed write has logged its reason and left the previous file.
    XmlFileStore::SaveToFile(&root, Storage(), m_fileName, false, true);
    return true;
}

void IProfileMgr::KeepFullScreenChoice() {
    // The mode can have changed since the profile was applied, so the host is asked.
    if (m_currentProfile) m_currentProfile->m_PrefersFullscreen = m_host->IsFullScreen();
}

void IProfileMgr::Save() {
    KeepFullScreenChoice();
    SaveXML(nullptr);
}

IProfile* IProfileMgr::CreateProfile(const WString& name) {
    // The player being left keeps the display mode chosen so far; the one
    // save below writes it together with the new profile.
    KeepFullScreenChoice();
    auto profile = std::make_unique<IProfile>(name);
    profile->m_PrefersFullscreen = m_host->IsFullScreen();
    profile->m_Widescreen = m_host->IsWidescreen();
    m_currentProfile = profile.get();
    ApplyVolumes(*profile);
    // Moving the pointer into the list leaves the profile where it is, so m_currentProfile stays
    // valid.
    m_profiles.push_back(std::move(profile));
    // Written now, so a new player is never lost to a crash before the next save.
    Save();
    return m_currentProfile;
}

IProfile* IProfileMgr::FindProfile(const WString& name) const {
    // Names may repeat; the first match in list order wins.
    for (const auto& profile : m_profiles)
        if (profile->GetName() == name) return profile.get();
    return nullptr;
}

void IProfileMgr::SelectProfile(const WString& name) {
    IProfile* profile = FindProfile(name);
    if (!profile) return;
    // Saved while the old player is still current: after the switch, the present display mode
    // would be written into the new player's record and that player's own preference lost.
    Save();
    m_currentProfile = profile;
    ApplyVolumes(*profile);
    ApplyFullScreen(profile);
}

void IProfileMgr::DeleteCurrentProfile() {
    if (!m_currentProfile) return;
    // The current profile itself: another of the same name must survive.
    const IProfile* doomed = std::exchange(m_currentProfile, nullptr);
    // m_currentProfile is already null, so the save below does not touch the erased profile. No
    // other is selected in its place.
    std::erase_if(m_profiles, [doomed](const auto& p) { return p.get() == doomed; });
    Save();
}

void IProfileMgr::DeleteProfile(const WString& name) {
    if (const IProfile* profile = FindProfile(name)) DeleteProfile(profile);
}

void IProfileMgr::DeleteProfile(const IProfile* profile) {
    // The current profile is refused here; DeleteCurrentProfile removes it.
    if (!profile || profile == m_currentProfile) return;
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [profile](const auto& p) { return p.get() == profile; });
    if (found == m_profiles.end()) return;
    m_profiles.erase(found);
    Save();
}

void IProfileMgr::SelectProfileOrFirst(const WString& name) {
    // A profile that is already current is kept whatever the name, and its settings are applied
    // again.
    if (!m_currentProfile) {
        m_currentProfile = FindProfile(name);
        if (!m_currentProfile && !m_profiles.empty()) m_currentProfile = m_profiles.front().get();
        if (!m_currentProfile) return;
    }
    ApplyFullScreen(m_currentProfile);
    ApplyVolumes(*m_currentProfile);
}

void IProfileMgr::ApplyFullScreen(const IProfile* profile) {
    if (!profile) return;
    const bool wanted = profile->m_PrefersFullscreen;
    // The host is called only for a real change of mode.
    if (wanted != m_host->IsFullScreen()) m_host->SetFullScreen(wanted);
}

void IProfileMgr::ApplyVolumes(const IProfile& profile) {
    m_host->SetClassVolume(u"Music", float(profile.m_MusicVolume));
    m_host->SetClassVolume(u"Effects", float(profile.m_EffectsVolume));
    m_host->SetClassVolume(u"Ambient", float(profile.m_AmbientVolume));
}

} // namespace TolvEngine

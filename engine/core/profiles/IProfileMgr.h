#pragma once
// The players' profiles and the data all profiles share (the high scores),
// kept in one enciphered file in the saved-games folder and written whole
// whenever the set of profiles changes or the game asks.
#include "engine/core/Singleton.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/profiles/IProfile.h"
#include "engine/core/xml/SerialXMLClass.h"

#include <memory>
#include <vector>

namespace TolvEngine {

class IProfileHost;
class StorageRoot;

class IProfileMgr : public Singleton<IProfileMgr>, public IConsoleHandler, public SerialXMLClass {
public:
    using ProfileList = std::vector<std::unique_ptr<IProfile>>;
    using InfoList = std::vector<std::unique_ptr<SerialXMLClass>>;

    // Loads the file at once. Without a storage root or host, the engine's are used.
    IProfileMgr(const WString& fileName, uint8_t selectOnFailure, uint32_t fileVersion,
                StorageRoot* storage = nullptr, IProfileHost* host = nullptr);
    ~IProfileMgr() override;

    void Load();
    // The store takes no console commands.
    void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& instance) override;
    // The file operations; the node is not used. A file that cannot be read,
    // or of another version, is kept aside (name + ".bad-N") before any save
    // could replace it.
    bool LoadXML(const XmlNode* node) override;
    // Always true: a failed write leaves the previous file and is not reported.
    bool SaveXML(XmlNode* node) const override;
    // Stores the engine's display mode in the current profile, then writes.
    void Save();

    // The new profile becomes current and is written at once.
    IProfile* CreateProfile(const WString& name);
    // The first profile of that exact name; nothing when there is none.
    void SelectProfile(const WString& name);
    void DeleteCurrentProfile();
    // The first profile of that name, unless it is the current one.
    void DeleteProfile(const WString& name);
    // That very profile (names may repeat), unless it is the current one.
    void DeleteProfile(const IProfile* profile);
    // With none current: the first of that name, else the first; then applies it.
    void SelectProfileOrFirst(const WString& name);
    void ApplyFullScreen(const IProfile* profile);

    const WString& GetFileName() const { return m_fileName; }
    ProfileList& GetProfiles() { return m_profiles; }
    IProfile* GetCurrentProfile() const { return m_currentProfile; }
    InfoList& GetGlobalInfos() { return m_globalInfos; }

private:
    StorageRoot* Storage() const;
    void ApplyVolumes(const IProfile& profile);
    IProfile* FindProfile(const WString& name) const;
    void KeepFileAside(const char* reason);
    // The engine's current full-screen state becomes the current profile's choice.
    void KeepFullScreenChoice();

    WString m_fileName;
    InfoList m_globalInfos;
    ProfileList m_profiles;
    IProfile* m_currentProfile = nullptr;
    uint8_t m_selectOnFailure = 0;
    uint32_t m_fileVersion = 0;
    StorageRoot* m_storage = nullptr;
    IProfileHost* m_host = nullptr;
};

} // namespace TolvEngine

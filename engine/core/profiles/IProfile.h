#pragma once
// The player-profile record of the profile store: name, sound volumes,
// display preferences and the game's per-profile records. The game keeps its
// records in m_ProfileInfos at fixed indexes, so a record that cannot be read
// stays a null entry in its place. Its class is not registered, since
// profiles are only made by the store.
#include "engine/core/xml/SerialXMLClass.h"

#include <memory>
#include <vector>

class IProfile : public TolvEngine::SerialXMLClass {
public:
    // For reading: volumes at one half, widescreen on.
    IProfile();
    // A new player: the name, volumes at one half, widescreen on, no records.
    explicit IProfile(const TolvEngine::WString& name);

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;
    virtual const TolvEngine::WString& GetName() const { return m_Name; }

    TolvEngine::WString m_Name;
    double m_MusicVolume = 0.5;
    double m_AmbientVolume = 0.5;
    double m_EffectsVolume = 0.5;
    bool m_PrefersFullscreen = false;
    bool m_Widescreen = true;
    std::vector<std::unique_ptr<TolvEngine::SerialXMLClass>> m_ProfileInfos;
};

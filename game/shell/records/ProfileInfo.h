#pragma once
// The player's progress record, kept at index 1 of the profile's game
// records: game mode, current level, story flags, tutorial balloons shown,
// build-an-item choices and completion flags.
#include "engine/core/xml/SerialXMLClass.h"

#include <map>

class SceneInfo;

// Game modes (m_GameMode).
constexpr int kGameModeCarefree = 0;
constexpr int kGameModeFirstTimeVisitor = 1;
constexpr int kGameModeSeasonedTraveler = 2;

// The build-an-item choices: item i (0..3), half j (0, 1) is infoij.
class BaIInfo : public TolvEngine::SerialXMLClass {
public:
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    int32_t info00 = 0, info01 = 0, info10 = 0, info11 = 0;
    int32_t info20 = 0, info21 = 0, info30 = 0, info31 = 0;
};

class ProfileInfo : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(ProfileInfo)
public:
    ProfileInfo();
    void SetDefaults();

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    void SetTransmitedInfo(const TolvEngine::WString& name, bool value);
    // An unknown flag is added as false, so the next save writes it.
    bool GetTransmitedInfo(const TolvEngine::WString& name);
    void SetTutorialShown(const TolvEngine::WString& name, bool shown);
    // An unknown balloon is first stored as not shown.
    bool IsTutorialShown(const TolvEngine::WString& name);
    // With true and a scene, that scene's multiple-choice popups are active;
    // with false, no scene's are.
    void SetShowCAS(bool show, const SceneInfo* scene);
    bool IsCASScene(const SceneInfo* scene) const;

    int32_t m_CurrentLevelNumber;
    int32_t m_BluebirdsFound;
    bool m_ShowCAS;
    std::map<TolvEngine::WString, bool> m_TransmitedInfo;
    int32_t m_GameMode;
    // Chosen with m_GameMode on the game-mode page; until then the default mode.
    int32_t m_GameModeForHighScores;
    bool m_IsSeasonedTravelerLocked;
    bool m_GameStarted;
    std::map<TolvEngine::WString, bool> m_Tutorial;
    bool m_LockMessages;
    bool m_CustomCursor;
    bool m_TutorialBalloonsEnable;
    TolvEngine::WString m_SceneCASName;
    int32_t m_OverallTime;
    BaIInfo m_BaIInfo;
    bool m_IsFirstPMSceneCompleted;
    bool m_IsSecondPMSceneCompleted;
    bool m_IsGameCompleted;
    bool m_HighScoreSet;
};

// Fixed places of the game records in a profile's m_ProfileInfos.
constexpr size_t kProfileLocationsIndex = 0;
constexpr size_t kProfileInfoIndex = 1;
constexpr size_t kProfileLevelsIndex = 2;

// The current profile's game record at that index; null without a current
// profile or such a record.
TolvEngine::SerialXMLClass* GetCurrentProfileRecord(size_t index);

// The record at index 1 of the current profile's game records; null without
// a current profile, with fewer than two records, or when that record is
// missing or of another class.
ProfileInfo* GetProfileInfo();
bool IsSeasonedTravelerMode();

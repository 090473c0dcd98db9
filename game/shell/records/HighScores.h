#pragma once
// The high-score table shared by all profiles, kept in the profile store's
// global records: the best (lowest) times of finished games.
#include "engine/core/xml/SerialXMLClass.h"

#include <memory>
#include <vector>

class HighScoreEntry : public TolvEngine::SerialXMLClass {
public:
    HighScoreEntry() = default;
    HighScoreEntry(const TolvEngine::WString& name, const TolvEngine::WString& modeName, uint32_t time)
        : m_Name(name), m_GameMode(modeName), m_Time(time) {}

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    TolvEngine::WString m_Name;
    TolvEngine::WString m_GameMode;
    uint32_t m_Time = 0;
};

class HighScores : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(HighScores)
public:
    // Entries a table keeps after an insertion.
    static constexpr size_t kMaxEntries = 8;

    HighScores();
    ~HighScores() override;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    // Appends the entries as read: a table from a file is neither sorted nor cut.
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    static TolvEngine::WString GetModeName(int mode);
    // Lower times rank higher; an equal time ranks after those already there.
    // False when the table is full and the time ranks last.
    bool Insert(const TolvEngine::WString& name, int mode, uint32_t time);
    void SetDefaults();

    std::vector<std::unique_ptr<HighScoreEntry>> m_ScoreList;
};

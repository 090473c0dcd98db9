/*
 * Keeps a table of finish times in ascending order and moves it to and from XML. Insert finds the
 * place for a new time by walking from the lowest up, which gives a right rank only while the
 * table is sorted; SetDefaults fills the table through it. LoadXML goes past Insert and takes the
 * entries in file order.
 */
#include "game/shell/records/HighScores.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/RecordLimits.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(HighScores, "HighScores", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<HighScores>, nullptr, nullptr)

namespace {

const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}

struct DefaultScore {
    const char16_t* name;
    int mode;
    uint32_t time;
};
// Inserted in this order; sorted they run from 14400 to 54000 seconds.
constexpr DefaultScore kDefaultScores[] = {
    {u"Alma", kGameModeFirstTimeVisitor, 48000}, {u"Bruno", kGameModeFirstTimeVisitor, 32400},
    {u"Clara", kGameModeFirstTimeVisitor, 27000}, {u"Dorian", kGameModeFirstTimeVisitor, 23400},
    {u"Edith", kGameModeFirstTimeVisitor, 21600}, {u"Felix", kGameModeCarefree, 18000},
    {u"Greta", kGameModeCarefree, 14400},         {u"Henrik", kGameModeSeasonedTraveler, 54000},
};

} // namespace

bool HighScoreEntry::SaveXML(XmlNode* node) const {
    WriteStringMember(m_Name, u"m_Name", node);
    WriteStringMember(m_GameMode, u"m_GameMode", node);
    WriteUIntMember(m_Time, u"m_Time", node);
    return true;
}

bool HighScoreEntry::LoadXML(const XmlNode* node) {
    ReadStringMember(m_Name, u"m_Name", Child(node, u"m_Name"));
    ReadStringMember(m_GameMode, u"m_GameMode", Child(node, u"m_GameMode"));
    ReadUIntMember(m_Time, u"m_Time", Child(node, u"m_Time"));
    return true;
}

HighScores::HighScores() = default;
HighScores::~HighScores() = default;

bool HighScores::SaveXML(XmlNode* node) const {
    WriteObjectList(m_ScoreList, u"m_ScoreList", node);
    return true;
}

bool HighScores::LoadXML(const XmlNode* node) {
    const XmlNode* list = Child(node, u"m_ScoreList");
    if (!list) return true;
    // Entries are added behind those already there, so reading into a filled table joins the two.
    // Only the first count children are read.
    const auto& children = list->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxStoredHighScores, u"m_ScoreList");
    for (size_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<HighScoreEntry>();
        entry->LoadXML(children[i]);
        m_ScoreList.push_back(std::move(entry));
    }
    return true;
}

WString HighScores::GetModeName(int mode) {
    switch (mode) {
    case kGameModeCarefree: return u"Carefree";
    case kGameModeSeasonedTraveler: return u"Seasoned Traveler";
    // An unknown mode number also gets this name. The name itself is stored in the entry, so a new
    // wording here does not reach saved entries.
    default: return u"First Time Visitor";
    }
}

bool HighScores::Insert(const WString& name, int mode, uint32_t time) {
    auto entry = std::make_unique<HighScoreEntry>(name, GetModeName(mode), time);
    for (auto it = m_ScoreList.begin(); it != m_ScoreList.end(); ++it) {
        // Equal times are stepped over. With the defaults in place, a time of 18000 passes 14400
        // and 18000 and goes in before 21600; the table then has nine entries and loses the 54000
        // one.
        if ((*it)->m_Time <= time) continue;
        m_ScoreList.insert(it, std::move(entry));
        // A table read from a file may hold more; every insertion trims it.
        if (m_ScoreList.size() > kMaxEntries) m_ScoreList.resize(kMaxEntries);
        return true;
    }
    // Reached when no entry is slower: 60000 against the eight defaults is refused, but a shorter
    // table takes it at the end.
    if (m_ScoreList.size() >= kMaxEntries) return false;
    m_ScoreList.push_back(std::move(entry));
    return true;
}

void HighScores::SetDefaults() {
    // Existing entries are not cleared first; the defaults compete with them for the eight places.
    for (const DefaultScore& score : kDefaultScores) Insert(score.name, score.mode, score.time);
}
